#include "views/compressed_view.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/program_state.h"
#include "core/time_text.h"
#include "core/tool_window.h"
#include "storage/wave_columns.h"
#include "platform/windows/canvas.h"
#include "views/view_geometry.h"
#include "views/view_state.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::Canvas;
using platform::Rgb;

constexpr Rgb kProgressPurple{128, 0, 128};
constexpr Rgb kRulerYellow{255, 255, 0};

constexpr Rect kRulerBand{0, 30, 633, 48};
constexpr int kTickTop = 31;
constexpr int kTickBottom = 33;
constexpr int kLabelTop = 33;
constexpr int kLabelLeft[7] = {3, 100, 195, 290, 385, 480, 574};

constexpr int kBarBottom = 30;           // cursor, progress bar and band are 30 rows high
constexpr int kFirstCursorColumn = 29;
constexpr int kLastCursorColumn = 601;
constexpr int kLastColumn = 602;         // the progress bar never passes it
constexpr int kWalkMargin = 30;          // the waveform spans columns 30 .. width - 30
constexpr std::uint32_t kWalkStopUnits = 603;
constexpr Rect kProgressStrip{0, 0, 633, kBarBottom};
constexpr Rect kCursorAtEnd{kLastCursorColumn, 0, kLastCursorColumn + 2, kBarBottom};

// A full-mode repaint of part of the view, which erases cursor or bar there.
void repaintCompressed(const Rect& rect)
{
    const Hwnd view = state().windows.compressedView;
    if (!view) return;
    platform::invalidateRect(view, rect, true);
    platform::updateWindow(view);
}

// Where a step or Play Marked puts the cursor: on the play start's column (at the end, on
// the last one), or just left of the Marked Area's band.
Rect movedCursor(bool beforeMarkedArea)
{
    if (beforeMarkedArea) {
        const int begin = viewState().compressedBeginColumn;
        return {begin - 2, 0, begin, kBarBottom};
    }
    if (document().marks().playStart >= document().wave().lengthInSamples) return kCursorAtEnd;
    const int column = CursorColumn(document().marks().playStart);
    return {column, 0, column + 2, kBarBottom};
}

// Sets one paint mode, paints the rectangle at once in that mode and clears it again.
void paintInMode(Hwnd view, bool ViewState::*mode, const Rect& rect)
{
    ViewState& v = viewState();
    v.*mode = true;
    platform::invalidateRect(view, rect, true);
    platform::updateWindow(view);
    v.*mode = false;
}

void paintRuler(Canvas& canvas, bool fileOpen)
{
    canvas.setDefaultPen();
    canvas.setBrush(kRulerYellow);
    canvas.rectangle(kRulerBand);

    if (fileOpen) {
        canvas.setPen(platform::kBlack, 2);
        for (int i = 0; i <= 6; ++i) canvas.line(30 + 95 * i, kTickTop, 30 + 95 * i, kTickBottom);
        canvas.setPen(platform::kBlack, 1);
        canvas.line(11, kTickTop, 11, kTickBottom);
        for (int i = 0; i <= 30; ++i) canvas.line(30 + 19 * i, kTickTop, 30 + 19 * i, kTickBottom);
        canvas.line(619, kTickTop, 619, kTickBottom);
    }

    canvas.setOpaqueText(false);
    canvas.setFont(platform::Font::System);
    canvas.setTextColor(platform::kBlack);
    canvas.text(kLabelLeft[0], kLabelTop, FormatTenths(0));
    // A closed file keeps its length values; its times must not stay on the ruler.
    for (int label = 1; label <= 6; ++label)
        canvas.text(kLabelLeft[label], kLabelTop,
                    FormatTenths(fileOpen ? compressedRulerTenths(label) : 0));
}

// One byte per column, one every D / 573 + 1 units, so a paint costs the same for any size.
void paintWaveform(Canvas& canvas, const Rect& client)
{
    const CurrentWave& wave = document().wave();
    const int centre = (client.height() - 17) / 2;
    const int divisor = 256 / (client.height() - 24);
    canvas.setPen(kWaveformRed, 1);
    if (!wave.isOpen()) return;
    canvas.line(0, centre, client.width(), centre);

    const std::uint32_t units = wave.dataUnits();
    const std::uint32_t skip = units / 573;
    std::uint64_t unit = 0;
    for (int column = kWalkMargin; column <= client.width() - kWalkMargin; ++column) {
        if (unit >= units) break;  // a 16-bit buffer of one byte holds no unit
        const int amplitude = std::abs((drawnByte(static_cast<std::uint32_t>(unit)) - 128) / divisor);
        ++unit;
        if (amplitude != 0) canvas.line(column, centre - amplitude, column, centre + amplitude + 1);
        // Counted without wrapping: a file of fewer than 603 units stops after one column.
        if (unit + kWalkStopUnits >= units) break;
        unit += skip;
    }
}

void paintFull(Canvas& canvas, const Rect& client)
{
    paintRuler(canvas, document().wave().isOpen());
    if (document().marks().markedArea) {
        canvas.setDefaultPen();
        canvas.setBrush(platform::kBlack);
        canvas.rectangle(viewState().compressedBand);
    }
    paintWaveform(canvas, client);
}

long paint(Hwnd window, Canvas& canvas)
{
    ViewState& v = viewState();
    if (v.progressPaint) {
        canvas.setPen(kProgressPurple, 1);
        canvas.setBrush(kProgressPurple);
        canvas.rectangle(v.progressRect);
        v.progressPaint = false;
    } else if (v.cursorPaint) {
        // Two columns wide, so the black outline alone makes the bar.
        canvas.setPen(platform::kBlack, 1);
        canvas.rectangle(v.cursorRect);
        v.cursorPaint = false;
    } else {
        paintFull(canvas, platform::clientRect(window));
    }
    return 0;
}

// Moves the position cursor to the clicked column and Play's start with it.
void moveCursor(Hwnd window, int x)
{
    ProgramState& s = state();
    if (!document().wave().isOpen() || s.activity.playing) return;

    // The full-mode repaint of the old cursor's columns erases it.
    platform::invalidateRect(window, viewState().cursorRect, true);
    platform::updateWindow(window);

    const std::uint32_t length = document().wave().lengthInSamples;
    int column = x;
    if (x < kFirstCursorColumn) {
        column = kFirstCursorColumn;
        document().setPlayStart(0);
    } else if (x < kLastColumn) {
        // Near the right end of a short file the column's position passes the end.
        const std::uint64_t position =
            std::uint64_t(x - kFirstCursorColumn) * CompressedSamplesPerColumn();
        document().setPlayStart(position < length ? static_cast<std::uint32_t>(position) : length);
    } else {
        column = kLastCursorColumn;
        document().setPlayStart(length);
    }

    viewState().cursorRect = {column, 0, column + 2, kBarBottom};
    viewState().progressOrigin = static_cast<std::int16_t>(column + 2);
    viewState().progressBase = static_cast<std::int16_t>(column + 4);
    paintInMode(window, &ViewState::cursorPaint, viewState().cursorRect);
}

// One 100 ms tick of playback: the bar grows by the newly covered columns only.
void advanceProgress(Hwnd window)
{
    ProgramState& s = state();
    ViewState& v = viewState();
    ++v.progressTicks;
    const int left = v.progressTicks == 1 ? v.progressOrigin : v.progressRect.right;
    int right = static_cast<int>(std::trunc(v.progressTicks * 1.0 * viewGeometry().progressPixelsPerTick)) +
                v.progressBase;

    bool stop = false;
    if (document().marks().markedArea && s.activity.playingMarked && right >= v.compressedEndColumn) {
        right = v.compressedEndColumn;
        stop = true;
    } else if (right >= kLastColumn) {
        right = kLastColumn;
        stop = true;
    }
    v.progressRect = {left, 0, right, kBarBottom};
    paintInMode(window, &ViewState::progressPaint, v.progressRect);
    if (stop) platform::killTimer(window, s.activity.playTimerId);
}

}  // namespace

long WAVECOMPPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::Create:
    case MessageKind::Destroy:
        return 0;
    case MessageKind::Paint:
        return message.canvas ? paint(window, *message.canvas) : 0;
    case MessageKind::Timer:
        if (message.id == state().activity.playTimerId) advanceProgress(window);
        return 0;
    case MessageKind::LButtonDown:
        moveCursor(window, message.point.x);
        return 0;
    default:
        return toolWindowDefault(window, message);
    }
}

void resetCompressedPaintState()
{
    ViewState& v = viewState();
    v.progressPaint = false;
    v.cursorPaint = false;
    v.compressedBeginColumn = v.compressedEndColumn = 0;
    v.progressTicks = 0;
    v.progressOrigin = 31;
    v.progressBase = 32;
    v.progressRect = Rect{};
    v.cursorRect = Rect{};
    v.compressedBand = Rect{};
}

void showNewWaveform()
{
    ProgramState& s = state();
    viewState().cursorRect = kCursorAtStart;
    const Hwnd view = s.windows.compressedView;
    if (!view) return;
    repaintCompressedWaveform();
    paintInMode(view, &ViewState::cursorPaint, viewState().cursorRect);
}

void repaintPositionCursor()
{
    ProgramState& s = state();
    const Hwnd view = s.windows.compressedView;
    if (!document().wave().isOpen() || s.activity.playing || !view) return;
    viewState().progressPaint = false;
    viewState().cursorPaint = false;
    platform::updateWindow(view);
    paintInMode(view, &ViewState::cursorPaint, viewState().cursorRect);
}

void repaintAfterMarksCleared(AfterClear then)
{
    ProgramState& s = state();
    ViewState& v = viewState();
    const Hwnd view = s.windows.compressedView;
    if (!view) return;
    switch (then) {
    case AfterClear::Nothing:
        break;
    case AfterClear::CursorAndBarEnd:
        paintInMode(view, &ViewState::cursorPaint, v.cursorRect);
        v.progressRect = {v.progressRect.right - 2, 0, v.progressRect.right, kBarBottom};
        paintInMode(view, &ViewState::progressPaint, v.progressRect);
        break;
    case AfterClear::WholeStrip:
        platform::invalidateRect(view, kProgressStrip, true);
        platform::updateWindow(view);
        // The strip's repaint erased the cursor the reload had drawn.
        repaintPositionCursor();
        break;
    }
}

void stopProgressPaint()
{
    ViewState& v = viewState();
    v.progressPaint = false;
    v.cursorPaint = false;
    v.progressTicks = 0;
}

void eraseProgressBar(const ChangeNotice& notice)
{
    const ViewState& v = viewState();
    const int right = v.progressRect.right;
    repaintCompressed({notice.barEndOnly ? right - 2 : v.progressOrigin, 0, right, kBarBottom});
}

void movePositionCursor(const ChangeNotice& notice)
{
    ViewState& v = viewState();
    repaintCompressed(v.cursorRect);
    const Rect cursor = movedCursor(notice.cursorBeforeMarkedArea);
    v.cursorRect = cursor;
    repaintPositionCursor();
    v.progressOrigin = static_cast<std::int16_t>(cursor.left + 2);
    v.progressBase = static_cast<std::int16_t>(cursor.right + 2);
}

void repaintCompressedWaveform()
{
    const Hwnd view = state().windows.compressedView;
    if (!view) return;
    platform::invalidateRect(view, kCompressedWaveArea, true);
    platform::updateWindow(view);
}

}  // namespace ardeko
