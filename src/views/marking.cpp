#include "views/marking.h"

#include <algorithm>

#include "storage/byte_arithmetic.h"
#include "core/change_notice.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "storage/wave_columns.h"
#include "platform/windows/window.h"
#include "views/view_geometry.h"
#include "views/view_state.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::Icon;

constexpr std::int16_t kRightEdge = 633;  // the clamped column of a mark right of the view
constexpr int kLineBottom = 124;
constexpr int kCompressedBandBottom = 30;
constexpr int kReach = 7;  // a press this close to a mark line (exclusive) grabs it

Rect lineRect(int x) { return {x, 0, x + 1, kLineBottom}; }

bool openAndIdle()
{
    const ProgramState& s = state();
    return document().wave().isOpen() && !s.activity.playing;
}

void repaintNow(Hwnd window, const Rect& rect)
{
    if (!window) return;
    platform::invalidateRect(window, rect, true);
    platform::updateWindow(window);
}

// The indicated line drawn over what the view shows, without redrawing the waveform.
void paintIndicatedLine(const Rect& rect)
{
    viewState().lineOnlyPaint = true;
    repaintNow(state().windows.expandedView, rect);
}

// The black band between the mark columns. A mark at an edge of the view lies off
// screen: the band then starts or ends at that edge, and is empty when both marks lie
// beyond the same edge.
Rect bandBetween(std::int16_t begin, std::int16_t end)
{
    const int right = end == kRightEdge ? kRightEdge : end + 1;
    if (begin == 0) return {0, 0, end == 0 ? 0 : right, kLineBottom};
    if (begin == kRightEdge) return {kRightEdge, 0, kRightEdge, kLineBottom};
    return {begin - 1, 0, right, kLineBottom};
}

// A mark's line stands where its sample is drawn; its column is clamped to the view.
void placeMark(std::uint32_t position, std::int16_t& lineX, std::int16_t& column)
{
    const MarkColumns columns = markColumns(position);
    lineX = columns.line;
    column = columns.clamped;
}

void placeBeginMark(std::uint32_t position)
{
    ViewState& v = viewState();
    document().setBeginMark(position);
    placeMark(position, v.beginLineX, v.beginColumn);
    v.compressedBeginColumn = CompressedColumn(position);
}

// The end mark never lies beyond the end of the file.
void placeEndMark(std::uint32_t position)
{
    ViewState& v = viewState();
    document().setEndMark(std::min(position, document().wave().lengthInSamples));
    placeMark(document().marks().endMark, v.endLineX, v.endColumn);
    v.compressedEndColumn = CompressedColumn(document().marks().endMark);
}

// Both marks are placed: size the Marked Area and show its bands in both views.
void showMarkedArea()
{
    ProgramState& s = state();
    ViewState& v = viewState();
    const Marks& m = document().marks();
    v.expandedBand = bandBetween(v.beginColumn, v.endColumn);
    document().setMarkedAreaSize(channelOffset(m.endMark - m.beginMark));
    v.compressedBand = {v.compressedBeginColumn, 0, v.compressedEndColumn, kCompressedBandBottom};
    repaintNow(s.windows.expandedView, v.expandedBand);
    repaintNow(s.windows.compressedView, v.compressedBand);
}

// The old bands are redrawn with the next repaint of each view.
void invalidateBands()
{
    const ProgramState& s = state();
    if (const Hwnd expanded = s.windows.expandedView)
        platform::invalidateRect(expanded, viewState().expandedBand, true);
    if (const Hwnd compressed = s.windows.compressedView)
        platform::invalidateRect(compressed, viewState().compressedBand, true);
}

void reportRefusal(const char* caption, const char* text)
{
    ReportMessage(caption, text, Icon::Information, Beep::Yes);
}

void indicatePosition(std::int16_t x)
{
    ProgramState& s = state();
    // The line before a begin mark exists, or the second one after it.
    Rect& line = viewState().indicatedLine[document().marks().beginMarked ? 1 : 0];
    repaintNow(s.windows.expandedView, line);  // erases the old line
    line = lineRect(x);
    document().indicateAt(x);
    paintIndicatedLine(line);
}

// Only a mark whose line is on screen can be grabbed; the end mark wins where both are
// within reach.
bool grabMark(std::int16_t x)
{
    ViewState& v = viewState();
    const auto onScreen = [](std::int16_t column) { return 0 < column && column < kRightEdge; };
    const auto withinReach = [x](std::int16_t column) {
        return column - kReach < x && x < column + kReach;
    };
    v.beginGrabbable = onScreen(v.beginColumn);
    v.endGrabbable = onScreen(v.endColumn);
    v.dragging = v.draggingBegin = false;
    if (v.beginGrabbable && withinReach(v.beginColumn)) v.dragging = v.draggingBegin = true;
    if (v.endGrabbable && withinReach(v.endColumn)) {
        v.dragging = true;
        v.draggingBegin = false;
    }
    return v.dragging;
}

}  // namespace

void markBeginClip()
{
    const Marks& m = document().marks();
    if (!openAndIdle() || m.beginMarked || !m.positionIndicated) return;
    const std::uint32_t candidate = ColumnToPosition(m.indicatedColumn);
    if (candidate >= document().wave().lengthInSamples) {
        reportRefusal("Marked Sample Beyond File End",
                      "You cannot mark a ClipArea beyond the end of the file.  Please reposition "
                      "the cursor.");
        return;
    }
    // The indicated line stays on screen as the begin line.
    paintIndicatedLine(viewState().indicatedLine[0]);
    placeBeginMark(candidate);
    document().beginMarkSet();
}

void markEndClip()
{
    const Marks& m = document().marks();
    ViewState& v = viewState();
    if (!openAndIdle() || m.markedArea || !m.beginMarked || !m.positionIndicated) return;
    const std::uint32_t candidate = ColumnToPosition(m.indicatedColumn);
    if (candidate <= m.beginMark) {
        reportRefusal("Current Sample Less Than First",
                      "This sample position is less than the value of the beginning sample "
                      "position you marked.  Please move to a greater sample position and try "
                      "again.");
        // The flags stay: another click and Mrk E Clip may follow.
        v.endColumn = m.indicatedColumn;
        v.endLineX = 0;
        document().setEndMark(0);
        return;
    }
    placeEndMark(candidate);
    document().completeMarkedArea();
    announce(Change::MarksChanged);
    v.lineOnlyPaint = false;
    showMarkedArea();
}

bool pressInExpandedView(std::int16_t x)
{
    const Marks& m = document().marks();
    if (m.beginMarked && m.markedArea) return grabMark(x);
    indicatePosition(x);
    return false;
}

void dropDraggedMark(std::int16_t x)
{
    ViewState& v = viewState();
    const Marks& m = document().marks();
    const bool movesBegin = v.draggingBegin;
    v.dragging = v.draggingBegin = false;
    // A mark dropped on its own line stays on its sample: after a step the column under the
    // line can draw a sample a little after it.
    const std::int16_t lineX = movesBegin ? v.beginLineX : v.endLineX;
    const std::uint32_t candidate =
        x != lineX ? ColumnToPosition(x) : movesBegin ? m.beginMark : m.endMark;
    if (movesBegin) {
        if (candidate >= m.endMark) {
            reportRefusal("Beginning Mark Can't Exceed End",
                          "You may not adjust the beginning mark past the ending mark position.");
            return;
        }
        invalidateBands();
        placeBeginMark(candidate);
    } else {
        if (candidate <= m.beginMark) {
            reportRefusal("Ending Mark Must Follow Beginning",
                          "You may not adjust the ending mark in front of the beginning mark "
                          "position.");
            return;
        }
        invalidateBands();
        placeEndMark(candidate);
    }
    showMarkedArea();
}

void moveMarksTo(std::optional<std::uint32_t> begin, std::optional<std::uint32_t> end)
{
    if (!begin && !end) return;
    invalidateBands();
    if (begin) placeBeginMark(*begin);
    if (end) placeEndMark(*end);
    showMarkedArea();
}

void eraseIndicatedLine()
{
    const ProgramState& s = state();
    repaintNow(s.windows.expandedView, viewState().indicatedLine[document().marks().beginMarked ? 1 : 0]);
}

void eraseMarkedAreaBands()
{
    ProgramState& s = state();
    ViewState& v = viewState();
    repaintNow(s.windows.compressedView, v.compressedBand);
    repaintNow(s.windows.expandedView, v.expandedBand);
    constexpr Rect kEmptyExpanded{0, 0, 0, kLineBottom};
    v.compressedBand = {0, 0, 0, kCompressedBandBottom};
    v.expandedBand = kEmptyExpanded;
    v.indicatedLine[0] = kEmptyExpanded;
    v.indicatedLine[1] = kEmptyExpanded;
}

void followViewStep()
{
    ViewState& v = viewState();
    if (!document().marks().beginMarked) return;
    // The mark's line moves to where its sample is drawn now; it may leave the screen.
    placeMark(document().marks().beginMark, v.beginLineX, v.beginColumn);
    if (document().marks().markedArea) {
        placeMark(document().marks().endMark, v.endLineX, v.endColumn);
        v.expandedBand = bandBetween(v.beginColumn, v.endColumn);
    } else {
        v.indicatedLine[0] = lineRect(v.beginLineX);
    }
}

}  // namespace ardeko
