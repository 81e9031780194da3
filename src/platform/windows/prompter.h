// Message boxes, the beep and the file dialogs all pass through one replaceable prompter:
// the real one shows modal Qt dialogs owned by the main window; tests install one that
// records every request and answers from a script.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/dialog.h"
#include "platform/windows/types.h"

namespace ardeko::platform {

enum class Icon { None, Information, Warning, Error, Question };
// Choices: three buttons with the texts of the request's choices, answered First, Second
// or Third; the box has no Escape, so only a button answers it.
enum class Buttons { Ok, YesNo, Choices };
enum class Answer { Ok, Yes, No, Cancel, First, Second, Third };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    bool ownedByMainWindow = true;  // false only before the main window exists
    Hwnd owner = 0;                 // a dialog the box is shown on; 0: the main window
    std::vector<std::string> choices{};  // Buttons::Choices only: the three buttons' texts
};

struct FileFilter {
    std::string description;  // "WaveFiles (*.wav)"
    std::string pattern;      // "*.wav"; several are separated by ';'
};

enum class FileDialogMode { Open, Save };

// The items of a file dialog's template, by the ids the dialog works them by. The template
// places them and gives the labels their texts; the dialog fills in the lists, the boxes
// and the current directory.
namespace file_dialog {
inline constexpr int kFileNameLabel = 1090;
inline constexpr int kFileName = 1152;       // edit field: a name, a path or a pattern
inline constexpr int kFileList = 1120;       // the current directory's files that match
inline constexpr int kDirectory = 1088;      // static text: the current directory
inline constexpr int kDirectoryList = 1121;  // the directory listing (dialog.h)
inline constexpr int kFileTypeLabel = 1089;
inline constexpr int kFileType = 1136;       // drop-down list of the filters
inline constexpr int kDrivesLabel = 1091;
inline constexpr int kDrives = 1137;         // drop-down list of availableDrives() (system.h)
inline constexpr int kOk = 1;
inline constexpr int kCancel = kEscapeCommand;
}  // namespace file_dialog

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    std::string caption;
    DialogTemplate dialogTemplate;  // place and the items above, in dialog units; no caption
    std::vector<FileFilter> filters;
    std::string defaultExtension;  // without the dot; appended when the name has none
    std::string directory;         // where the dialog starts; empty: the current directory
    bool confirmOverwrite = false;
};

struct FileDialogResult {
    std::string path;   // full path
    std::string title;  // name and extension, no directory
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer messageBox(const MessageBoxRequest& request) = 0;
    virtual void beep() = 0;
    // nullopt when the user cancelled. A chosen file's directory becomes the current
    // directory; the file itself need not exist. Cancel leaves the current directory as it
    // was.
    virtual std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request) = 0;
};

// The real prompter is installed at start (tests replace it: testing.h).
Prompter& prompter();
std::unique_ptr<Prompter> makeQtPrompter();

// Shorthands for the program.
Answer messageBox(const std::string& caption, const std::string& text, Icon icon,
                  Buttons buttons = Buttons::Ok);
// A box on a dialog (or another window) rather than on the main window.
Answer messageBox(Hwnd owner, const std::string& caption, const std::string& text, Icon icon,
                  Buttons buttons = Buttons::Ok);
void messageBeep();

// Deletes a user's file (deleteFile, safe_write.h). True when it is gone, also when it was
// missing already; when it is still there, the error box ("Error Deleting File", after a
// beep) names it and says why, and the answer is false.
bool deleteFileOrReport(const std::string& path);

}  // namespace ardeko::platform
