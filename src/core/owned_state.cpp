/*
 * Keeps reset functions in a function-local list, built on first use, and runs them in
 * registration order.
 */
#include "core/owned_state.h"

#include <vector>

namespace ardeko {

namespace {
std::vector<void (*)()>& stateResets()
{
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

void registerStateReset(void (*reset)()) { stateResets().push_back(reset); }

void resetOwnedState()
{
    for (void (*reset)() : stateResets()) reset();
}

}  // namespace ardeko
