/*
 * Keeps a list of callbacks for each kind of change and runs the matching list before announce
 * returns.
 */
#include "core/change_notice.h"

#include <array>
#include <cstddef>
#include <vector>

namespace ardeko {

namespace {

// A kind added after WindowHidden would index past the array, so WindowHidden must stay last.
constexpr std::size_t kKindCount = static_cast<std::size_t>(Change::WindowHidden) + 1;

std::vector<ChangeResponse>& responsesTo(Change change)
{
    static std::array<std::vector<ChangeResponse>, kKindCount> responses;
    return responses[static_cast<std::size_t>(change)];
}

}  // namespace

void respondTo(Change change, ChangeResponse response) { responsesTo(change).push_back(response); }

void forgetChangeResponses()
{
    for (std::size_t kind = 0; kind < kKindCount; ++kind) responsesTo(static_cast<Change>(kind)).clear();
}

void announce(const ChangeNotice& notice)
{
    // The size is read again each round, so a response added to this same kind during the walk
    // runs in it too.
    const std::vector<ChangeResponse>& responses = responsesTo(notice.change);
    // By index: a response may register another without invalidating the walk.
    for (std::size_t i = 0; i < responses.size(); ++i) responses[i](notice);
}

void announce(Change change) { announce(ChangeNotice{.change = change}); }

}  // namespace ardeko
