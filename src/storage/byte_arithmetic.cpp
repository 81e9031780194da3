#include "storage/byte_arithmetic.h"

#include "core/program_state.h"
#include "storage/wave_document.h"

namespace ardeko {

std::uint32_t channelOffset(std::uint32_t position)
{
    return document().wave().channels * position;
}

}  // namespace ardeko
