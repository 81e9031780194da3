// A prompter for tests: records every beep, message box and file dialog in order and
// answers them from a script instead of showing anything.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/prompter.h"

namespace ardeko::test {

struct PromptEvent {
    enum class Kind { Beep, MessageBox, FileDialog };
    Kind kind = Kind::Beep;
    platform::MessageBoxRequest box;        // MessageBox only
    platform::FileDialogRequest dialog;     // FileDialog only
};

class TestPrompter final : public platform::Prompter {
public:
    // Unscripted boxes answer Ok (an Ok box) or No (a Yes/No box); a box of choices must be
    // scripted.
    void answer(platform::Answer answer) { answers_.push_back(answer); }
    // Like the desktop's dialog, a chosen file's directory becomes the current directory.
    void chooseFile(const std::string& path);
    // Unscripted file dialogs are cancelled.
    void cancelFileDialog() { files_.push_back(std::nullopt); }
    // From now on file dialogs are shown for real, for the test to work them; they are
    // still recorded, and the boxes they show are answered from the script.
    void showRealFileDialogs() { realFileDialogs_ = true; }
    bool scriptUsedUp() const { return answers_.empty() && files_.empty(); }

    platform::Answer messageBox(const platform::MessageBoxRequest& request) override;
    void beep() override;
    std::optional<platform::FileDialogResult> fileDialog(
        const platform::FileDialogRequest& request) override;

    const std::vector<PromptEvent>& events() const { return events_; }
    const std::vector<platform::MessageBoxRequest>& boxes() const { return boxes_; }
    const std::vector<platform::FileDialogRequest>& dialogs() const { return dialogs_; }
    int beeps() const;
    // The last message box; a test failure when there was none.
    platform::MessageBoxRequest lastBox() const;
    // Whether the event right before message box i (counted among the boxes) is a beep.
    bool beepBefore(std::size_t i) const;
    // Forgets what was shown and what was scripted.
    void clear();

private:
    std::vector<PromptEvent> events_;
    std::vector<platform::MessageBoxRequest> boxes_;
    std::vector<platform::FileDialogRequest> dialogs_;
    std::deque<platform::Answer> answers_;
    std::deque<std::optional<platform::FileDialogResult>> files_;
    bool realFileDialogs_ = false;
};

// Installs a TestPrompter for one scope; afterwards a fresh Qt prompter and the current
// directory of before are back. Script left unused at the end fails the test.
class ScopedTestPrompter {
public:
    ScopedTestPrompter();
    ~ScopedTestPrompter();
    ScopedTestPrompter(const ScopedTestPrompter&) = delete;
    ScopedTestPrompter& operator=(const ScopedTestPrompter&) = delete;

    TestPrompter& prompter() { return *prompter_; }
    TestPrompter& get() { return *prompter_; }
    TestPrompter* operator->() { return prompter_; }

private:
    TestPrompter* prompter_;  // owned by the platform while installed
    std::filesystem::path directory_;
};

}  // namespace ardeko::test
