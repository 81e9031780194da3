/*
 * Builds the request for each file dialog and runs it through one shared path. A dialog function
 * picks its caption, labels, filters, default extension and layout; request puts them together,
 * and choose disables the windows, asks the prompter and copies the result into the caller's
 * choice. Nothing on that path enables the windows again, not even after a cancel, so that falls
 * to the caller. deletionConfirmed is the one function here that lifts the guard.
 */
#include "core/file_dialogs.h"

#include <utility>
#include <vector>

#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/windows/dialog.h"
#include "platform/windows/prompter.h"
#include "platform/windows/window.h"

namespace ardeko {

namespace {

using platform::ControlKind;
using platform::DialogTemplate;
using platform::FileDialogMode;
using platform::FileDialogRequest;
using platform::FileFilter;
using platform::Rect;
namespace item = platform::file_dialog;

// The windows a file dialog disables while it shows.
enum class DisabledWindows { ModalGuard, MainAndMidiPanel, None };

// The WaveFiles filter must stay first: Delete WaveFile takes front() alone, so its list of types
// does not offer ClipAreas.
const std::vector<FileFilter> kWaveFilters = {{"WaveFiles (*.wav)", "*.wav"},
                                              {"ClipAreas (*.cpa)", "*.cpa"}};
const std::vector<FileFilter> kMidiFilters = {{"MIDI Files (*.mid)", "*.mid"},
                                              {"RMI Files (*.rmi)", "*.rmi"}};
const std::vector<FileFilter> kClipFileFilters = {{"ClipFiles (*.cpf)", "*.cpf"}};

constexpr const char* kWaveFileNameLabel = "Wave&File Name: ";
constexpr const char* kAudioFileTypeLabel = "Audio File &Type:";
constexpr const char* kClipFileNameLabel = "Clip&File Name: ";
constexpr const char* kFileTypeLabel = "File &Type:";

// Turns a position and a size into edges: at(67, 30, 233, 203) gives left 67, top 30, right 300,
// bottom 233.
constexpr Rect at(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// Where a template puts its dialog and its controls, in dialog units.
struct FileDialogLayout {
    // The layouts below fill these by position and all are Rects, so a changed order here would
    // still compile and put controls in each other's places.
    Rect dialog, nameLabel, name, files, directoriesLabel, directory, directories, typeLabel,
        types, drivesLabel, drives, ok, cancel;
};

// Every template but Open Midi File's.
constexpr FileDialogLayout kStandardLayout{
    at(67, 30, 233, 203), at(5, 12, 76, 9),     at(5, 22, 90, 12),   at(5, 38, 90, 68),
    at(133, 13, 92, 9),   at(133, 25, 92, 9),   at(133, 39, 92, 68), at(6, 121, 90, 9),
    at(6, 131, 90, 36),   at(133, 121, 92, 9),  at(133, 131, 92, 48), at(57, 184, 50, 14),
    at(123, 184, 50, 14)};

// The same controls, each 2 units further right, in a dialog 30 units less high (173 against 203);
// the drives list is 40 high instead of 48.
constexpr FileDialogLayout kOpenMidiLayout{
    at(67, 64, 233, 173), at(7, 4, 76, 9),      at(7, 14, 90, 12),   at(7, 30, 90, 68),
    at(135, 5, 92, 9),    at(135, 17, 92, 9),   at(135, 31, 92, 68), at(8, 101, 90, 9),
    at(8, 111, 90, 36),   at(135, 101, 92, 9),  at(135, 111, 92, 40), at(59, 155, 50, 14),
    at(125, 155, 50, 14)};

// Both layouts get the same twelve controls in the same order. In a Windows dialog the letter
// after & in a label moves the focus to the next control that can take it, so each label has to
// stay ahead of its field or list.
DialogTemplate fileDialogTemplate(const FileDialogLayout& l, const char* fileNameLabel,
                                  const char* fileTypeLabel)
{
    return {"",
            l.dialog,
            {{ControlKind::StaticText, fileNameLabel, item::kFileNameLabel, l.nameLabel},
             {ControlKind::EditField, "", item::kFileName, l.name},
             {ControlKind::ListBox, "", item::kFileList, l.files},
             {ControlKind::StaticText, "Disk &Directories:", -1, l.directoriesLabel},
             {ControlKind::StaticText, "", item::kDirectory, l.directory},
             {ControlKind::ListBox, "", item::kDirectoryList, l.directories},
             {ControlKind::StaticText, fileTypeLabel, item::kFileTypeLabel, l.typeLabel},
             {ControlKind::DropDownList, "", item::kFileType, l.types},
             {ControlKind::StaticText, "Available Disk Dri&ves:", item::kDrivesLabel, l.drivesLabel},
             {ControlKind::DropDownList, "", item::kDrives, l.drives},
             {ControlKind::PushButton, "OK", item::kOk, l.ok, true},
             {ControlKind::PushButton, "Cancel", item::kCancel, l.cancel}}};
}

FileDialogRequest request(FileDialogMode mode, const char* caption, const FileDialogLayout& layout,
                          const char* fileNameLabel, const char* fileTypeLabel,
                          std::vector<FileFilter> filters, const char* defaultExtension)
{
    FileDialogRequest r;
    r.mode = mode;
    r.caption = caption;
    r.dialogTemplate = fileDialogTemplate(layout, fileNameLabel, fileTypeLabel);
    r.filters = std::move(filters);
    r.defaultExtension = defaultExtension;
    return r;
}

// enableWindows undoes the ModalGuard case but not all of MainAndMidiPanel, as midiPanel is not
// among the windows it handles; that caller must enable its panel itself.
void disableWhileShown(DisabledWindows windows, Hwnd midiPanel)
{
    switch (windows) {
    case DisabledWindows::ModalGuard:
        disableWindows();
        break;
    case DisabledWindows::MainAndMidiPanel:
        // A zero handle is skipped, so without a panel the main window is still disabled.
        for (Hwnd window : {state().windows.main, midiPanel})
            if (window) platform::enableWindow(window, false);
        break;
    case DisabledWindows::None:
        break;
    }
}

bool choose(const FileDialogRequest& request, DisabledWindows disabled, FileChoice& choice,
            Hwnd midiPanel = 0)
{
    // Cleared before anything is shown, so a cancelled dialog cannot leave an earlier path in the
    // caller's choice.
    choice = {};
    disableWhileShown(disabled, midiPanel);
    const auto result = platform::prompter().fileDialog(request);
    // A result with an empty path counts as a cancel, so true means there is a path to use.
    if (!result || result->path.empty()) return false;
    choice.path = result->path;
    choice.title = result->title;
    return true;
}

}  // namespace

bool openWaveFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Open WaveFile", kStandardLayout,
                          kWaveFileNameLabel, kAudioFileTypeLabel, kWaveFilters, "wav"),
                  DisabledWindows::ModalGuard, choice);
}

bool recordWaveFileAsDialog(FileChoice& choice)
{
    FileDialogRequest r = request(FileDialogMode::Save, "Record WaveFile As", kStandardLayout,
                                  kWaveFileNameLabel, kAudioFileTypeLabel, kWaveFilters, "wav");
    // request does not set this flag, so it has to be set on the finished request before choose
    // shows the dialog.
    r.confirmOverwrite = true;
    return choose(r, DisabledWindows::ModalGuard, choice);
}

bool openMidiFileDialog(Hwnd midiPanel, FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Open Midi File", kOpenMidiLayout,
                          "Midi &File Name: ", kAudioFileTypeLabel, kMidiFilters, "mid"),
                  DisabledWindows::MainAndMidiPanel, choice, midiPanel);
}

bool deleteWaveFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Delete WaveFile", kStandardLayout,
                          kWaveFileNameLabel, kAudioFileTypeLabel, {kWaveFilters.front()}, "wav"),
                  DisabledWindows::ModalGuard, choice);
}

bool deleteMidiFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Delete MIDI File", kStandardLayout,
                          "&MIDI File Name: ", kAudioFileTypeLabel, kMidiFilters, "mid"),
                  DisabledWindows::ModalGuard, choice);
}

bool mixWaveFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Mix WaveFile", kStandardLayout,
                          kWaveFileNameLabel, kAudioFileTypeLabel, kWaveFilters, "wav"),
                  DisabledWindows::None, choice);
}

bool openClipFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Open ClipFile", kStandardLayout,
                          kClipFileNameLabel, kFileTypeLabel, kClipFileFilters, "cpf"),
                  DisabledWindows::ModalGuard, choice);
}

bool deleteClipFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Delete ClipFile", kStandardLayout,
                          kClipFileNameLabel, kFileTypeLabel, kClipFileFilters, "cpf"),
                  DisabledWindows::ModalGuard, choice);
}

bool deletionConfirmed(const std::string& path, const std::string& dataKind)
{
    // Uses the box without a guard of its own, because the file dialog already disabled the
    // windows. With dataKind "MIDI File" the text begins "Warning:  All MIDI File Data Will Be
    // Lost!!".
    const platform::Answer answer = reportMessageInsideGuard(
        "Delete " + path, "Warning:  All " + dataKind + " Data Will Be Lost!!  Proceed Anyway?",
        platform::Icon::Error, Beep::Yes, platform::Buttons::YesNo);
    // Lifted for Yes and No alike, so the caller must not count on the windows being held while it
    // deletes.
    enableWindows();
    return answer == platform::Answer::Yes;
}

}  // namespace ardeko
