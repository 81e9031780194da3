/*
 * Runs the dialogs that name a Marked Area, choose the ClipArea directory and name a ClipFile, and
 * writes the Marked Area as a new ClipArea. The dialog procedures refuse bad input in a box while
 * the dialog stays open, and leave an accepted name in a shared results object that is read once
 * runDialog returns. Naming a Marked Area runs the name dialog, then the directory dialog when it
 * is needed, and only then builds the path, because the path depends on the directory.
 */
#include "clips/naming_dialogs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "clips/clip_storage.h"
#include "storage/byte_arithmetic.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/windows/canvas.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialog.h"
#include "platform/windows/prompter.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_file.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::ControlKind;
using platform::DialogItem;
using platform::Icon;
using platform::MessageKind;

// Name Marked Area (template 4)
constexpr int kNameField = 12666;
constexpr int kNameOk = 30001;
constexpr int kNameCancel = 30002;
// Choose ClipArea Attributes (template 30000)
constexpr int kDirectoryList = 30009;
constexpr int kDirectoryOk = 30003;
constexpr int kDirectoryCancel = 30004;
constexpr int kCurrentPath = 30010;
// Save ClipFile As (template 30063)
constexpr int kClipFileField = 30060;
constexpr int kClipFileOk = 30061;
constexpr int kClipAreaDirectoryText = 30064;

// The ClipFile Window's green, which Name Marked Area paints too.
constexpr platform::Rgb kClipGreen{0, 191, 113};

// The most characters taken from a name field.
constexpr std::size_t kTakenChars = 59;

// Takes a position and a size and gives edges: at(33, 25, 95, 12) is {33, 25, 128, 37}.
constexpr platform::Rect at(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

const platform::DialogTemplate& nameTemplate()
{
    // Built on the first call and kept, so the reference returned stays valid while the dialog
    // runs. The other two templates work the same way.
    static const platform::DialogTemplate dialog{
        "Name Marked Area",
        at(104, 100, 160, 70),
        {{ControlKind::EditField, "", kNameField, at(33, 25, 95, 12)},
         {ControlKind::PushButton, "Cancel", kNameCancel, at(88, 50, 40, 14)},
         {ControlKind::PushButton, "OK", kNameOk, at(32, 50, 40, 14), true}}};
    return dialog;
}

const platform::DialogTemplate& directoryTemplate()
{
    DialogItem list{ControlKind::ListBox, "", kDirectoryList, at(45, 53, 71, 77)};
    list.sorted = true;
    list.alwaysShowScrollBar = true;
    DialogItem path{ControlKind::StaticText, "", kCurrentPath, at(33, 21, 95, 8)};
    path.centred = true;
    static const platform::DialogTemplate dialog{
        "Choose ClipArea Attributes",
        at(105, 50, 160, 171),
        {list,
         {ControlKind::StaticText, "Available &Directories and Subdirectories:", 208,
          at(12, 39, 133, 8)},
         {ControlKind::PushButton, "OK", kDirectoryOk, at(17, 142, 55, 23), true},
         {ControlKind::PushButton, "Cancel", kDirectoryCancel, at(88, 142, 55, 23)},
         path,
         {ControlKind::StaticText, "Current Path:", 30005, at(61, 8, 46, 8)}}};
    return dialog;
}

const platform::DialogTemplate& saveClipFileTemplate()
{
    DialogItem directory{ControlKind::StaticText, "", kClipAreaDirectoryText, at(26, 22, 86, 8)};
    directory.centred = true;
    static const platform::DialogTemplate dialog{
        "Save ClipFile As",
        at(113, 73, 136, 128),
        {{ControlKind::EditField, "", kClipFileField, at(24, 70, 86, 12)},
         {ControlKind::PushButton, "OK", kClipFileOk, at(48, 104, 40, 14), true},
         directory,
         {ControlKind::StaticText, "Current ClipArea Path:", 30065, at(31, 9, 76, 8)},
         {ControlKind::StaticText, "Please Enter the ClipFile Name Below:", 30066,
          at(5, 51, 125, 8)}}};
    return dialog;
}

// What the dialogs leave behind for the steps after them.
struct NamingResults {
    // Set by onNameOk just before the dialog ends; NameMarkedArea clears it before and after the
    // run.
    std::string typedName;
    // Without the extension. It stays empty when Save ClipFile As ends without an accepted name.
    std::string acceptedClipFile;
};
NamingResults& results()
{
    static NamingResults r;
    return r;
}

std::string takenName(platform::Hwnd dialog, int field)
{
    std::string text = platform::windowText(platform::dialogItem(dialog, field));
    // Whole characters only, so a cut never splits one.
    std::size_t chars = 0, end = 0;
    // Each round takes one lead byte and the continuation bytes after it, so "é" moves end by 2
    // and chars by 1. A text cut at 59 characters is still far over the 8 allowed, so the cut
    // never makes a long name acceptable.
    while (end < text.size() && chars < kTakenChars) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        ++chars;
    }
    return text.substr(0, end);
}

// A refusal while the dialog stays open: beep and a box on the dialog.
void refuseOnDialog(platform::Hwnd dialog, const std::string& caption, const std::string& text)
{
    reportMessageInsideGuard(caption, text, Icon::Information, Beep::Yes, platform::Buttons::Ok,
                             dialog);
    platform::setFocus(dialog);
}

bool startsWithIgnoringCase(const std::string& entry, const std::string& prefix)
{
    // The length is compared first because std::equal reads as many characters of entry as prefix
    // has.
    return entry.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), entry.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values, which bytes from 0x80 up are where
               // char is signed; hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// True when a listed name begins with the given one, whatever the case. With DRUM1 listed, "drum"
// and "Drum1" are refused, but "DRUM12" is not, as the entry is shorter than the name.
bool listedInSomeForm(const std::string& name)
{
    const Hwnd list = state().windows.clipList;
    for (int i = 0; list && i < platform::listCount(list); ++i) {
        if (startsWithIgnoringCase(platform::listText(list, i), name)) return true;
    }
    return false;
}

// The typed name, unless it is empty (the focus goes back to the dialog) or longer than a
// name may be (refused on the dialog). kind is "ClipArea" or "ClipFile".
std::optional<std::string> nameWithinLimit(platform::Hwnd dialog, int field, const std::string& kind)
{
    const std::string name = takenName(dialog, field);
    if (name.empty()) {
        platform::setFocus(dialog);
        return std::nullopt;
    }
    // Counts characters, not bytes, so a name of eight accented letters passes here and is refused
    // later by the name rule, with the message that fits it.
    if (clipNameLength(name) > kMaxClipNameChars) {
        refuseOnDialog(dialog, kind + " Names Limited",
                       kind + " names are limited to 8 characters.  Please rename.");
        return std::nullopt;
    }
    return name;
}

// Checks the name against the list only. The name rule and the files on disk are left to
// saveMarkedArea, since the directory may not be chosen yet: a name with a space ends this dialog
// with 1 and is refused there.
void onNameOk(platform::Hwnd dialog)
{
    const std::optional<std::string> name = nameWithinLimit(dialog, kNameField, "ClipArea");
    if (!name) return;
    if (listedInSomeForm(*name)) {
        refuseOnDialog(dialog, "ClipArea Name Already Exists",
                       "This ClipArea name is already present in the ClipFile Window in some "
                       "form.  Please use another name.");
        return;
    }
    // Asked before anything is written, so that no ClipArea is added that would make the list too
    // large for a ClipFile.
    if (!clipFileHoldsAnother(*name)) {
        refuseOnDialog(dialog, "ClipFile Full",
                       "The ClipFile Window holds as many ClipArea names as one ClipFile can "
                       "keep (32,767 bytes).  Please use a shorter name, or save this ClipFile "
                       "and close it before naming more Marked Areas.");
        return;
    }
    results().typedName = *name;
    platform::endDialog(dialog, 1);
}

// The Marked Area's bytes as a new ClipArea file, listed once it is written whole.
void saveMarkedArea(const std::string& name)
{
    ProgramState& s = state();
    const std::string path = ClipAreaPath(name, kClipAreaExtension);
    // An empty path means that the name breaks the name rule. This must come before clipNameTaken,
    // which finds no file for an invalid name and so reports it as free.
    if (path.empty()) {
        ReportMessage("Name Entered Invalid",
                      "The name you entered is not a valid ClipArea name. It contains a space or "
                      "non-standard DOS character. Please try renaming the Marked Area (without "
                      "the extension).",
                      Icon::Information, Beep::Yes);
        return;
    }
    // The case is ignored on disk, so DRUM.CPA also blocks "drum". The file need not be in the
    // list.
    if (clipNameTaken(name, kClipAreaExtension)) {
        ReportMessage("ClipArea Already Exists",
                      "A ClipArea with this name already exists in the location you have chosen.  "
                      "Please choose another name and/or location for this Marked Area.",
                      Icon::Error, Beep::No);
        return;
    }
    const CurrentWave& w = document().wave();
    const std::uint64_t unit = w.unitBytes();
    const std::uint64_t offset = std::uint64_t{channelOffset(document().marks().beginMark)} * unit;
    // The size is taken as an unsigned 32-bit number and then widened, so a set top bit is not
    // extended as a sign, and the multiplication in 64 bits cannot overflow for any real sample
    // size.
    const std::uint64_t wanted = std::uint64_t{static_cast<std::uint32_t>(document().marks().markedAreaSize)} * unit;
    // Never past the data, whatever the rounding of the marks; and whole frames, as a
    // ClipArea that ends inside a frame would swap the channels of all that follows it
    // wherever it is inserted.
    const std::uint64_t frame = unit * w.channels;
    // The comparison keeps the subtraction from wrapping below zero: a begin at or past the end of
    // the data gives 0 bytes.
    std::uint64_t bytes = offset < w.dataBytes ? std::min<std::uint64_t>(wanted, w.dataBytes - offset) : 0;
    // With 2-byte samples and 2 channels a frame is 4 bytes, so 1,002 bytes become 1,000. The
    // frame must not be 0, so the open wave needs at least one channel.
    bytes -= bytes % frame;
    showBusyCursor();
    // The writer leaves no file behind when it fails, so the name stays free.
    const bool written = WriteWaveFile(path, w.buffer.reader(offset),
                                       static_cast<std::uint32_t>(bytes), w.samplingRate,
                                       w.channels, w.bitsPerSample);
    // Comes before the result is tested, so a failed write does not leave the busy cursor on.
    hideBusyCursor();
    if (!written) return;
    platform::listAddString(s.windows.clipList, name);
    // The list has changed since it was last stored in a ClipFile.
    s.clipFile.saved = false;
}

// The directory dialog keeps no path of its own: the one it shows and the one OK stores are both
// the process's current directory, read here. The error_code overload does not throw when that
// directory is gone; the result is then empty, and onDirectoryOk does not accept it.
std::string currentDirectory()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.string();
}

void showCurrentPath(platform::Hwnd dialog)
{
    platform::setPathText(platform::dialogItem(dialog, kCurrentPath), currentDirectory());
}

std::string selectedEntry(platform::Hwnd list)
{
    const int index = platform::listCurSel(list);
    return index < 0 ? std::string() : platform::listText(list, index);
}

// A double click enters the directory of the entry; one that has gone since it was
// listed is not entered.
void onDirectoryDoubleClick(platform::Hwnd dialog)
{
    const platform::Hwnd list = platform::dialogItem(dialog, kDirectoryList);
    const std::optional<std::string> directory =
        platform::directoryFromListEntry(list, selectedEntry(list));
    // The path shown changes only when the new directory could be listed, so a failed double click
    // leaves the old text.
    if (directory && platform::listDirectory(list, *directory)) showCurrentPath(dialog);
}

void onDirectoryOk(platform::Hwnd dialog)
{
    const std::string directory = currentDirectory();
    // The dialog takes no input while driveCheck runs. It is enabled again before the result is
    // tested, as a refused directory leaves it open for another choice. An empty directory is
    // refused without calling driveCheck.
    platform::enableWindow(dialog, false);
    const bool allowed = !directory.empty() && driveCheck(directory);
    platform::enableWindow(dialog, true);
    if (!allowed) return;
    // The only place here that sets the ClipArea directory, so Cancel leaves the earlier one in
    // force.
    state().clipFile.clipAreaDirectory = directory;
    platform::endDialog(dialog, 1);
}

void onClipFileOk(platform::Hwnd dialog)
{
    const std::optional<std::string> name = nameWithinLimit(dialog, kClipFileField, "ClipFile");
    if (!name) return;
    const std::string path = ClipAreaPath(*name, kClipFileExtension);
    // Tested before clipNameTaken for the same reason as in saveMarkedArea: an invalid name would
    // count as free and be accepted.
    if (path.empty()) {
        refuseOnDialog(dialog, "Name Entered Invalid",
                       "The name you entered is not a valid ClipFile name.  It contains a space "
                       "or non-standard DOS character.  Please retype the name (without the "
                       "extension).");
        return;
    }
    // LIB.cpf beside lib.cpf would be a second ClipFile of the same name.
    if (clipNameTaken(*name, kClipFileExtension)) {
        refuseOnDialog(dialog, "ClipFile Name Already Exists in Directory",
                       "A ClipFile already exists in the current directory with the same name. "
                       "You may not overwrite it as this will result in a loss of all related "
                       "ClipAreas. Please rename the ClipFile.");
        return;
    }
    results().acceptedClipFile = *name;
    platform::endDialog(dialog, 1);
}

// What all three do with the messages they do not handle: a press on the frame is
// swallowed, so the dialog cannot be dragged.
long swallowed(const platform::Message& message)
{
    return message.kind == MessageKind::NcLButtonDown ? 1 : 0;
}

}  // namespace

long NAMECLIP_OLDDLGPROC(platform::Hwnd dialog, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::InitDialog:
        // The suggested name has exactly the 8 characters allowed, so it can be accepted as it
        // stands.
        platform::setWindowText(platform::dialogItem(dialog, kNameField), "ClipArea");
        return 1;
    case MessageKind::Paint: {
        platform::Canvas& canvas = *message.canvas;
        canvas.setDefaultPen();
        canvas.setBrush(kClipGreen);
        canvas.rectangle(platform::clientRect(dialog));
        canvas.setDefaultBrush();
        canvas.setTextColor(platform::kBlack);
        // Transparent text lets the green rectangle show behind the letters.
        canvas.setOpaqueText(false);
        canvas.setFont(platform::Font::System);
        canvas.text(41, 12, "Please Name the Marked Area:");
        return 1;
    }
    case MessageKind::Command:
        if (message.id == kNameOk) {
            onNameOk(dialog);
            return 1;
        }
        if (message.id == kNameCancel) {
            // Any result but 1 makes NameMarkedArea stop before a directory is asked for or a file
            // is written.
            platform::endDialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        return swallowed(message);
    }
}

long NAMEDIR_OLDDLGPROC(platform::Hwnd dialog, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::InitDialog: {
        // A current directory removed meanwhile gives way to the nearest one above it.
        const platform::Hwnd list = platform::dialogItem(dialog, kDirectoryList);
        if (!platform::listDirectory(list, platform::existingCurrentDirectory()))
            platform::listDirectory(list, "/");
        showCurrentPath(dialog);
        return 1;
    }
    case MessageKind::Command:
        switch (message.id) {
        case kDirectoryList:
            if (message.code == static_cast<int>(platform::ControlNotify::DblClk))
                onDirectoryDoubleClick(dialog);
            // Other notifications of the list do nothing. Selecting an entry does not enter it,
            // and OK takes the current path, not the selection.
            return 1;
        case kDirectoryOk: onDirectoryOk(dialog); return 1;
        case kDirectoryCancel: platform::endDialog(dialog, 0); return 1;
        default: return 0;
        }
    default:
        return swallowed(message);
    }
}

long SAVECLIPFILE_OLDDLGPROC(platform::Hwnd dialog, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::InitDialog:
        // Cleared at each start, so a run that ends without an accepted name does not return the
        // name of an earlier one.
        results().acceptedClipFile.clear();
        platform::setPathText(platform::dialogItem(dialog, kClipAreaDirectoryText),
                              state().clipFile.clipAreaDirectory);
        return 1;
    case MessageKind::Command:
        // OK is the only button in this dialog's template, so there is no Cancel to handle.
        if (message.id != kClipFileOk) return 0;
        onClipFileOk(dialog);
        return 1;
    default:
        return swallowed(message);
    }
}

void NameMarkedArea()
{
    results().typedName.clear();
    const int named = platform::runDialog(nameTemplate(), NAMECLIP_OLDDLGPROC, state().windows.main);
    // Copied before the shared result is cleared, as the directory dialog still runs before the
    // name is used.
    const std::string name = results().typedName;
    results().typedName.clear();
    if (named != 1) {
        // This function enables the windows on each way out but never disables them itself.
        enableWindows();
        return;
    }
    // The first ClipArea of a list chooses where the list's ClipAreas go.
    const Hwnd list = state().windows.clipList;
    // An empty list asks again even when a directory is left from before. A list with entries asks
    // only when no directory is set, and so does a missing list box.
    const bool first = (list && platform::listCount(list) == 0) ||
                       state().clipFile.clipAreaDirectory.empty();
    if (first && ChooseClipAreaDirectory() != 1) {
        enableWindows();
        return;
    }
    // Comes before the save, which may open message boxes of its own.
    enableWindows();
    saveMarkedArea(name);
}

int ChooseClipAreaDirectory()
{
    // Every result other than 1 becomes 0, so the caller sees just chosen or not chosen.
    return platform::runDialog(directoryTemplate(), NAMEDIR_OLDDLGPROC, state().windows.main) == 1 ? 1 : 0;
}

std::string SaveClipFileAs()
{
    // The dialog's result is not needed: an empty name tells that none was accepted.
    platform::runDialog(saveClipFileTemplate(), SAVECLIPFILE_OLDDLGPROC, state().windows.main);
    return results().acceptedClipFile;
}

}  // namespace ardeko
