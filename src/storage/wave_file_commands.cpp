#include "storage/wave_file_commands.h"

#include <cstdint>
#include <filesystem>
#include <limits>

#include "core/change_notice.h"
#include "core/file_dialogs.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/unsaved_clip_areas.h"
#include "core/wait_window.h"
#include "platform/windows/controls.h"
#include "platform/files/file_names.h"
#include "platform/windows/prompter.h"
#include "platform/files/riff.h"
#include "platform/files/system.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "storage/edit_levels.h"
#include "storage/wave_document.h"
#include "storage/wave_file.h"

namespace ardeko {

namespace {

using platform::Icon;

int clipListCount()
{
    const Hwnd list = state().windows.clipList;
    return list ? platform::listCount(list) : 0;
}

void showNoFileSelected()
{
    document().setPath({});
    document().setDisplayedName(kNoFileSelected);
}

void freeClipAreaPlayback() { state().clips.playback.reset(); }

// After a load that cannot go on: no WaveFile open, the views and attributes empty, and
// the ClipFile list closed with it.
void enterNoWaveFileOpen(int entryCount) { closeDocument(entryCount != 0); }

void openChosenWaveFile(const FileChoice& choice, int entryCount);

}  // namespace

std::optional<std::int64_t> measureRegularFile(const std::string& path)
{
    const platform::InputFile file(path);
    if (!file.isOpen()) return std::nullopt;
    return static_cast<std::int64_t>(file.size());
}

std::int64_t MeasureFileSize(const std::string& path)
{
    return measureRegularFile(path).value_or(std::numeric_limits<std::uint32_t>::max());
}

bool driveCheck(const std::string& path)
{
    switch (platform::driveType(path)) {
    case platform::DriveType::Fixed:
        return true;
    case platform::DriveType::CdRom:
    case platform::DriveType::Remote:
        // Asked after a file dialog, mostly while its guard is still on: the box must not
        // lift it.
        reportMessageInsideGuard("CD-ROM or Network Access Denied",
                                 "You may not access a WaveFile, ClipArea, ClipFile, or Midi File "
                                 "from a CD-ROM or a network drive.  Please choose another file "
                                 "from another drive.",
                                 Icon::Information, Beep::Yes);
        return false;
    case platform::DriveType::Unknown:
        return false;
    }
    return false;
}

bool waveFileTooShort()
{
    const CurrentWave& w = document().wave();
    // Below 10 samples per second a tenth of a second holds no sample: such a file has
    // tenths but no length in samples, and every view and mark divides by that length.
    return (w.lengthSeconds == 0 && w.lengthTenths == 0) || w.lengthInSamples == 0;
}

void reportWaveFileTooSmall()
{
    ReportMessage("WaveFile Too Small",
                  "This WaveFile is too small for Ardeko to play or edit.  Please choose another "
                  "file.",
                  Icon::Information, Beep::Yes);
}

void waveFileTooSmall()
{
    closeWithClipFileList();
    document().setMarkedAreaSize(0);
    reportWaveFileTooSmall();
}

void openWaveFileCommand()
{
    // A load that fails closes the ClipFile list.
    if (!unsavedClipAreasMayGo()) return;
    if (!document().edits().unaltered && !saveChangesPrompt()) return;
    const int entryCount = clipListCount();
    document().rememberPath();

    FileChoice choice;
    const bool chosen = openWaveFileDialog(choice);
    enableWindows();
    if (!chosen) {
        document().restorePreviousPath();
        return;
    }
    openChosenWaveFile(choice, entryCount);
}

void openWaveFileAt(const std::string& path)
{
    if (!unsavedClipAreasMayGo()) return;
    if (!document().edits().unaltered && !saveChangesPrompt()) return;
    const int entryCount = clipListCount();
    document().rememberPath();
    openChosenWaveFile({path, std::filesystem::path(path).filename().string()}, entryCount);
}

namespace {

// Open WaveFile from the moment a file is chosen: the drive, memory and length checks and
// the load.
void openChosenWaveFile(const FileChoice& choice, int entryCount)
{
    if (!driveCheck(choice.path)) {
        document().restorePreviousPath();
        return;
    }
    document().setPath(choice.path);
    document().setChosenTitle(choice.title);

    releaseWaveBuffers();
    const std::optional<std::int64_t> measured = measureRegularFile(document().wave().path);
    document().setMeasuredFileSize(measured.value_or(std::numeric_limits<std::uint32_t>::max()));
    // A file that cannot even be opened goes straight to the reader, whose open-error box
    // says what is wrong; a memory box for it would depend on the machine's memory.
    if (measured && static_cast<std::uint64_t>(*measured) >= roomToHold(document().wave().path)) {
        ReportMessage("WaveFile Size Exceeds Available Memory",
                      "The size of this WaveFile is larger than available system memory.  Please "
                      "quit one or more active applications to free memory and try opening "
                      "again.",
                      Icon::Error, Beep::Yes);
        enterNoWaveFileOpen(entryCount);
        return;
    }

    const bool showWait = measured && *measured > kLoadWaitBytes - 1;
    WaitWindowScope wait;
    if (showWait) ShowWaitWindow(WaitMessage::Loading);
    document().setExpandedStartOffset(0);
    BusyCursorScope busy;

    if (!loadDocument(document().wave().path)) {
        wait.hide();
        busy.hide();
        document().freeBuffer();
        // The reader closed the document only for some failures; every failure must
        // leave no WaveFile open, and the old file's waveform must not stay on screen.
        enterNoWaveFileOpen(entryCount);
        return;
    }

    document().keepOpenedBytes();
    resetViewState();
    document().deriveLength();
    if (waveFileTooShort()) {
        waveFileTooSmall();
        return;
    }
    document().setDisplayedName(document().wave().chosenTitle);
    announce(Change::Rescaled);
    wait.hide();
    busy.hide();
    announce(Change::Loaded);
}

}  // namespace

void closeCurrentWaveFileCommand()
{
    if (!unsavedClipAreasMayGo()) return;
    if (!document().edits().unaltered && !saveChangesPrompt()) return;
    closeWithClipFileList();
    freeClipAreaPlayback();
}

void deleteWaveFileCommand()
{
    // Deleting the current WaveFile closes the ClipFile list.
    if (!unsavedClipAreasMayGo()) return;
    if (!document().edits().unaltered && !saveChangesPrompt()) return;
    const int entryCount = clipListCount();

    FileChoice choice;
    if (!deleteWaveFileDialog(choice)) {
        enableWindows();
        return;
    }
    if (!driveCheck(choice.path)) {
        enableWindows();
        return;
    }
    if (!deletionConfirmed(choice.path, "WaveFile")) return;

    // Asked before the file goes, while the path still names it.
    const bool current = document().wave().isOpen() && platform::sameFile(choice.path, document().wave().path);
    // A file that stays on disk stays open too.
    if (!platform::deleteFileOrReport(choice.path)) return;
    if (current) {
        closeCurrentWaveFile();
        freeClipAreaPlayback();
        resetViewState();
        showNoFileSelected();
        announce(ChangeNotice{.change = Change::Closed, .clipFileListGoes = entryCount != 0});
    }
}

void exitCommand()
{
    ProgramState& s = state();
    if (!unsavedClipAreasMayGo()) return;
    if (!document().edits().unaltered && !saveChangesPrompt()) return;
    document().freeBuffer();
    announce(ChangeNotice{.change = Change::Closed, .clipFileListGoes = true});
    platform::sendMessage(s.windows.main, platform::Message::of(platform::MessageKind::Close));
}

}  // namespace ardeko
