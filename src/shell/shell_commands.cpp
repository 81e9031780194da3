/*
 * Carries out three menu commands of the shell by passing the work to the document, the MIDI state
 * and the window modes. The two longer ones are chains of questions and checks, each able to end
 * the command before the WaveFile is closed or a file is deleted.
 */
#include "shell/shell_commands.h"

#include <cstdio>

#include "audio/midi_panel.h"
#include "core/file_dialogs.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/unsaved_clip_areas.h"
#include "commands/window_modes.h"
#include "platform/windows/controls.h"
#include "platform/windows/prompter.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "storage/edit_levels.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_document.h"

namespace ardeko {

void clearMarkedAreaCommand() { document().clearMarkedArea(AfterClear::CursorAndBarEnd); }

void midiControlPanelCommand()
{
    // Both questions come before the first close, so refusing either one leaves the WaveFile open
    // and the MIDI state as it was.
    ProgramState& s = state();
    if (!unsavedClipAreasMayGo()) return;
    if (!document().edits().unaltered && !saveChangesPrompt()) return;
    closeWithClipFileList();
    s.clips.playback.reset();

    // Reset before the panel is shown below, so that it does not appear with an earlier file's
    // name or status.
    MidiState& midi = midiState();
    midi.fileName = kNoMidiFileSelected;
    midi.status = "Stopped";
    midi.playing = false;
    midi.noFile = true;

    showViewWindows(platform::Show::Hide);
    if (const Hwnd panel = midiPanelWindows().midiPanel) platform::showWindow(panel, platform::Show::Show);

    greyMenuFor(MenuMode::MidiPanel);
}

void deleteMidiFileCommand()
{
    FileChoice choice;
    if (!deleteMidiFileDialog(choice)) {
        enableWindows();
        if (const Hwnd panel = midiPanelWindows().midiPanel) platform::enableWindow(panel, true);
        return;
    }
    // Checked ahead of the confirmation, so the user is not asked about a path that fails here.
    if (!driveCheck(choice.path)) {
        enableWindows();
        return;
    }
    // The choice stays apart from the panel's file, which stays the one it shows and plays.
    if (deletionConfirmed(choice.path, "MIDI File") && platform::deleteFileOrReport(choice.path))
        forgetMidiFileIfGone();
}

}  // namespace ardeko
