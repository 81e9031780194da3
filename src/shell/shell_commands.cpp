#include "shell/shell_commands.h"

#include <cstdio>

#include "audio/midi_panel.h"
#include "clips/clip_commands.h"
#include "clips/file_dialogs.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/safe_write.h"
#include "platform/window.h"
#include "resources/menu.h"
#include "storage/edit_levels.h"
#include "storage/open_close.h"
#include "storage/wave_document.h"
#include "views/zoom_windows.h"

namespace ardeko {

namespace {

void sendCloseClipFileIfListed()
{
    const WindowHandles& w = state().windows;
    if (w.clipList && platform::listCount(w.clipList) != 0)
        platform::sendMessage(w.main, platform::Message::command(cmd::CloseClipFile));
}

// Menu items that only make sense beside the WaveFile windows.
constexpr int kItemsGreyedByMidiPanel[] = {
    cmd::OpenWaveFile,        cmd::DeleteWaveFile,         cmd::CloseCurrentWaveFile,
    cmd::SavePreferences,     cmd::Exit,                   cmd::OpenClipFile,
    cmd::NameMarkedArea,      cmd::SaveClipFile,           cmd::InsertClipArea,
    cmd::ClearMarkedArea,     cmd::DeleteMarkedArea,       cmd::DeleteClipArea,
    cmd::DeleteClipFile,      cmd::CloseClipFile,          cmd::IncreaseClipAreaVolume,
    cmd::DecreaseClipAreaVolume, cmd::UndoMarkBegin,       cmd::MixWaveFile,
    cmd::MixClipArea,         cmd::EchoWaveFile,           cmd::EchoClipArea,
    cmd::ZoomMarkedLeft,      cmd::ZoomMarkedRight,        cmd::IncreaseWaveFileVolume,
    cmd::DecreaseWaveFileVolume, cmd::MidiControlPanel,
};

}  // namespace

void ClearMarkedAreaCommand()
{
    ProgramState& s = state();
    ClearMarkedAreaState();
    UpdateZoomMenuItems();

    const Hwnd view = s.windows.compressedView;
    if (!view) return;
    ViewState& v = s.view;
    v.cursorPaint = true;
    platform::invalidateRect(view, v.cursorRect, true);
    platform::updateWindow(view);
    v.cursorPaint = false;

    v.progressRect = {v.progressRect.right - 2, 0, v.progressRect.right, 30};
    v.progressPaint = true;
    platform::invalidateRect(view, v.progressRect, true);
    platform::updateWindow(view);
    v.progressPaint = false;
}

void MidiControlPanelCommand()
{
    ProgramState& s = state();
    const WindowHandles& w = s.windows;
    if (!UnsavedClipAreasMayGo()) return;
    if (!s.edits.unaltered && !SaveChangesPrompt(w.main)) return;
    sendCloseClipFileIfListed();

    CloseCurrentWaveFile();
    s.clips.playback.reset();
    s.view.drawPointer = 0;

    s.midi.fileName = kNoFileSelected;
    s.midi.status = "Stopped";
    s.midi.playing = false;
    s.midi.noFile = true;

    for (Hwnd view : {w.compressedView, w.expandedView, w.manipControls, w.attributes,
                      w.clipFileWindow}) {
        if (view) platform::showWindow(view, platform::Show::Hide);
    }
    if (w.midiPanel) platform::showWindow(w.midiPanel, platform::Show::Show);

    for (int id : kItemsGreyedByMidiPanel) platform::enableMenuItem(w.main, id, false);
}

void DeleteMidiFileCommand()
{
    ProgramState& s = state();
    FileChoice choice;
    if (!DeleteMidiFileDialog(choice)) {
        EnableWindows();
        if (s.windows.midiPanel) platform::enableWindow(s.windows.midiPanel, true);
        return;
    }
    if (!DriveCheck(choice.path)) {
        EnableWindows();
        return;
    }
    // The choice stays apart from the panel's file, which stays the one it shows and plays.
    const std::string caption = "Delete " + choice.path;
    // Still inside the file dialog's guard, lifted below.
    const platform::Answer answer = reportMessageInsideGuard(
        caption, "Warning:  All MIDI File Data Will Be Lost!!  Proceed Anyway?",
        platform::Icon::Error, Beep::Yes, platform::Buttons::YesNo);
    EnableWindows();
    if (answer == platform::Answer::Yes && platform::deleteFileOrReport(choice.path))
        ForgetMidiFileIfGone();
}

}  // namespace ardeko
