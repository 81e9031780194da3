// The colours the waveform views paint, as the tests expect to read them back.
#pragma once

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/windows/types.h"
#include "platform/windows/window.h"

namespace ardeko::test {

inline constexpr platform::Rgb kBackground{255, 255, 191};  // the views' class brush
inline constexpr platform::Rgb kYellow{255, 255, 0};        // ruler bands
inline constexpr platform::Rgb kRed{255, 0, 0};             // waveform
inline constexpr platform::Rgb kPurple{128, 0, 128};        // progress bar
inline constexpr platform::Rgb kBlack = platform::kBlack;

// A waveform column: its red line reaches halfHeight rows above and below the centre line
// and no further (0: only the centre line's own pixel).
inline void expectWaveColumn(platform::Hwnd view, int centre, int column, int halfHeight)
{
    SCOPED_TRACE(column);
    EXPECT_EQ(platform::surfacePixel(view, column, centre), kRed);
    EXPECT_EQ(platform::surfacePixel(view, column, centre - halfHeight), kRed);
    EXPECT_EQ(platform::surfacePixel(view, column, centre + halfHeight), kRed);
    EXPECT_EQ(platform::surfacePixel(view, column, centre - halfHeight - 1), kBackground);
    EXPECT_EQ(platform::surfacePixel(view, column, centre + halfHeight + 1), kBackground);
}

}  // namespace ardeko::test
