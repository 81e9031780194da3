/*
 * Runs the file dialogs along one path: each public function builds a request from its caption,
 * labels and filters and hands it to choose, which disables windows as its guard says, asks the
 * prompter and copies the chosen path and title into the caller's FileChoice. False means nothing
 * was chosen, and the FileChoice is then empty. Nothing in these functions enables the windows
 * again, after a choice or after a cancel.
 */
#include "clips/file_dialogs.h"

#include <utility>
#include <vector>

#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/prompter.h"
#include "platform/window.h"

namespace ardeko {

namespace {

using platform::FileDialogMode;
using platform::FileDialogRequest;
using platform::FileFilter;

// Which windows are disabled before the dialog opens: those DisableWindows covers, just the main
// window and the MIDI panel, or none.
enum class Guard { ModalGuard, MainAndMidiPanel, None };

// The WAV entry must stay first: DeleteWaveFileDialog offers front() alone, so its filter list has
// no entry for ClipAreas.
const std::vector<FileFilter> kWaveFilters = {{"WaveFiles (*.wav)", "*.wav"},
                                              {"ClipAreas (*.cpa)", "*.cpa"}};
const std::vector<FileFilter> kMidiFilters = {{"MIDI Files (*.mid)", "*.mid"},
                                              {"RMI Files (*.rmi)", "*.rmi"}};
const std::vector<FileFilter> kClipFileFilters = {{"ClipFiles (*.cpf)", "*.cpf"}};

constexpr const char* kWaveFileNameLabel = "Wave&File Name: ";
constexpr const char* kAudioFileTypeLabel = "Audio File &Type:";
constexpr const char* kClipFileNameLabel = "Clip&File Name: ";
constexpr const char* kFileTypeLabel = "File &Type:";

// Fills the fields the dialogs have in common. Others, such as confirmOverwrite, keep their
// defaults unless the caller sets them on the returned request.
FileDialogRequest request(FileDialogMode mode, const char* caption, const char* fileNameLabel,
                          const char* fileTypeLabel, std::vector<FileFilter> filters,
                          const char* defaultExtension)
{
    FileDialogRequest r;
    r.mode = mode;
    r.caption = caption;
    r.fileNameLabel = fileNameLabel;
    r.fileTypeLabel = fileTypeLabel;
    r.filters = std::move(filters);
    r.defaultExtension = defaultExtension;
    return r;
}

void applyGuard(Guard guard)
{
    switch (guard) {
    case Guard::ModalGuard:
        DisableWindows();
        break;
    case Guard::MainAndMidiPanel:
        // Either window may be missing, so a null handle is skipped.
        for (Hwnd window : {state().windows.main, state().windows.midiPanel})
            if (window) platform::enableWindow(window, false);
        break;
    case Guard::None:
        break;
    }
}

bool choose(const FileDialogRequest& request, Guard guard, FileChoice& choice)
{
    // Cleared before anything else, so a cancelled dialog cannot leave the path of an earlier
    // choice.
    choice = {};
    applyGuard(guard);
    const auto result = platform::prompter().fileDialog(request);
    // A result with an empty path counts as a cancel.
    if (!result || result->path.empty()) return false;
    choice.path = result->path;
    choice.title = result->title;
    return true;
}

}  // namespace

bool OpenWaveFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Open WaveFile", kWaveFileNameLabel,
                          kAudioFileTypeLabel, kWaveFilters, "WAV"),
                  Guard::ModalGuard, choice);
}

bool RecordWaveFileAsDialog(FileChoice& choice)
{
    FileDialogRequest r = request(FileDialogMode::Save, "Record WaveFile As", kWaveFileNameLabel,
                                  kAudioFileTypeLabel, kWaveFilters, "WAV");
    // The chosen file is to be recorded into, so the dialog is asked to confirm before an existing
    // one is taken.
    r.confirmOverwrite = true;
    return choose(r, Guard::ModalGuard, choice);
}

bool OpenMidiFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Open Midi File", "Midi &File Name: ",
                          kAudioFileTypeLabel, kMidiFilters, "MID"),
                  Guard::MainAndMidiPanel, choice);
}

bool DeleteWaveFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Delete WaveFile", kWaveFileNameLabel,
                          kAudioFileTypeLabel, {kWaveFilters.front()}, "WAV"),
                  Guard::ModalGuard, choice);
}

bool DeleteMidiFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Delete MIDI File", "&MIDI File Name: ",
                          kAudioFileTypeLabel, kMidiFilters, "MID"),
                  Guard::ModalGuard, choice);
}

bool MixWaveFileDialog(FileChoice& choice)
{
    // With Guard::None the windows stay as the caller left them.
    return choose(request(FileDialogMode::Open, "Mix WaveFile", kWaveFileNameLabel,
                          kAudioFileTypeLabel, kWaveFilters, "WAV"),
                  Guard::None, choice);
}

bool OpenClipFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Open ClipFile", kClipFileNameLabel,
                          kFileTypeLabel, kClipFileFilters, "CPF"),
                  Guard::ModalGuard, choice);
}

bool DeleteClipFileDialog(FileChoice& choice)
{
    return choose(request(FileDialogMode::Open, "Delete ClipFile", kClipFileNameLabel,
                          kFileTypeLabel, kClipFileFilters, "CPF"),
                  Guard::ModalGuard, choice);
}

}  // namespace ardeko
