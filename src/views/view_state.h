// The Compressed and Expanded Views' paint modes, rectangles and columns: theirs alone,
// written only in views/ and reset with the Program State.
#pragma once

#include <cstdint>

#include "platform/windows/types.h"

namespace ardeko {

using platform::Rect;

// The parts of the views that show waveform (the Compressed View's strip above its time
// scale, the Expanded View above its scroll bar), and the position cursor at the start.
inline constexpr Rect kCompressedWaveArea{0, 0, 633, 50};
inline constexpr Rect kExpandedDrawingArea{0, 0, 633, 140};
inline constexpr Rect kCursorAtStart{29, 0, 31, 30};

// Paint modes, rectangles and columns of the Compressed and Expanded Views.
struct ViewState {
    // Compressed View
    bool progressPaint = false;
    bool cursorPaint = false;
    Rect cursorRect = kCursorAtStart;
    std::int16_t progressOrigin = 31;
    std::int16_t progressBase = 32;
    std::int16_t progressTicks = 0;
    Rect progressRect{};
    std::int16_t compressedBeginColumn = 0;
    std::int16_t compressedEndColumn = 0;
    Rect compressedBand{0, 0, 0, 30};

    // Expanded View
    bool lineOnlyPaint = false;
    // P, in hundredths of a second of 8-bit data; the scroll range is 0..scrollRangeMax,
    // 0..0 with no WaveFile. The scroll bar shows both scaled (setExpandedScrollRange).
    std::int64_t scrollPosition = 0;
    std::int64_t scrollRangeMax = 0;
    std::int16_t beginColumn = 0, endColumn = 0;
    std::int16_t beginLineX = 0, endLineX = 0;
    Rect expandedBand{0, 0, 0, 124};
    Rect indicatedLine[2] = {{0, 0, 0, 124}, {0, 0, 0, 124}};
    bool dragging = false, draggingBegin = false;
    bool beginGrabbable = false, endGrabbable = false;
    // Units into the buffer: the last at which the walk may start a column, and where the
    // last paint stopped. 64 bits, as a file of 8-bit data may hold more than 2^31 units.
    std::int64_t lastDrawOffset = 0;
    std::uint64_t drawPointer = 0;
};

ViewState& viewState();

}  // namespace ardeko
