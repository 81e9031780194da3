#include "shell/startup.h"

#include <iostream>
#include <iterator>

#include "core/modal_guard.h"
#include "core/program_state.h"
#include "commands/window_modes.h"
#include "edit/insert_delete.h"
#include "edit/volume_window.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/windows/prompter.h"
#include "platform/files/safe_write.h"
#include "platform/sound/audio.h"
#include "platform/windows/window.h"
#include "resources/bitmaps.h"
#include "resources/menu.h"
#include "shell/handed_over_file.h"
#include "shell/preferences.h"
#include "shell/view_responses.h"
#include "shell/window_table.h"
#include "storage/edit_recovery.h"
#include "storage/wave_document.h"
#include "storage/wave_file_commands.h"
#include "views/expanded_view.h"
#include "views/view_geometry.h"

namespace ardeko {

namespace {

void refuse(const char* caption, const char* text)
{
    reportMessageBeforeMainWindow(caption, text, platform::Icon::Warning);
}

bool soundOutputAvailable()
{
    platform::PcmFormat format;
    format.formatTag = 1;
    format.channels = 1;
    format.samplesPerSecond = 22050;
    format.avgBytesPerSecond = 22050;
    format.blockAlign = 1;
    format.bitsPerSample = 8;
    return platform::checkOutputFormat(format) == 0;
}

void showAndUpdate(Hwnd window)
{
    if (!window) return;
    platform::showWindow(window, platform::Show::Show);
    platform::updateWindow(window);
}

// Sent as a scroll message, so the window's own scroll handling sets the starting position.
void sendTopScroll(Hwnd window, Hwnd scrollBar)
{
    if (window) platform::sendMessage(window, platform::Message::scroll(platform::ScrollCode::Top, scrollBar));
}

// The receiver listens under this name and a later start sends to it, so both have to use the same
// one.
constexpr const char* kInstanceSocket = "ardeko";

// The sizes a window manager shows a window's icon at; the desktop's launchers take the
// larger ones from the icon theme.
constexpr int kWindowIconSizes[] = {16, 22, 24, 32, 48, 64};

void setTheProgramIcon()
{
    platform::setProgramIcon({std::begin(kWindowIconSizes), std::end(kWindowIconSizes)}, ardekoIcon);
}

// Later starts hand their file over, and files dropped on any window open, as the File
// menu's Open WaveFile would.
void listenForFilesFromTheDesktop(Startup& startup)
{
    // Without the lock another instance may own the socket: leave it alone.
    if (startup.instanceLock->acquired())
        startup.pathReceiver =
            std::make_unique<platform::PathReceiver>(kInstanceSocket, openWaveFileFromDesktop);
    // Dropping works without the lock as well, since it does not use the socket.
    platform::acceptDroppedFiles(state().windows.main, openWaveFileFromDesktop);
}

// A save that a kill cut short, into a file that has changed since: the file stays as it
// is, and the user learns where the bytes of the save are.
void tellInterruptedSaveKept(const platform::KeptSave& kept)
{
    ReportMessage("Interrupted Save Kept",
                  "Ardeko was stopped while it saved " + kept.target +
                      ", and that file has changed since, so the save was not finished.  The file "
                      "has been left as it is; what was being saved is kept in " + kept.keptAt + ".",
                  platform::Icon::Warning, Beep::Yes);
}

}  // namespace

Startup startArdeko(const std::optional<std::string>& file)
{
    Startup result;
    result.instanceLock = std::make_unique<platform::InstanceLock>("ardeko");
    if (result.instanceLock->heldByAnother()) {
        if (file && platform::handPathToRunningInstance(kInstanceSocket, *file)) {
            result.instanceLock.reset();
            return result;
        }
        refuse("Ardeko Already Active", "Ardeko - The Digital Wavorium is already running.");
        result.instanceLock.reset();
        return result;
    }
    // A lock that cannot be made is no proof of another instance: start all the same (each
    // run keeps its temporary files apart).
    if (!result.instanceLock->acquired())
        std::cerr << "ardeko: cannot take the instance lock (" << result.instanceLock->failure()
                  << "); a second instance cannot be detected.\n";
    // Runs that ended without cleaning up are held by no running program: this start
    // finishes what their kills interrupted and later offers their edits back.
    result.endedRuns = platform::claimEndedRuns();
    std::vector<platform::KeptSave> keptSaves;
    for (const platform::EndedRun& run : result.endedRuns)
        for (platform::KeptSave& kept : platform::finishInterruptedWrites(run.directory()))
            keptSaves.push_back(std::move(kept));
    if (!registerMainClass()) return result;
    if (!soundOutputAvailable()) {
        refuse("No Sound Card or Drivers Installed",
               "No Sound Card and/or related audio drivers are currently installed in this "
               "system.  Please install according to manufacturer's instructions and retry "
               "Ardeko.");
        return result;
    }

    ProgramState& s = state();
    document().setChosenTitle(kNoFileSelected);
    document().setDisplayedName(document().wave().chosenTitle);
    // The Record window takes its defaults when it is created with the main window.
    loadPreferences();

    registerViewResponses();
    const Hwnd main = platform::createWindow(
        {"ardeko", kMainCaption, platform::WindowKind::Main, {0, 0, 640, 480}, 0, false, 0});
    if (!main) return result;
    s.windows.main = main;
    setTheProgramIcon();
    platform::setMenu(main, ardekoMenu());
    platform::showWindow(main, platform::Show::Maximize);

    greyItemsWithOwnState();

    const VolumeWindows& volume = volumeWindows();
    if (volume.volumeScrollBar) platform::setScrollRange(volume.volumeScrollBar, 0, 100);
    sendTopScroll(volume.volumeSlider, volume.volumeScrollBar);

    const WindowHandles& w = s.windows;

    showAndUpdate(w.expandedView);
    setExpandedScrollRange(0);
    sendTopScroll(w.expandedView, expandedViewWindows().expandedScrollBar);
    for (Hwnd view : {w.manipControls, w.compressedView, w.attributes, w.clipFileWindow})
        showAndUpdate(view);

    platform::setFocus(main);
    result.run = true;
    listenForFilesFromTheDesktop(result);
    for (const platform::KeptSave& kept : keptSaves) tellInterruptedSaveKept(kept);
    offerEditsOfEndedRuns(result.endedRuns);
    if (file) openWaveFileAt(*file);
    return result;
}

int runMessageLoopAndFinish()
{
    const int exitCode = platform::runMessageLoop();
    document().freeBuffer();
    return exitCode;
}

int runArdeko(const std::optional<std::string>& file)
{
    // Kept in a named local on purpose: a temporary would drop the lock and the receiver before
    // the message loop began.
    Startup startup = startArdeko(file);
    if (!startup.run) return startup.exitCode;
    return runMessageLoopAndFinish();
}

}  // namespace ardeko
