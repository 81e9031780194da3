// The two edits that change the length of the current WaveFile, each as a new Edit Level
// whose file then becomes the current WaveFile. Both cut on whole sample frames.
#pragma once

#include <cstdint>

namespace ardeko {

// Clips menu, Insert ClipArea: the selected ClipArea spliced in at the indicated position,
// after the memory check. The command handler has checked the guards and the position.
void insertClipAreaCommand();
// Edit menu, Delete Marked Area: the frames from the begin mark up to the end mark removed
// by the waveaudio device.
void deleteMarkedAreaCommand();

// Where the insertion goes, in bytes of the Wave Buffer: the start of the position's
// sample frame, at most the end of the data.
std::uint32_t insertionByteOffset(std::uint32_t position);

}  // namespace ardeko
