#include "storage/byte_arithmetic.h"

#include "core/program_state.h"

namespace ardeko {

std::uint32_t channelOffset(std::uint32_t position)
{
    return state().wave.channels * position;
}

}  // namespace ardeko
