#include "core/byte_arithmetic.h"

#include <algorithm>

#include "core/program_state.h"

namespace ardeko {

std::uint32_t channelOffset(std::uint32_t position)
{
    return state().wave.channels * position;
}

std::uint8_t volumeScale(std::uint8_t v, int percent)
{
    // C++ division truncates toward zero, as the quotient must.
    const int q = (static_cast<int>(v) - 128) * percent / 100;
    return static_cast<std::uint8_t>(std::clamp(128 + q, 0, 255));
}

}  // namespace ardeko
