/*
 * Answers the program's beeps, message boxes and file dialogs from queues that a test fills
 * beforehand. Each call is first logged in one shared event list, which keeps the order across
 * kinds; boxes and dialogs also go to lists of their own. Scripted replies leave their queue from
 * the front, and boxes and file dialogs have separate queues, so only the order within each kind
 * matters. The scoped installer puts such a prompter in place and, when it ends, checks both
 * queues before giving the platform a new one.
 */
#include "support/test_prompter.h"

#include <memory>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/testing.h"

namespace ardeko::test {

using platform::Answer;
using platform::Buttons;

void TestPrompter::chooseFile(const std::string& path)
{
    files_.push_back(platform::FileDialogResult{
        path, std::filesystem::path(path).filename().string()});
}

Answer TestPrompter::messageBox(const platform::MessageBoxRequest& request)
{
    events_.push_back({PromptEvent::Kind::MessageBox, request, {}});
    boxes_.push_back(request);
    const bool yesNo = request.buttons == Buttons::YesNo;
    const bool choices = request.buttons == Buttons::Choices;
    if (answers_.empty()) {
        // Only a button answers it, so a test must say which. The last button, so that a box
        // asked again until it is answered cannot keep the test waiting.
        if (choices) ADD_FAILURE() << "no scripted answer for the box \"" << request.caption << "\"";
        return choices ? Answer::Third : yesNo ? Answer::No : Answer::Ok;
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    // The answer has already left the queue, so a misfit is reported and still returned; the test
    // goes on with the next answer for the next box.
    const bool fits = choices ? answer == Answer::First || answer == Answer::Second || answer == Answer::Third
                      : yesNo ? answer == Answer::Yes || answer == Answer::No
                              : answer == Answer::Ok;
    if (!fits) ADD_FAILURE() << "scripted answer does not fit the box \"" << request.caption << "\"";
    return answer;
}

void TestPrompter::beep() { events_.push_back({PromptEvent::Kind::Beep, {}, {}}); }

std::optional<platform::FileDialogResult> TestPrompter::fileDialog(
    const platform::FileDialogRequest& request)
{
    events_.push_back({PromptEvent::Kind::FileDialog, {}, request});
    dialogs_.push_back(request);
    // The event is logged by now, but the scripted files stay queued on this path.
    if (realFileDialogs_) return platform::makeQtPrompter()->fileDialog(request);
    if (files_.empty()) return std::nullopt;
    auto result = files_.front();
    files_.pop_front();
    // A cancelled dialog leaves the current directory alone.
    if (result) {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::path(result->path).parent_path(), ignored);
    }
    return result;
}

int TestPrompter::beeps() const
{
    int count = 0;
    for (const PromptEvent& event : events_) count += event.kind == PromptEvent::Kind::Beep;
    return count;
}

platform::MessageBoxRequest TestPrompter::lastBox() const
{
    if (boxes_.empty()) {
        ADD_FAILURE() << "no message box was shown";
        return {};
    }
    return boxes_.back();
}

bool TestPrompter::beepBefore(std::size_t i) const
{
    std::size_t box = 0;
    for (std::size_t e = 0; e < events_.size(); ++e) {
        if (events_[e].kind != PromptEvent::Kind::MessageBox) continue;
        // The count is compared before it grows: for beep, box, box, index 0 gives true and index
        // 1 gives false.
        if (box++ == i) return e > 0 && events_[e - 1].kind == PromptEvent::Kind::Beep;
    }
    ADD_FAILURE() << "there is no message box " << i;
    return false;
}

void TestPrompter::clear()
{
    events_.clear();
    boxes_.clear();
    dialogs_.clear();
    // Both scripts go, but the choice of real file dialogs stays in force.
    answers_.clear();
    files_.clear();
}

ScopedTestPrompter::ScopedTestPrompter()
{
    std::error_code ignored;
    directory_ = std::filesystem::current_path(ignored);
    auto prompter = std::make_unique<TestPrompter>();
    // Taken before the move below, which empties the local pointer.
    prompter_ = prompter.get();
    platform::setPrompter(std::move(prompter));
}

ScopedTestPrompter::~ScopedTestPrompter()
{
    // Must run before the prompter is replaced, while the pointer is still good.
    if (!prompter_->scriptUsedUp())
        ADD_FAILURE() << "scripted answers were left over: a box or dialog did not come";
    platform::setPrompter(platform::makeQtPrompter());
    std::error_code ignored;
    std::filesystem::current_path(directory_, ignored);
}

}  // namespace ardeko::test
