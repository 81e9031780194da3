// The menu commands that belong to the shell itself.
#pragma once

namespace ardeko {

// Removes both marks and redraws the position cursor and the end of the progress bar.
void clearMarkedAreaCommand();
// Closes the WaveFile and swaps the five view windows for the MIDI Control Panel.
void midiControlPanelCommand();
// Asks for a MIDI file and deletes it after a warning.
void deleteMidiFileCommand();

}  // namespace ardeko
