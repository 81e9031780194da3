// The "sequencer" device: plays a standard MIDI file through FluidSynth, which renders
// into an SDL output of our own.
//
// Every call runs on the message-loop thread. As with the waveaudio device (audio.h), every
// play that started ends with exactly one MciNotify (id = device id, code = an
// MciNotifyCode) posted to the window named when it started: Successful once the file has
// played to its last event and the output has drained, Aborted when it is stopped or the
// device closed, Superseded when a new play replaces it, Failure when the synthesizer
// cannot play the file after all. Errors are AudioError codes with errorText texts.
//
// One sequencer can be open at a time. The file is read whole at open, so what plays is
// what was checked.
#pragma once

#include <optional>
#include <string>

#include "platform/sound/audio.h"
#include "platform/windows/types.h"

namespace ardeko::platform {

// Mapper: the General MIDI SoundFont is loaded, so the file plays with its instruments.
// NoSoundFont: it is missing or no General MIDI set; the file would play silently.
enum class SequencerPort { Mapper, NoSoundFont };

// Opens the MIDI file at midiPath: CannotOpenFile when it cannot be read, NotMidiFile
// when it fails playableMidiData (midi_file.h) or the synthesizer's player still refuses
// it, TooManyDevices while a sequencer is open. The synthesizer never sees a file that
// failed the check.
AudioOpenResult openSequencer(const std::string& midiPath);
// nullopt for a device that is not open.
std::optional<SequencerPort> sequencerPort(AudioId device);
// Milliseconds are the sequencer's only time format; this checks the device is open.
AudioError setSequencerTimeFormatMilliseconds(AudioId device);
// Plays the whole file from its start.
AudioError playSequencer(AudioId device, Hwnd notifyWindow);
// Returns once the output has stopped; a pending play notifies Aborted. Harmless when idle.
AudioError stopSequencer(AudioId device);
// A pending play is stopped first and notifies Aborted.
AudioError closeSequencer(AudioId device);

}  // namespace ardeko::platform
