// Rev Clip: the selected ClipArea played backwards from memory; its file is never written.
#pragma once

namespace ardeko {

// The Rev Clip button: with a WaveFile open (Stop needs one), nothing playing and an
// entry of the ClipFile list selected, plays the selected ClipArea reversed. Otherwise
// does nothing.
void revClip();

// Reads the selected ClipArea, reverses its sample frames and starts the buffer playback.
// On entry the busy cursor is shown, the modal guard applied and the playing and buffer
// playback flags set. Returns 1 with the sound playing, or 0 after one message with all
// of that undone.
int ReverseClipArea();

}  // namespace ardeko
