#include "views/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/owned_state.h"
#include "core/program_state.h"
#include "storage/wave_columns.h"
#include "platform/windows/controls.h"
#include "views/expanded_view.h"
#include "views/view_state.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

constexpr std::int64_t kShortFileScrollMax = 32767;
constexpr std::int16_t kRightEdgeColumn = 633;
constexpr std::uint32_t kLastCompressedColumn = 602;
constexpr int kMajorTickSpacing = 79;

std::uint32_t truncToUnsigned(double value) { return static_cast<std::uint32_t>(std::trunc(value)); }

// A file shorter than 11 scroll units gets the range of 16 bits; every other maximum is
// M itself, however long the file (at most 2^32 x 100 units, far inside 64 bits).
std::int64_t scrollMaximum(std::uint64_t m)
{
    return m < 11 ? kShortFileScrollMax : static_cast<std::int64_t>(m);
}

// The factor by which the scroll bar shows a range that passes its int.
std::int64_t scrollBarScale(std::int64_t maximum)
{
    return maximum / std::numeric_limits<int>::max() + 1;
}

}  // namespace

ViewGeometry& viewGeometry() { return ownedState<ViewGeometry>(); }

void RecomputeViewGeometry()
{
    const std::uint32_t d = document().wave().dataUnits();
    const std::uint32_t r = document().wave().samplingRate;
    const std::uint32_t ch = document().wave().channels;
    const std::uint32_t l = document().wave().lengthInSamples;
    // A reload can leave less than a tenth of a second; the geometry stays as reset.
    if (l == 0) return;

    ViewGeometry& g = viewGeometry();
    const double progressRate = r * 1.0 * (ch * 1.0) / 10.0 / 0.9;
    const std::uint32_t c = CompressedSamplesPerColumn();
    g.compressedBytesPerColumn = c * ch;
    g.progressPixelsPerTick = progressRate / (g.compressedBytesPerColumn * 1.0);

    g.expandedSpan = (d / 6330u + 1u) * 632u / ch;
    g.scrollStepSize = truncToUnsigned(d * 1.0 * (r * 1.0 * 11.0 / 100.0) / (l * 1.0));
    // V x 79 passes 31 bits from about 270 M units on; the quotient always fits.
    g.tickSpan = static_cast<std::int32_t>(std::int64_t{g.expandedSpan} * 79 / 633);

    // D x 100 passes 32 bits from about 43 M units on.
    const std::uint64_t m = std::uint64_t{d} * 100u / r / ch;
    document().setExpandedScrollMax(scrollMaximum(m));
}

void setExpandedScrollRange(std::int64_t maximum)
{
    viewState().scrollRangeMax = maximum;
    if (const Hwnd bar = expandedViewWindows().expandedScrollBar)
        platform::setScrollRange(bar, 0, static_cast<int>(maximum / scrollBarScale(maximum)));
}

void showExpandedScrollPosition()
{
    const ViewState& v = viewState();
    if (const Hwnd bar = expandedViewWindows().expandedScrollBar)
        platform::setScrollPos(bar, static_cast<int>(v.scrollPosition / scrollBarScale(v.scrollRangeMax)));
}

std::uint32_t CompressedSamplesPerColumn() { return document().wave().lengthInSamples / 573u + 1u; }

std::int16_t CompressedColumn(std::uint32_t position)
{
    const std::uint64_t column = position / CompressedSamplesPerColumn() + std::uint64_t{30};
    return static_cast<std::int16_t>(std::min<std::uint64_t>(column, kLastCompressedColumn));
}

std::int16_t CursorColumn(std::uint32_t position)
{
    return static_cast<std::int16_t>(position / CompressedSamplesPerColumn() + 29u);
}

MarkColumns markColumns(std::uint32_t position)
{
    const std::int16_t line = PositionToColumn(position);
    return {line, std::clamp<std::int16_t>(line, 0, kRightEdgeColumn)};
}

std::uint32_t compressedRulerTenths(int label)
{
    static constexpr double kDivisors[] = {6.0, 3.0, 2.0, 1.5, 1.2, 1.0};
    // The whole value: its low 16 bits would wrap from 54.6 minutes on.
    return truncToUnsigned(document().wave().totalTenths / kDivisors[label - 1]);
}

std::uint64_t expandedRulerHundredths(int tick)
{
    const std::uint64_t position = ColumnToPosition(static_cast<std::int16_t>(kMajorTickSpacing * tick));
    // In whole numbers from the rate: a double truncates 2.99999 to 2, and L / T10 is not
    // the rate when it is not a multiple of 10.
    return position * 100u / document().wave().samplingRate;
}

}  // namespace ardeko
