// Mixing: another WaveFile or the selected ClipArea averaged into the current WaveFile
// from the indicated position on, as a new Edit Level. The current WaveFile keeps its
// length; sound that would run past its end is dropped.
#pragma once

namespace ardeko {

// Edit menu, Mix WaveFile: the file chosen in the Mix WaveFile dialog.
void mixWaveFileCommand();
// Clips menu, Mix ClipArea With WaveFile: the selected ClipArea.
void mixClipAreaCommand();

}  // namespace ardeko
