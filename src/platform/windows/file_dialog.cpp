// The real prompter's file dialog: the standard controls of the caller's template, worked
// over the platform's own dialogs, list boxes and directory listing.
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/windows/dialog.h"
#include "platform/files/file_names.h"
#include "platform/windows/qt_internal.h"
#include "platform/files/system.h"

namespace ardeko::platform {

namespace {

namespace fs = std::filesystem;
namespace item = file_dialog;

// What one running file dialog holds between its messages.
struct Session {
    const FileDialogRequest& request;
    fs::path startDirectory;  // current when the dialog opened; current again after Cancel
    std::string pattern;      // what the file list shows: the chosen filter's or a typed one
    std::optional<FileDialogResult> chosen;
    Hwnd dialog = 0;
};

// Innermost last.
std::vector<Session*>& sessions()
{
    static std::vector<Session*> running;
    return running;
}

Session* sessionOf(Hwnd dialog)
{
    for (Session* session : sessions())
        if (session->dialog == dialog) return session;
    return nullptr;
}

Hwnd control(const Session& s, int id) { return dialogItem(s.dialog, id); }

fs::path currentDirectory()
{
    std::error_code error;
    return fs::current_path(error);
}

bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Names are matched without regard to case, as the program compares all file names.
bool matches(const std::string& name, const std::string& patterns)
{
    std::size_t start = 0;
    while (start <= patterns.size()) {
        const std::size_t end = std::min(patterns.find(';', start), patterns.size());
        const std::string pattern = patterns.substr(start, end - start);
        if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void listFiles(const Session& s)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(currentDirectory(), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        const std::string name = it->path().filename().string();
        if (!name.starts_with('.') && it->is_regular_file(ignored) && matches(name, s.pattern))
            names.push_back(name);
    }
    // Sorted once here: a list box that sorts each entry as it comes is slow for thousands.
    std::sort(names.begin(), names.end(), detail::lessIgnoringCase);
    const Hwnd list = control(s, item::kFileList);
    listReset(list);
    for (const std::string& name : names) listAddString(list, name);
}

void showCurrentDirectory(const Session& s)
{
    setPathText(control(s, item::kDirectory), currentDirectory().string());
}

// The drive that holds the current directory: the longest mount point above it.
void selectCurrentDrive(const Session& s)
{
    const Hwnd drives = control(s, item::kDrives);
    const std::string here = currentDirectory().string();
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < dropDownCount(drives); ++i) {
        const std::string drive = dropDownText(drives, i);
        const bool above = here == drive || drive == "/" || here.starts_with(drive + "/");
        if (above && (best < 0 || drive.size() > bestLength)) {
            best = i;
            bestLength = drive.size();
        }
    }
    dropDownSetCurSel(drives, best);
}

void warn(const Session& s, const std::string& text)
{
    messageBox(s.dialog, s.request.caption, text, Icon::Warning);
}

// Lists the directory and makes it current; a directory that cannot be entered is named
// in a box and everything stays as it was.
bool enterDirectory(const Session& s, const fs::path& directory)
{
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        warn(s, "The directory " + directory.string() + " does not exist.");
        return false;
    }
    if (!listDirectory(control(s, item::kDirectoryList), directory.string())) {
        warn(s, "The directory " + directory.string() + " cannot be opened.");
        return false;
    }
    showCurrentDirectory(s);
    listFiles(s);
    selectCurrentDrive(s);
    return true;
}

// "take" becomes "take.wav"; "take." means a name without extension, as typed.
std::string withDefaultExtension(std::string name, const std::string& extension)
{
    if (name.ends_with('.')) {
        name.pop_back();
        return name;
    }
    if (!extension.empty() && fs::path(name).extension().empty()) name += "." + extension;
    return name;
}

void focusFileName(const Session& s) { setFocus(control(s, item::kFileName)); }

// The user's choice of a file of the directory; it need not exist.
void chooseFile(Session& s, const fs::path& directory, const std::string& name)
{
    const fs::path file = directory / name;
    std::error_code error;
    // A file to be made needs a directory that takes new files; asked of the system, so
    // that read-only drives and access lists count too.
    if (s.request.mode == FileDialogMode::Save && ::access(directory.c_str(), W_OK | X_OK) != 0) {
        warn(s, "The directory " + directory.string() + " cannot be written.  Choose a directory "
                "where you can make files.");
        return focusFileName(s);
    }
    if (s.request.mode == FileDialogMode::Save && s.request.confirmOverwrite &&
        fs::exists(file, error)) {
        const Answer replace = messageBox(s.dialog, s.request.caption,
                                          name + " already exists.\nDo you want to replace it?",
                                          Icon::Warning, Buttons::YesNo);
        if (replace != Answer::Yes) return focusFileName(s);
    }
    // The callers look at the current directory right after a dialog (the drive check,
    // the ClipArea directory).
    fs::current_path(directory, error);
    if (error) {
        warn(s, "The directory " + directory.string() + " cannot be opened.");
        return focusFileName(s);
    }
    s.chosen = FileDialogResult{file.string(), name};
    endDialog(s.dialog, 1);
}

fs::path typedPath(const std::string& typed)
{
    const fs::path path(typed);
    return path.is_absolute() ? path : currentDirectory() / path;
}

// OK on the file name field: a pattern lists other files, a directory is entered, and
// anything else names the file, in this directory or along the typed path.
void confirmTyped(Session& s)
{
    const std::string typed = windowText(control(s, item::kFileName));
    if (typed.empty()) return focusFileName(s);
    const fs::path path = typedPath(typed);
    const std::string name = path.filename().string();
    std::error_code error;

    if (hasWildcard(name)) {
        const fs::path directory = path.parent_path();
        if (fs::equivalent(directory, currentDirectory(), error) || enterDirectory(s, directory)) {
            s.pattern = name;
            setWindowText(control(s, item::kFileName), name);
            listFiles(s);
        }
        return focusFileName(s);
    }
    if (fs::is_directory(path, error)) {
        if (enterDirectory(s, path)) setWindowText(control(s, item::kFileName), s.pattern);
        return focusFileName(s);
    }
    const fs::path directory = fs::canonical(path.parent_path(), error);
    if (error || !fs::is_directory(directory, error)) {
        warn(s, "The directory " + path.parent_path().string() + " does not exist.");
        return focusFileName(s);
    }
    const std::string file = withDefaultExtension(name, s.request.defaultExtension);
    // A name that exists in another case is that file; among several, the user says which.
    const std::vector<std::string> found = filesNamed(directory.string(), file);
    if (found.size() > 1) {
        std::string names;
        for (const std::string& f : found) names += (names.empty() ? "" : ", ") + f;
        warn(s, "Several files have the name " + file + " in some case: " + names +
                    ".  Type the name as one of them is written, or choose it from the list.");
        return focusFileName(s);
    }
    chooseFile(s, directory, found.empty() ? file : found.front());
}

void enterSelectedDirectory(Session& s)
{
    const Hwnd list = control(s, item::kDirectoryList);
    const int selected = listCurSel(list);
    if (selected < 0) return;
    if (const auto directory = directoryFromListEntry(list, listText(list, selected)))
        enterDirectory(s, *directory);
}

void chooseSelectedFile(Session& s)
{
    const Hwnd list = control(s, item::kFileList);
    const int selected = listCurSel(list);
    if (selected >= 0) chooseFile(s, currentDirectory(), listText(list, selected));
}

void chooseFileType(Session& s)
{
    const int index = dropDownCurSel(control(s, item::kFileType));
    if (index < 0 || index >= int(s.request.filters.size())) return;
    s.pattern = s.request.filters[std::size_t(index)].pattern;
    setWindowText(control(s, item::kFileName), s.pattern);
    listFiles(s);
}

void chooseDrive(Session& s)
{
    const Hwnd drives = control(s, item::kDrives);
    const std::string drive = dropDownText(drives, dropDownCurSel(drives));
    if (drive.empty() || !enterDirectory(s, drive)) selectCurrentDrive(s);
}

void cancel(Session& s)
{
    std::error_code ignored;
    fs::current_path(s.startDirectory, ignored);
    endDialog(s.dialog, 0);
}

void initialise(Session& s)
{
    const Hwnd types = control(s, item::kFileType);
    for (const FileFilter& filter : s.request.filters) dropDownAddString(types, filter.description);
    dropDownSetCurSel(types, 0);
    s.pattern = s.request.filters.empty() ? "*" : s.request.filters.front().pattern;
    setWindowText(control(s, item::kFileName), s.pattern);
    const Hwnd drives = control(s, item::kDrives);
    for (const std::string& drive : availableDrives()) dropDownAddString(drives, drive);

    const fs::path start =
        s.request.directory.empty() ? fs::path(existingCurrentDirectory()) : fs::path(s.request.directory);
    // A directory that cannot be read: the root is always there.
    if (!listDirectory(control(s, item::kDirectoryList), start.string()))
        listDirectory(control(s, item::kDirectoryList), "/");
    showCurrentDirectory(s);
    listFiles(s);
    selectCurrentDrive(s);
}

long command(Session& s, const Message& message)
{
    const bool selected = message.code == int(ControlNotify::SelChange);
    const bool doubleClicked = message.code == int(ControlNotify::DblClk);
    switch (message.id) {
    case item::kOk:
        // Enter on a list acts on its entry, as a double click would.
        if (focusWindow() == control(s, item::kDirectoryList)) enterSelectedDirectory(s);
        else if (focusWindow() == control(s, item::kFileList)) chooseSelectedFile(s);
        else confirmTyped(s);
        return 1;
    case item::kCancel: cancel(s); return 1;
    case item::kFileList:
        if (selected) {
            const Hwnd list = control(s, item::kFileList);
            setWindowText(control(s, item::kFileName), listText(list, listCurSel(list)));
        }
        if (doubleClicked) chooseSelectedFile(s);
        return 1;
    case item::kDirectoryList:
        if (doubleClicked) enterSelectedDirectory(s);
        return 1;
    case item::kFileType:
        if (selected) chooseFileType(s);
        return 1;
    case item::kDrives:
        if (selected) chooseDrive(s);
        return 1;
    default: return 0;
    }
}

long fileDialogProcedure(Hwnd dialog, const Message& message)
{
    if (message.kind == MessageKind::InitDialog && !sessions().empty() && !sessions().back()->dialog)
        sessions().back()->dialog = dialog;
    Session* s = sessionOf(dialog);
    if (!s) return 0;
    switch (message.kind) {
    case MessageKind::InitDialog: initialise(*s); return 1;
    case MessageKind::Command: return command(*s, message);
    case MessageKind::Close: cancel(*s); return 1;  // the title bar's close
    default: return 0;
    }
}

}  // namespace

std::optional<FileDialogResult> detail::runFileDialog(const FileDialogRequest& request)
{
    Session session{request, currentDirectory(), {}, std::nullopt, 0};
    sessions().push_back(&session);
    DialogTemplate shown = request.dialogTemplate;
    shown.caption = request.caption;
    const int result = runDialog(shown, fileDialogProcedure, 0);
    std::erase(sessions(), &session);
    return result == 1 ? session.chosen : std::nullopt;
}

}  // namespace ardeko::platform
