// The numbers the two waveform views rest on: positions per Compressed View column, the
// scroll step, where a mark falls on screen, and the rulers' times. The walk of the
// Expanded View and its column maps are in storage/wave_columns.h, as the edits use them too.
//
// Positions are units of one channel (see core/program_state.h); columns are client x
// coordinates, signed 16-bit. The derived fields live in viewGeometry() and are written
// only by RecomputeViewGeometry.
#pragma once

#include <cstdint>

namespace ardeko {

// The derived numbers of the views, written only by RecomputeViewGeometry.
struct ViewGeometry {
    double progressPixelsPerTick = 0.0;
    std::uint32_t compressedBytesPerColumn = 0;
    std::uint32_t expandedSpan = 0;     // V
    std::uint32_t scrollStepSize = 0;   // Z
    std::int32_t tickSpan = 0;          // K
};

ViewGeometry& viewGeometry();

// Recomputes viewGeometry() and the Expanded View scroll maximum for the Wave Buffer now
// current, the first response to Change::Rescaled: the views then show the file from its
// start. With L = 0 the geometry stays as it was.
void RecomputeViewGeometry();

// The Expanded View's scroll range becomes 0..maximum (viewState().scrollRangeMax), and
// the scroll bar shows the range and P, viewState().scrollPosition. The bar's own range is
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

// Where a mark's line is drawn (PositionToColumn; may lie off screen) and its column
// clamped into 0..633, which the hit tests and the bands use.
struct MarkColumns {
    std::int16_t line = 0;
    std::int16_t clamped = 0;
    friend bool operator==(const MarkColumns&, const MarkColumns&) = default;
};
MarkColumns markColumns(std::uint32_t position);

// The Compressed View ruler: the time in tenths under label 1..6 (1/6 .. 6/6 of the file).
std::uint32_t compressedRulerTenths(int label);
// The Expanded View ruler: the time in hundredths of the sample drawn under major tick
// 1..7 (column 79 x tick). 64 bits: at a low rate the hundredths of a long file pass 32.
std::uint64_t expandedRulerHundredths(int tick);

}  // namespace ardeko
