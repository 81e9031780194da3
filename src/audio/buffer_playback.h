// Playback of a sound that exists only in memory (Rev Clip): the block is handed to the
// waveform output, which plays it and posts WaveOutDone to the main window.
//
// The caller's order: busy cursor on, modal guard on, the playing and buffer playback
// flags set; OpenBufferOutput; fill the block; StartBufferPlayback. From then on only the
// completion ends the playback, after the end of the sound or after ResetBufferPlayback.
// One buffer playback exists at a time.
#pragma once

#include "core/wave_buffer.h"
#include "platform/sound/audio.h"
#include "platform/files/system.h"

namespace ardeko {

// A sound played from memory (Rev Clip): its bytes stay here, unmoved, until the output
// reports that it is done.
struct BufferOutput {
    std::uint16_t handle = 0;  // the waveform output playing block; 0 for none
    platform::PcmFormat format;
    WaveBuffer block;
};

BufferOutput& bufferOutput();

// "Unknown Error": the sound could not be started (the one user is Rev Clip, so it says so).
void reportBufferPlaybackFailure();

// Takes the format for the next playback. 0 when the output can play it.
int OpenBufferOutput(const platform::PcmFormat& format);

// Plays the block (kept in bufferOutput() until the completion) in the format given
// to OpenBufferOutput. Returns 1 when the sound is playing; the busy cursor is then off and
// only the Manipulation Controls take input, for Stop. A start that fails is reported,
// and the block is freed.
int StartBufferPlayback(WaveBuffer block);

// The main window's handler of WaveOutDone: clears the playing and buffer playback
// flags, closes the output, frees the block and lifts the modal guard; then says so when
// the output was lost.
void FinishBufferPlayback(platform::AudioId output, bool lost);

// The program is ending: a buffer playback still open is closed at once, its output before
// its block, and its completion is not waited for.
void closeBufferPlayback();

// Stops the sound now; its completion follows as for the end of the sound. Does nothing
// when no buffer playback is open.
void ResetBufferPlayback();

}  // namespace ardeko
