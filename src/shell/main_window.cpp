/*
 * Handles the main window's messages from creation to quitting. Creation makes the tool windows,
 * menu commands go on to the command handler, and system commands pass a filter that can swallow
 * them according to the current mode. Closing destroys the views and then the window itself, whose
 * Destroy message stops playback, releases the buffers and ends the message loop. The timer and
 * the end of a played buffer also arrive here and are passed on.
 */
#include "shell/main_window.h"

#include "audio/buffer_playback.h"
#include "audio/loop_play.h"
#include "core/change_notice.h"
#include "core/program_state.h"
#include "audio/wave_device.h"
#include "resources/menu.h"
#include "shell/command_handler.h"
#include "shell/handed_over_file.h"
#include "shell/window_table.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::Message;
using platform::MessageKind;
using platform::SysCommand;

bool modeBlocksMinimiseAndClose()
{
    const Activity& a = state().activity;
    return a.recording || a.zoomLeft || a.zoomRight;
}

long filterSystemCommand(Hwnd window, const Message& message)
{
    switch (static_cast<SysCommand>(message.id)) {
    case SysCommand::Minimize:
        // Returning without defWindowProc() swallows the command.
        if (modeBlocksMinimiseAndClose()) return 0;
        // Minimising drops an indicated position, but not once a begin mark is set.
        if (!document().marks().beginMarked) document().dropIndication();
        platform::defWindowProc(window, message);
        return 0;
    case SysCommand::Maximize:
        // Maximize acts only on a minimised window; on one shown at normal size it is ignored.
        if (!platform::isMinimized(window)) return 0;
        platform::defWindowProc(window, message);
        // Announced after the default handling, so listeners find the window already restored.
        announce(Change::MainWindowRestored);
        return 0;
    case SysCommand::Restore:
        if (platform::isMaximized(window)) return 0;
        platform::defWindowProc(window, message);
        announce(Change::MainWindowRestored);
        return 0;
    case SysCommand::Close:
        if (modeBlocksMinimiseAndClose()) return 0;
        // Goes through the command handler, so Exit's preconditions apply; nothing is destroyed
        // here directly.
        platform::sendMessage(window, Message::command(cmd::Exit));
        return 0;
    case SysCommand::TaskList:
        if (state().activity.playing) return 0;
        platform::defWindowProc(window, message);
        return 0;
    default:
        platform::defWindowProc(window, message);
        return 0;
    }
}

void closeMainWindow(Hwnd window)
{
    const WindowHandles& w = state().windows;
    // Loop Play is hidden rather than destroyed with the views below.
    if (const Hwnd loop = loopPlayWindows().loopPlay) platform::showWindow(loop, platform::Show::Hide);
    // The list copies the handles before the first window is destroyed, so changes to the shared
    // handles meanwhile do not affect the loop.
    for (Hwnd view : {w.compressedView, w.expandedView, w.manipControls, w.attributes,
                      w.clipFileWindow}) {
        if (view) platform::destroyWindow(view);
    }
    // Last, because its Destroy message shuts down playback and posts the quit message.
    platform::destroyWindow(window);
}

}  // namespace

long WNDPROCAPP(Hwnd window, const Message& message)
{
    switch (message.kind) {
    case MessageKind::Create:
        createToolWindows(window);
        return 0;
    // Swallowed, since the default handling of a double click on the caption would maximise or
    // restore the window.
    case MessageKind::NcLButtonDblClk:
        return 0;
    case MessageKind::Destroy:
        // The retry timer belongs to this window and is stopped first. Playback is closed before
        // the wave buffers are released.
        forgetHandedOverFile();
        closeBufferPlayback();
        releaseWaveBuffers();
        platform::postQuitMessage(0);
        return 0;
    case MessageKind::Close:
        closeMainWindow(window);
        return 0;
    case MessageKind::Command:
        return commandHandler(message.id);
    case MessageKind::SysCommand:
        return filterSystemCommand(window, message);
    case MessageKind::Timer:
        if (message.id == kHandedOverFileTimerId) openWaitingHandedOverFile();
        return 0;
    case MessageKind::WaveOutDone:
        FinishBufferPlayback(static_cast<platform::AudioId>(message.id), outputLost(message));
        return 0;
    default:
        return platform::defWindowProc(window, message);
    }
}

}  // namespace ardeko
