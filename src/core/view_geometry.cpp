#include "core/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/change_notice.h"
#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

constexpr std::int64_t kShortFileScrollMax = 32767;
constexpr std::int16_t kRightEdgeColumn = 633;
constexpr std::uint32_t kLastCompressedColumn = 602;
constexpr std::int64_t kExpandedClientWidth = 632;
constexpr std::uint32_t kUnitsPerStride = 6330;  // ten times the view's 633 columns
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

// A whole-seconds count split into minutes and seconds. It is not cut to 16 bits: a file
// of more than 18 hours passes 65535 seconds.
TimeParts splitSeconds(std::uint64_t seconds, std::uint32_t fraction)
{
    return {static_cast<std::uint32_t>(seconds / 60u), static_cast<std::uint32_t>(seconds % 60u),
            fraction};
}

}  // namespace

void RecomputeViewGeometry()
{
    ProgramState& s = state();
    const std::uint32_t d = document().wave().dataUnits();
    const std::uint32_t r = document().wave().samplingRate;
    const std::uint32_t ch = document().wave().channels;
    const std::uint32_t l = document().wave().lengthInSamples;
    // A reload can leave less than a tenth of a second; the geometry stays as reset.
    if (l == 0) {
        announce(Change::Rescaled);
        return;
    }

    ViewGeometry& g = s.geometry;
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
    announce(Change::Rescaled);
}

void setExpandedScrollRange(std::int64_t maximum)
{
    ProgramState& s = state();
    s.view.scrollRangeMax = maximum;
    if (const Hwnd bar = s.windows.expandedScrollBar)
        platform::setScrollRange(bar, 0, static_cast<int>(maximum / scrollBarScale(maximum)));
}

void showExpandedScrollPosition()
{
    const ViewState& v = state().view;
    if (const Hwnd bar = state().windows.expandedScrollBar)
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

std::uint32_t expandedUnitsPerColumn() { return document().wave().dataUnits() / kUnitsPerStride + 1u; }

std::int64_t expandedLastDrawOffset()
{
    return std::int64_t{document().wave().dataUnits()} - (kExpandedClientWidth + 1) - 1;
}

std::uint32_t expandedDrawStart()
{
    const auto lastDraw = static_cast<std::uint32_t>(std::max<std::int64_t>(expandedLastDrawOffset(), 0));
    return std::min(document().wave().expandedStartOffset, lastDraw);
}

std::uint32_t ExpandedOrigin() { return expandedDrawStart() / document().wave().channels; }

std::uint32_t ColumnToPosition(std::int16_t column)
{
    const std::int64_t unit =
        std::int64_t{expandedDrawStart()} + std::int64_t{column} * expandedUnitsPerColumn();
    return static_cast<std::uint32_t>(std::max<std::int64_t>(unit, 0) / document().wave().channels);
}

std::int16_t PositionToColumn(std::uint32_t position)
{
    const std::int64_t offset =
        std::int64_t{position} * document().wave().channels - std::int64_t{expandedDrawStart()};
    const std::int64_t perColumn = expandedUnitsPerColumn();
    // Rounded up: the first column whose unit is not before the position's first unit.
    const std::int64_t column = offset >= 0 ? (offset + perColumn - 1) / perColumn
                                            : -(-offset / perColumn);
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(
        column, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

MarkColumns markColumns(std::uint32_t position)
{
    const std::int16_t line = PositionToColumn(position);
    return {line, std::clamp<std::int16_t>(line, 0, kRightEdgeColumn)};
}

TimeParts SplitTenths(std::uint32_t tenths) { return splitSeconds(tenths / 10u, tenths % 10u); }

TimeParts SplitHundredths(std::uint64_t hundredths)
{
    return splitSeconds(hundredths / 100u, static_cast<std::uint32_t>(hundredths % 100u));
}

std::string clockText(const TimeParts& parts, int fractionDigits)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02u%s%02u%s%0*u", parts.minutes, kMinutesSeparator,
                  parts.seconds, kFractionSeparator, fractionDigits, parts.fraction);
    return text;
}

std::string FormatTenths(std::uint32_t tenths) { return " " + clockText(SplitTenths(tenths), 1); }

std::string FormatHundredths(std::uint64_t hundredths)
{
    return " " + clockText(SplitHundredths(hundredths), 2);
}

int drawnByte(std::uint32_t unit)
{
    const CurrentWave& w = document().wave();
    if (w.bitsPerSample != 16) return w.buffer[unit];
    const std::size_t at = std::size_t{unit} * 2;
    const auto sample = static_cast<std::int16_t>(w.buffer[at] | (w.buffer[at + 1] << 8));
    return (sample >> 8) + 128;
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
