#include "shell/startup.h"

#include "core/program_state.h"
#include "edit/insert_delete.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/prompter.h"
#include "platform/safe_write.h"
#include "platform/window.h"
#include "resources/menu.h"
#include "shell/preferences.h"
#include "shell/window_table.h"

namespace ardeko {

namespace {

void refuse(const char* caption, const char* text, bool ownedByMainWindow)
{
    platform::messageBeep();
    platform::prompter().messageBox(
        {caption, text, platform::Icon::Warning, platform::Buttons::Ok, ownedByMainWindow});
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
    return platform::queryOutputFormat(format) == 0;
}

void showAndUpdate(Hwnd window)
{
    if (!window) return;
    platform::showWindow(window, platform::Show::Show);
    platform::updateWindow(window);
}

void sendTopScroll(Hwnd window, Hwnd scrollBar)
{
    if (window) platform::sendMessage(window, platform::Message::scroll(platform::ScrollCode::Top, scrollBar));
}

}  // namespace

Startup StartArdeko()
{
    Startup result;
    result.instanceLock = std::make_unique<platform::InstanceLock>("ardeko");
    if (!result.instanceLock->acquired()) {
        refuse("Ardeko Already Active", "Ardeko - The Digital Wavorium is already running.",
               false);
        result.instanceLock.reset();
        return result;
    }
    // Only the instance holding the lock may touch the private directory.
    platform::finishInterruptedWrites();
    RemoveDeleteScratchFile();
    if (!RegisterMainClass()) return result;
    if (!soundOutputAvailable()) {
        refuse("No Sound Card or Drivers Installed",
               "No Sound Card and/or related audio drivers are currently installed in this "
               "system.  Please install according to manufacturer's instructions and retry "
               "Ardeko.",
               false);
        return result;
    }

    ProgramState& s = state();
    s.wave.chosenTitle = kNoFileSelected;
    s.wave.displayedName = s.wave.chosenTitle;
    // The Record window takes its defaults when it is created with the main window.
    LoadPreferences();

    const Hwnd main = platform::createWindow(
        {"ardeko", kMainCaption, platform::WindowKind::Main, {0, 0, 640, 480}, 0, false, 0});
    if (!main) return result;
    s.windows.main = main;
    platform::setMenu(main, ArdekoMenu());
    platform::showWindow(main, platform::Show::Maximize);

    for (int id : {cmd::UndoLastEdit, cmd::SaveNewWaveFile, cmd::ZoomMarkedLeft,
                   cmd::ZoomMarkedRight})
        platform::enableMenuItem(main, id, false);

    const WindowHandles& w = s.windows;
    if (w.volumeScrollBar) platform::setScrollRange(w.volumeScrollBar, 0, 100, false);
    sendTopScroll(w.volumeSlider, w.volumeScrollBar);

    showAndUpdate(w.expandedView);
    if (w.expandedScrollBar) platform::setScrollRange(w.expandedScrollBar, 0, 0, true);
    sendTopScroll(w.expandedView, w.expandedScrollBar);
    for (Hwnd view : {w.manipControls, w.compressedView, w.attributes, w.clipFileWindow})
        showAndUpdate(view);

    platform::setFocus(main);
    result.run = true;
    return result;
}

int RunMessageLoopAndFinish()
{
    const int exitCode = platform::runMessageLoop();
    state().wave.buffer.reset();
    return exitCode;
}

int RunArdeko()
{
    Startup startup = StartArdeko();
    if (!startup.run) return startup.exitCode;
    return RunMessageLoopAndFinish();
}

}  // namespace ardeko
