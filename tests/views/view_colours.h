// The colours the waveform views paint, as the tests expect to read them back.
#pragma once

#include "platform/types.h"

namespace ardeko::test {

inline constexpr platform::Rgb kBackground{255, 255, 191};  // the views' class brush
inline constexpr platform::Rgb kYellow{255, 255, 0};        // ruler bands
inline constexpr platform::Rgb kRed{255, 0, 0};             // waveform
inline constexpr platform::Rgb kPurple{128, 0, 128};        // progress bar
inline constexpr platform::Rgb kBlack = platform::kBlack;

}  // namespace ardeko::test
