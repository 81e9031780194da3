/*
 * Maps between the Expanded View's columns, channel positions and units of the Wave Buffer, and
 * reduces a sample to the byte drawn for it. Both column maps work from the same draw start and
 * step, computed from the document on each call, so nothing here has to be refreshed.
 */
#include "storage/wave_columns.h"

#include <algorithm>
#include <limits>

#include "storage/wave_document.h"

namespace ardeko {

namespace {

constexpr std::int64_t kExpandedClientWidth = 632;
constexpr std::uint32_t kUnitsPerStride = 6330;  // ten times the view's 633 columns

}  // namespace

int drawnByte(std::uint32_t unit)
{
    const CurrentWave& w = document().wave();
    if (w.bitsPerSample != 16) return w.buffer[unit];
    const std::size_t at = std::size_t{unit} * 2;
    const auto sample = static_cast<std::int16_t>(w.buffer[at] | (w.buffer[at + 1] << 8));
    // The sample 0x1234 gives 18 + 128 = 146 and -1 gives 127; the result stays within 0..255.
    return (sample >> 8) + 128;
}

// 63300 units give a step of 11. The + 1 keeps the step above zero, as PositionToColumn divides by
// it.
std::uint32_t expandedUnitsPerColumn() { return document().wave().dataUnits() / kUnitsPerStride + 1u; }

std::int64_t expandedLastDrawOffset()
{
    return std::int64_t{document().wave().dataUnits()} - (kExpandedClientWidth + 1) - 1;
}

std::uint32_t expandedDrawStart()
{
    // Held at 0 before the cast, as a negative offset would turn into a huge unsigned limit.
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
    // With a step of 11, offset 25 gives column 3 (unit 33) and offset -25 gives column -2 (unit
    // -22).
    const std::int64_t perColumn = expandedUnitsPerColumn();
    // Rounded up: the first column whose unit is not before the position's first unit.
    const std::int64_t column = offset >= 0 ? (offset + perColumn - 1) / perColumn
                                            : -(-offset / perColumn);
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(
        column, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace ardeko
