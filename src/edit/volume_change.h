// The volume change itself: every unit's distance from the zero line scaled by the
// Adjust Volume window's factor.
#pragma once

namespace ardeko {

// The current WaveFile, as a new Edit Level; a fourth level is refused and nothing changes.
void changeWaveFileVolume();
// The selected ClipArea's file, written back in place. The warning has been answered Yes.
void ScaleClipArea();

}  // namespace ardeko
