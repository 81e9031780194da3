// How the current Wave Buffer is drawn in columns: the byte a unit draws and its colour,
// and the Expanded View's walk with its maps between columns and positions. Arithmetic
// over the Wave Buffer alone, so that the Record window's strip and the edits that take a
// position from a column share it with the views.
//
// Positions are units of one channel (see core/program_state.h); columns are client x
// coordinates, signed 16-bit.
#pragma once

#include <cstdint>

#include "platform/windows/types.h"

namespace ardeko {

// The colour every waveform is drawn in.
inline constexpr platform::Rgb kWaveformRed{255, 0, 0};

// The byte a view draws for a unit of the current Wave Buffer: an 8-bit byte as it is,
// a 16-bit sample as its high byte on the 8-bit scale, (s >> 8) + 128.
int drawnByte(std::uint32_t unit);

// The Expanded View's walk: column k draws the unit expandedDrawStart() + k x
// expandedUnitsPerColumn() (units of all channels into the buffer). Every map below uses
// these two numbers, so a mark, a band, the indicated line and a ruler tick stand on the
// samples drawn under them whatever the rate, channels, bits and scroll position.
//
// D / 6330 + 1: one unit read, then D / 6330 skipped.
std::uint32_t expandedUnitsPerColumn();
// D - 634: the last unit offset at which the walk may start a column (it may be negative
// for a file shorter than the view; 64 bits, as D may pass 2^31).
std::int64_t expandedLastDrawOffset();
// The start offset P x R x Ch / 100, held back to the last draw offset near the data end.
std::uint32_t expandedDrawStart();

// The position drawn at the Expanded View's left edge: expandedDrawStart() / Ch. (It is
// no longer Z x N / Ch, which drifted away from the drawing.)
std::uint32_t ExpandedOrigin();
// The position drawn under an Expanded View column; a column left of the view gives the
// position that many columns before the origin (0 at the least).
std::uint32_t ColumnToPosition(std::int16_t column);
// The first Expanded View column that draws a unit of the position or a later one. Signed:
// a position left of the origin gives a negative column; the result saturates at the
// int16 range, so a position far right (or one wrapped below 0 in unsigned arithmetic, as
// the zoom visibility test makes) gives 32767.
std::int16_t PositionToColumn(std::uint32_t position);

}  // namespace ardeko
