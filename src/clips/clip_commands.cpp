#include "clips/clip_commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "clips/clip_storage.h"
#include "clips/naming_dialogs.h"
#include "commands/command_table.h"
#include "core/file_dialogs.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/unsaved_clip_areas.h"
#include "platform/windows/controls.h"
#include "platform/files/file_names.h"
#include "platform/windows/prompter.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_file.h"

namespace ardeko {

namespace {

using platform::Answer;
using platform::Icon;

constexpr const char* kDroppedEnding =
    ", which once resided in this ClipFile has been deleted or is corrupted in some way. "
    "Therefore, it will be deleted from this ClipFile.";

Hwnd clipList() { return state().windows.clipList; }

std::vector<std::string> listedNames()
{
    std::vector<std::string> names;
    const Hwnd list = clipList();
    for (int i = 0; list && i < platform::listCount(list); ++i) names.push_back(platform::listText(list, i));
    return names;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A missing file is no error: there is nothing left to delete. False (told) when the
// file stays.
bool deleteClipArea(const std::string& name)
{
    const std::string path = ClipAreaPath(name, kClipAreaExtension);
    return path.empty() || platform::deleteFileOrReport(path);
}

void setCaption(const std::string& caption)
{
    ProgramState& s = state();
    s.clipFile.caption = caption;
    if (s.windows.clipFileWindow) platform::setWindowText(s.windows.clipFileWindow, caption);
}

// No ClipFile open, the list empty, no ClipArea directory.
void forgetList()
{
    ClipFileState& c = state().clipFile;
    if (clipList()) platform::listReset(clipList());
    c.saved = true;
    c.clipFilePath.clear();
    c.clipAreaDirectory.clear();
    c.selectedClipAreaPath.clear();
    c.ambiguousNames.clear();
    setCaption(kClipFileWindowCaption);
}

// Deletes the ClipArea files of the list, except those named in keep (compared without
// regard to case), and forgets the list.
void closeList(const std::vector<std::string>& keep)
{
    std::set<std::string> kept;
    for (const std::string& name : keep) kept.insert(lowered(name));
    for (const std::string& name : listedNames()) {
        if (!kept.contains(lowered(name))) deleteClipArea(name);
    }
    forgetList();
}

// Control characters of a name read from a file are not shown as they are.
std::string printable(std::string name)
{
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return name;
}

void noticeDropped(const std::string& name)
{
    ReportMessage("ClipArea Not Found", printable(name) + kDroppedEnding, Icon::Information,
                  Beep::Yes);
}

// "a, b, c"
std::string commaSeparated(const std::vector<std::string>& files)
{
    std::string text;
    for (const std::string& file : files) text += (text.empty() ? "" : ", ") + file;
    return text;
}

void noticeAmbiguous(const std::string& name, const std::vector<std::string>& files)
{
    ReportMessage("ClipArea Name Ambiguous",
                  name + ", which this ClipFile lists, matches several ClipArea files whose "
                         "names differ only in case: " + commaSeparated(files) + ".  It stays in the "
                         "ClipFile but is not listed; rename all but one of these files to use it.",
                  Icon::Information, Beep::Yes);
}

// Lists the names of a ClipFile that are valid, new to the list and name a WaveFile in the
// ClipArea directory. A name that several files match in case alone is held aside after its
// notice, staying in the ClipFile; each other name is dropped after its notice. Returns
// whether any was dropped.
bool listUsableNames(const std::vector<std::string>& names)
{
    std::set<std::string> listed;
    std::vector<std::string>& ambiguous = state().clipFile.ambiguousNames;
    ambiguous.clear();
    bool dropped = false;
    for (const std::string& name : names) {
        const std::vector<std::string> files = clipFilesNamed(name, kClipAreaExtension);
        if (files.size() > 1 && !listed.contains(lowered(name))) {
            noticeAmbiguous(name, files);
            ambiguous.push_back(name);
            listed.insert(lowered(name));
            continue;
        }
        const bool usable = isValidClipName(name) && !listed.contains(lowered(name)) &&
                            isWaveFile(ClipAreaPath(name, kClipAreaExtension));
        if (!usable) {
            noticeDropped(name);
            dropped = true;
            continue;
        }
        listed.insert(lowered(name));
        platform::listAddString(clipList(), name);
    }
    return dropped;
}

std::string titleOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// The file dialog applied the modal guard; the drive check's box, if any, is shown
// inside it, and the guard is lifted either way.
bool chosenOnAllowedDrive(bool chosen, const FileChoice& choice)
{
    const bool allowed = chosen && driveCheck(choice.path);
    enableWindows();
    return allowed;
}

// The files of the ClipAreas the list shows.
std::vector<std::string> listedClipAreaFiles()
{
    std::vector<std::string> paths;
    for (const std::string& name : listedNames()) {
        const std::string path = ClipAreaPath(name, kClipAreaExtension);
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}

bool isListed(const std::string& path, const std::vector<std::string>& listedFiles)
{
    return std::any_of(listedFiles.begin(), listedFiles.end(),
                       [&](const std::string& listedFile) { return platform::sameFile(path, listedFile); });
}

void noticeKeptForList(const std::vector<std::string>& files)
{
    ReportMessage("ClipArea Kept",
                  "The ClipFile Window lists " + commaSeparated(files) + ", so " +
                      (files.size() == 1 ? "it has" : "they have") +
                      " not been deleted with this ClipFile.",
                  Icon::Information, Beep::Yes);
}

// The open ClipFile is deleted and none is open any more; false (told) when it stays.
bool deleteOpenClipFile()
{
    ClipFileState& c = state().clipFile;
    if (!platform::deleteFileOrReport(c.clipFilePath)) return false;
    c.clipFilePath.clear();
    setCaption(kClipFileWindowCaption);
    return true;
}

// After entries have left the list: the open ClipFile is rewritten to match it, or deleted
// when no entry remains; with none open the list is unsaved while it has entries.
void listShrunk()
{
    ClipFileState& c = state().clipFile;
    const Hwnd list = clipList();
    const bool entriesRemain = platform::listCount(list) != 0;
    if (!clipFileOpen()) {
        c.saved = !entriesRemain;
        return;
    }
    if (!entriesRemain) {
        // A ClipFile is never kept without names.
        deleteOpenClipFile();
        c.saved = true;
        return;
    }
    // When the ClipFile cannot be rewritten the list is the one not saved.
    if (!WriteClipFile(c.clipFilePath)) {
        c.saved = false;
        return;
    }
    const auto names = clipFileNames(c.clipFilePath);
    platform::listReset(list);
    if (names) listUsableNames(*names);
    c.saved = true;
}

// Entries whose ClipArea file has gone leave the list.
void dropEntriesWithoutFiles()
{
    const Hwnd list = clipList();
    bool dropped = false;
    for (int i = platform::listCount(list) - 1; i >= 0; --i) {
        if (isWaveFile(ClipAreaPath(platform::listText(list, i), kClipAreaExtension))) continue;
        platform::listDeleteString(list, i);
        dropped = true;
    }
    if (dropped) listShrunk();
}

}  // namespace

bool clipFileOpen() { return lowered(state().clipFile.caption) != lowered(kClipFileWindowCaption); }

void nameMarkedAreaCommand()
{
    disableWindows();
    NameMarkedArea();
}

void deleteClipAreaCommand()
{
    const Answer answer = ReportMessage(
        "Delete Current ClipArea?",
        "Currently selected ClipArea data will be lost.  Do you wish to continue?",
        Icon::Question, Beep::Yes, platform::Buttons::YesNo);
    if (answer != Answer::Yes) return;
    const Hwnd list = clipList();
    const int index = platform::listCurSel(list);
    if (index < 0) return;
    // The last ClipArea of an open ClipFile takes the ClipFile with it. The ClipFile goes
    // first, so that one which cannot be deleted leaves everything as it was.
    const bool takesClipFile = clipFileOpen() && platform::listCount(list) == 1;
    if (takesClipFile && !deleteOpenClipFile()) return;
    if (!deleteClipArea(platform::listText(list, index))) {
        // The entry stays; with its ClipFile gone it is saved nowhere.
        if (takesClipFile) state().clipFile.saved = false;
        return;
    }
    platform::listDeleteString(list, index);
    state().clipFile.selectedClipAreaPath.clear();
    listShrunk();
}

void closeClipFileCommand()
{
    const ClipFileState& c = state().clipFile;
    // A saved library keeps its ClipAreas; a ClipFile changed since it was saved keeps
    // the ones it lists.
    std::vector<std::string> keep;
    if (clipFileOpen()) {
        if (c.saved) keep = listedNames();
        else keep = clipFileNames(c.clipFilePath).value_or(std::vector<std::string>{});
    }
    closeList(keep);
}

void closeListWithWaveFile(const ChangeNotice& notice)
{
    if (!notice.clipFileListGoes || !clipList() || platform::listCount(clipList()) == 0) return;
    if (preconditionsHold(*commandRule(cmd::CloseClipFile))) closeClipFileCommand();
}

void openClipFileCommand()
{
    FileChoice choice;
    if (!chosenOnAllowedDrive(openClipFileDialog(choice), choice)) return;
    const auto names = ReadClipFile(choice.path);
    if (!names || !unsavedClipAreasMayGo()) return;

    closeClipFileCommand();
    ProgramState& s = state();
    // The ClipFile stores no directory: its ClipAreas lie beside it.
    s.clipFile.clipAreaDirectory = std::filesystem::path(choice.path).parent_path().string();
    const bool dropped = listUsableNames(*names);
    if (platform::listCount(clipList()) == 0) {
        forgetList();
        return;
    }
    s.clipFile.clipFilePath = choice.path;
    // The caption tells that a ClipFile is open, so it must not read "ClipFile Window".
    const std::string title = titleOf(choice.path);
    setCaption(lowered(title) == lowered(kClipFileWindowCaption) ? choice.path : title);
    // The notices said the dropped names leave the ClipFile.
    s.clipFile.saved = !dropped || WriteClipFile(choice.path);
}

void saveClipFileCommand()
{
    ProgramState& s = state();
    if (!clipList() || platform::listCount(clipList()) == 0) return;
    if (clipFileOpen()) {
        if (WriteClipFile(s.clipFile.clipFilePath)) s.clipFile.saved = true;
        return;
    }
    disableWindows();
    const std::string name = SaveClipFileAs();
    enableWindows();
    const std::string path = ClipAreaPath(name, kClipFileExtension);
    if (path.empty() || !WriteClipFile(path)) return;
    s.clipFile.clipFilePath = path;
    setCaption(name + kClipFileExtension);
    s.clipFile.saved = true;
}

void deleteClipFileCommand()
{
    FileChoice choice;
    if (!chosenOnAllowedDrive(deleteClipFileDialog(choice), choice)) return;
    const Answer answer = ReportMessage(
        "Delete " + choice.path,
        "Warning:  This ClipFile and All Related ClipAreas Will Be Lost!!  Proceed Anyway?",
        Icon::Error, Beep::Yes, platform::Buttons::YesNo);
    if (answer != Answer::Yes) return;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(choice.path, error))) {
        ReadClipFile(choice.path);  // tells that there is no such ClipFile
        return;
    }
    // A file that is not a ClipFile (damaged, or too large to read) is deleted all the
    // same; only the ClipAreas it names cannot be known then.
    const auto names = clipFileNames(choice.path);

    ProgramState& s = state();
    const bool isOpen = clipFileOpen() && platform::sameFile(choice.path, s.clipFile.clipFilePath);
    // Another ClipFile's entry may name a file of the list, as the same name or a case twin.
    const std::vector<std::string> listFiles = isOpen ? std::vector<std::string>{} : listedClipAreaFiles();
    // The ClipFile goes first: when it cannot be deleted nothing else is.
    if (!platform::deleteFileOrReport(choice.path)) return;
    // The ClipFile's ClipAreas lie beside it; only valid names are made into paths. The
    // first that cannot be deleted ends the deleting.
    bool allDeleted = true;
    std::vector<std::string> kept;
    const std::string directory = s.clipFile.clipAreaDirectory;
    s.clipFile.clipAreaDirectory = std::filesystem::path(choice.path).parent_path().string();
    for (const std::string& name : names.value_or(std::vector<std::string>{})) {
        const std::string path = ClipAreaPath(name, kClipAreaExtension);
        if (!path.empty() && isListed(path, listFiles)) {
            kept.push_back(titleOf(path));
            continue;
        }
        allDeleted = deleteClipArea(name);
        if (!allDeleted) break;
    }
    s.clipFile.clipAreaDirectory = directory;
    if (!kept.empty()) noticeKeptForList(kept);
    if (isOpen && allDeleted) {
        // Its ClipAreas are gone; deleting their names again would take a twin left in
        // another case for them.
        closeList(names.value_or(std::vector<std::string>{}));
        return;
    }
    if (isOpen) {
        // Its ClipFile is gone: what the list still shows is saved nowhere.
        s.clipFile.clipFilePath.clear();
        setCaption(kClipFileWindowCaption);
        s.clipFile.saved = platform::listCount(clipList()) == 0;
    }
    dropEntriesWithoutFiles();
}

}  // namespace ardeko
