/*
 * Scales by the current channel count: in stereo, position 500 becomes offset 1000.
 */
#include "storage/byte_arithmetic.h"

#include "storage/wave_document.h"

namespace ardeko {

std::uint32_t channelOffset(std::uint32_t position)
{
    return document().wave().channels * position;
}

}  // namespace ardeko
