// The numbers every waveform view rests on: positions per column, the scroll step, where
// a mark falls on screen, and the minutes:seconds read-outs of the rulers and Loop Play.
//
// Positions are units of one channel (see core/program_state.h); columns are client x
// coordinates, signed 16-bit. The derived fields live in state().geometry and are written
// only by RecomputeViewGeometry.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windows/types.h"

namespace ardeko {

// The colour every waveform is drawn in.
inline constexpr platform::Rgb kWaveformRed{255, 0, 0};

// The separators of every minutes:seconds.fraction read-out.
inline constexpr const char* kMinutesSeparator = ":";
inline constexpr const char* kFractionSeparator = ".";

// A time split for display. Minutes are not reduced modulo 60: an hour reads 60 minutes.
struct TimeParts {
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 0;   // 0..59
    std::uint32_t fraction = 0;  // the tenths digit or the hundredths
    friend bool operator==(const TimeParts&, const TimeParts&) = default;
};

// Recomputes state().geometry and the Expanded View scroll maximum after a load and
// announces it (Change::Rescaled): the views then show the file from its start. With
// L = 0 the geometry stays as it was.
void RecomputeViewGeometry();

// The Expanded View's scroll range becomes 0..maximum (state().view.scrollRangeMax), and
// the scroll bar shows the range and P, state().view.scrollPosition. The bar's own range is
// an int: where the maximum passes it, the bar shows both divided by one factor, while the
// view steps and draws from P at full precision.
void setExpandedScrollRange(std::int64_t maximum);
void showExpandedScrollPosition();

// C: positions per Compressed View column, L / 573 + 1.
std::uint32_t CompressedSamplesPerColumn();
// The Compressed View column of a mark, never beyond 602.
std::int16_t CompressedColumn(std::uint32_t position);
// The left one of the two columns of the Compressed View position cursor.
std::int16_t CursorColumn(std::uint32_t position);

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

// Where a mark's line is drawn (PositionToColumn; may lie off screen) and its column
// clamped into 0..633, which the hit tests and the bands use.
struct MarkColumns {
    std::int16_t line = 0;
    std::int16_t clamped = 0;
    friend bool operator==(const MarkColumns&, const MarkColumns&) = default;
};
MarkColumns markColumns(std::uint32_t position);

TimeParts SplitTenths(std::uint32_t tenths);
TimeParts SplitHundredths(std::uint64_t hundredths);
// " mm:ss.t" and " mm:ss.hh", each behind one blank.
std::string FormatTenths(std::uint32_t tenths);
std::string FormatHundredths(std::uint64_t hundredths);
// "mm:ss.f" with fractionDigits (1 or 2) digits and no leading blank, for the read-outs
// that put their own text in front.
std::string clockText(const TimeParts& parts, int fractionDigits);

// The byte a view draws for a unit of the current Wave Buffer: an 8-bit byte as it is,
// a 16-bit sample as its high byte on the 8-bit scale, (s >> 8) + 128.
int drawnByte(std::uint32_t unit);

// The Compressed View ruler: the time in tenths under label 1..6 (1/6 .. 6/6 of the file).
std::uint32_t compressedRulerTenths(int label);
// The Expanded View ruler: the time in hundredths of the sample drawn under major tick
// 1..7 (column 79 x tick). 64 bits: at a low rate the hundredths of a long file pass 32.
std::uint64_t expandedRulerHundredths(int tick);

}  // namespace ardeko
