// The MIDI Control Panel: in place of the WaveFile windows, it selects a MIDI file, plays
// it on the sequencer device, stops it and deletes it.
//
// The panel goes: no file -> file selected (Open) -> playing (Play; the main window is
// disabled) -> stopping (Stop) -> file selected again when the sequencer's one
// notification arrives, which also closes the device. Every failed Play leaves no file
// selected and no device open.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windows/window.h"

namespace ardeko {

inline constexpr const char* kNoMidiFileSelected = "No File Selected";

// The MIDI Control Panel's file and sequencer.
struct MidiState {
    std::uint16_t deviceId = 0;
    bool playing = false;
    bool noFile = true;
    std::string fileName = kNoMidiFileSelected;  // the title the panel shows
    std::string status = "Stopped";
    std::string filePath;
    std::string fileTitle;
};

// The panel and its buttons.
struct MidiPanelWindows {
    platform::Hwnd midiPanel = 0;
    platform::Hwnd midiOpenButton = 0, midiPlayButton = 0, midiDeleteButton = 0,
                   midiStopButton = 0, midiCloseButton = 0;
};

MidiState& midiState();
MidiPanelWindows& midiPanelWindows();

long MIDIPROCAPP(platform::Hwnd window, const platform::Message& message);

// Opens the selected file on the sequencer and plays it with its end notified to the
// panel; 1 when it plays, 0 after telling the user why not.
int StartMidi(platform::Hwnd panel);
// After a file was deleted elsewhere: a selected file that is no longer there is
// forgotten, so the panel never shows or plays a file that is gone.
void forgetMidiFileIfGone();
// Closes the sequencer, if one is open; the device ID becomes 0 even when the close fails.
void CloseMidiDevice();

}  // namespace ardeko
