// Echo: one repeat 0.11 seconds later at half the level, computed in place from the front
// so that every echo is echoed again. The data keeps its length.
#pragma once

#include <cstdint>

namespace ardeko {

// rate x 11 x channels / 100 in 32-bit integers: the delay in units, rounded down to
// whole frames, so that an echo lands in the channel it came from.
std::uint32_t echoDelay(std::uint32_t samplesPerSecond, std::uint32_t channels);

// Edit menu: the current WaveFile, as a new Edit Level.
void echoCurrentWaveFileCommand();
// Clips menu: the selected ClipArea's file, for good, after a warning.
void echoClipAreaCommand();

}  // namespace ardeko
