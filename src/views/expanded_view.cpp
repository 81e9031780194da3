#include "views/expanded_view.h"

#include <algorithm>
#include <cstdlib>

#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/time_text.h"
#include "core/tool_window.h"
#include "storage/wave_columns.h"
#include "platform/windows/canvas.h"
#include "resources/cursors.h"
#include "storage/wave_file_commands.h"
#include "views/marking.h"
#include "views/view_geometry.h"
#include "views/view_state.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::Canvas;
using platform::Icon;
using platform::MessageKind;
using platform::Rgb;
using platform::ScrollCode;

constexpr Rect kRulerBand{0, 124, 633, 142};
constexpr Rgb kRulerYellow{255, 255, 0};
constexpr int kLineBottom = 124;
constexpr int kTickTop = 125;
constexpr int kTickBottom = 127;
constexpr int kLabelTop = 127;
constexpr int kMajorTicks = 7;
constexpr int kMajorTickSpacing = 79;
// Seven steps of 11 cover 77 of the 79 columns between major ticks, so the gap before the next
// major tick is 13 columns wide, not 11.
constexpr int kMinorTickSpacing = 11;
constexpr int kMinorTicksPerMajor = 7;
constexpr int kLabelLeadIn = 32;  // a label starts this far left of its tick
constexpr int kLineStep = 11;     // scroll units per line step
constexpr int kWaveZero = 95;     // the view's zero line, not 128
constexpr std::int64_t kEditLimitBytes = 7000;

// Holds kNoCursor until the view handles its Create message.
platform::CursorId moveMarkCursor = platform::kNoCursor;

bool tooSmallToEdit() { return document().wave().measuredFileSize <= kEditLimitBytes; }

void paintRuler(Canvas& canvas)
{
    canvas.setDefaultPen();
    canvas.setBrush(kRulerYellow);
    canvas.rectangle(kRulerBand);
    if (!document().wave().isOpen()) return;

    canvas.setPen(platform::kBlack, 2);
    for (int k = 1; k <= kMajorTicks; ++k)
        canvas.line(k * kMajorTickSpacing, kTickTop, k * kMajorTickSpacing, kTickBottom);
    canvas.setPen(platform::kBlack, 1);
    for (int k = 0; k <= kMajorTicks; ++k) {
        for (int j = 0; j < kMinorTicksPerMajor; ++j) {
            const int x = k * kMajorTickSpacing + j * kMinorTickSpacing;
            canvas.line(x, kTickTop, x, kTickBottom);
        }
    }
    canvas.setOpaqueText(false);
    for (int k = 1; k <= kMajorTicks; ++k)
        canvas.text(k * kMajorTickSpacing - kLabelLeadIn, kLabelTop,
                    FormatHundredths(expandedRulerHundredths(k)));
}

void paintMarkedAreaBand(Canvas& canvas)
{
    if (!document().marks().markedArea) return;
    canvas.setDefaultPen();
    canvas.setBrush(platform::kBlack);
    canvas.rectangle(viewState().expandedBand);
}

// One unit per column from the draw start, one column every D / 6330 + 1 units, so a
// tenth of the file fits the view (the maps of storage/wave_columns.h follow this walk). Where
// the walk stops tells the scrolling whether data remains to the right.
void paintWaveform(Canvas& canvas, const Rect& client)
{
    ViewState& v = viewState();
    canvas.setPen(kWaveformRed, 1);
    if (!document().wave().isOpen()) return;
    const int width = client.width();
    const int centre = (client.height() - 34) / 2;
    const int divisor = 256 / (client.height() - 79);
    canvas.line(0, centre, width, centre);

    const std::uint64_t units = document().wave().dataUnits();
    v.lastDrawOffset = expandedLastDrawOffset();
    const auto lastDraw = static_cast<std::uint64_t>(std::max<std::int64_t>(v.lastDrawOffset, 0));
    const std::uint64_t skipped = expandedUnitsPerColumn() - 1;
    // 64 bits: near the end of a file of 2^32 units a stride would wrap 32.
    std::uint64_t pointer = expandedDrawStart();
    for (int k = 0; k < width; ++k) {
        const int a = (drawnByte(static_cast<std::uint32_t>(pointer++)) - kWaveZero) / divisor;
        if (a != 0) canvas.line(k, centre - std::abs(a), k, centre + std::abs(a) + 1);
        if (pointer >= lastDraw) break;
        pointer += skipped;
        // A long file's stride can pass the last draw offset by more than the data left.
        if (pointer >= units) break;
    }
    v.drawPointer = pointer;
}

void paintMarkLines(Canvas& canvas)
{
    canvas.setPen(platform::kBlack, 1);
    if (!document().marks().beginMarked) return;
    canvas.line(viewState().beginLineX, 0, viewState().beginLineX, kLineBottom);
    if (document().marks().markedArea) canvas.line(viewState().endLineX, 0, viewState().endLineX, kLineBottom);
}

void paint(Hwnd window, Canvas& canvas)
{
    ViewState& v = viewState();
    if (v.lineOnlyPaint) {
        const int x = document().marks().indicatedColumn;
        canvas.setPen(platform::kBlack, 1);
        canvas.line(x, 0, x, kLineBottom);
        v.lineOnlyPaint = false;
        return;
    }
    paintRuler(canvas);
    paintMarkedAreaBand(canvas);
    paintWaveform(canvas, platform::clientRect(window));
    paintMarkLines(canvas);
}

void pressAt(std::int16_t x)
{
    ProgramState& s = state();
    if (!document().wave().isOpen() || s.activity.playing) return;
    document().setMeasuredFileSize(MeasureFileSize(document().wave().path));
    if (tooSmallToEdit()) {
        ReportMessage("WaveFile Too Small To Edit",
                      "This WaveFile is too small for editing.  Note: Normal playback, reversing, "
                      "and loop play is still functional through the 'WaveFile Manipulation "
                      "Controls' and 'Waveform Data - Compressed View' Windows.",
                      Icon::Information, Beep::Yes);
        return;
    }
    if (pressInExpandedView(x)) platform::setCursor(moveMarkCursor);
}

// A drop outside the view lands on its nearest column.
void releaseAt(Hwnd window, int x)
{
    const ProgramState& s = state();
    if (s.activity.playing || !document().marks().beginMarked || !document().marks().markedArea || !viewState().dragging)
        return;
    platform::setCursor(platform::kArrowCursor);
    const int lastColumn = platform::clientRect(window).width() - 1;
    dropDraggedMark(static_cast<std::int16_t>(std::clamp(x, 0, lastColumn)));
}

// Line steps need a WaveFile large enough to edit.
bool mayStep()
{
    if (!document().wave().isOpen()) return false;
    if (!tooSmallToEdit()) return true;
    ReportMessage("Current WaveFile Too Small To Edit",
                  "The currently open WaveFile is too small for editing.  Please open a larger "
                  "file for editing procedures.",
                  Icon::Information, Beep::Yes);
    return false;
}

// Without a begin mark to hold it, the indicated position does not survive a step.
void dropUnanchoredIndication()
{
    const Marks& m = document().marks();
    if (!m.beginMarked) document().dropIndication();
}

// The scroll range starts at 0; its end is viewState().scrollRangeMax.
constexpr std::int64_t kLeftEnd = 0;

bool stepLeft()
{
    std::int64_t& p = viewState().scrollPosition;
    if (!mayStep() || p == kLeftEnd) return false;
    p -= kLineStep;
    dropUnanchoredIndication();
    if (kLeftEnd < p) {
        document().setScrollStepCount(document().marks().scrollStepCount - 1);
    } else {
        p = kLeftEnd;
        document().setScrollStepCount(0);
    }
    return true;
}

bool stepRight()
{
    ViewState& v = viewState();
    if (!mayStep()) return false;
    const bool dataRemains = static_cast<std::int64_t>(v.drawPointer) < v.lastDrawOffset;
    if (!dataRemains || v.scrollPosition + kLineStep > document().marks().expandedScrollMax - kLineStep)
        return false;
    v.scrollPosition += kLineStep;
    dropUnanchoredIndication();
    document().setScrollStepCount(document().marks().scrollStepCount + 1);
    return true;
}

// The thumb shows P, the marks follow the steps, and the view redraws from its new start.
void showScrollPosition()
{
    ProgramState& s = state();
    std::int64_t& p = viewState().scrollPosition;
    p = std::clamp(p, kLeftEnd, std::max(kLeftEnd, viewState().scrollRangeMax));
    showExpandedScrollPosition();
    // P never passes M = D x 100 / R / Ch (but for a file under 11 units, P <= 32767), so
    // the product stays far inside 64 bits and the offset inside the data.
    document().setExpandedStartOffset(static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(p) * document().wave().samplingRate * document().wave().channels / 100u));
    // After the new start: the marks stand where their samples are now drawn.
    followViewStep();
    if (const Hwnd view = s.windows.expandedView) {
        platform::invalidateRect(view, kExpandedDrawingArea, true);
        platform::updateWindow(view);
    }
}

void scroll(ScrollCode code)
{
    if (document().wave().isOpen()) document().setMeasuredFileSize(MeasureFileSize(document().wave().path));

    switch (code) {
    case ScrollCode::LineLeft:
        if (!stepLeft()) return;
        break;
    case ScrollCode::LineRight:
        if (!stepRight()) return;
        break;
    case ScrollCode::Top:
        // Back at the left end the step count starts again from 0.
        viewState().scrollPosition = kLeftEnd;
        if (document().marks().scrollStepCount != 0) dropUnanchoredIndication();
        document().setScrollStepCount(0);
        break;
    case ScrollCode::Bottom:
        break;
    default:
        return;  // thumb moves and page steps: the thumb stays where it is
    }
    showScrollPosition();
}

// The scroll bar's keys while the view has the focus, as the scroll bar reports them.
void answerKey(platform::Key key)
{
    switch (key) {
    case platform::Key::Left: scroll(ScrollCode::LineLeft); break;
    case platform::Key::Right: scroll(ScrollCode::LineRight); break;
    case platform::Key::Home: scroll(ScrollCode::Top); break;
    case platform::Key::End: scroll(ScrollCode::Bottom); break;
    default: break;  // page steps are ignored, as from the bar itself
    }
}

}  // namespace

ExpandedViewWindows& expandedViewWindows() { return ownedState<ExpandedViewWindows>(); }

long WAVEDUALPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::Create:
        moveMarkCursor = platform::createCursor(moveMarkCursorImage());
        platform::setCursor(platform::kArrowCursor);
        return 0;
    case MessageKind::Paint:
        if (message.canvas) paint(window, *message.canvas);
        return 0;
    case MessageKind::HScroll:
        scroll(static_cast<ScrollCode>(message.id));
        return 0;
    case MessageKind::LButtonDown:
        platform::setFocus(window);  // the keys now step the view
        pressAt(static_cast<std::int16_t>(message.point.x));
        return 0;
    case MessageKind::KeyDown:
        answerKey(static_cast<platform::Key>(message.id));
        return 0;
    case MessageKind::MouseMove:
        if (viewState().dragging && !state().activity.playing) platform::setCursor(moveMarkCursor);
        return 0;
    case MessageKind::LButtonUp:
        releaseAt(window, message.point.x);
        return 0;
    default:
        return toolWindowDefault(window, message);
    }
}

void UndoBeginMark()
{
    ProgramState& s = state();
    if (!document().wave().isOpen() || s.activity.playing || !document().marks().beginMarked || document().marks().markedArea)
        return;
    document().dropBeginMark();
    const Hwnd view = s.windows.expandedView;
    ViewState& v = viewState();
    if (view) {
        platform::invalidateRect(view, v.indicatedLine[0], true);
        platform::invalidateRect(view, v.indicatedLine[1], true);
        platform::updateWindow(view);
    }
    v.indicatedLine[0] = {0, 0, 0, 124};
    v.indicatedLine[1] = {0, 0, 0, 124};
    document().dropIndication();
}

void paintUncoveredExpandedView()
{
    if (const Hwnd view = state().windows.expandedView) platform::updateWindow(view);
}

void repaintExpandedWaveform()
{
    const Hwnd view = state().windows.expandedView;
    if (!view) return;
    platform::invalidateRect(view, kExpandedDrawingArea, true);
    platform::updateWindow(view);
}

namespace {

void scrollToLeftEnd()
{
    const WindowHandles& w = state().windows;
    if (w.expandedView)
        platform::sendMessage(w.expandedView,
                              platform::Message::scroll(platform::ScrollCode::Top,
                                                        expandedViewWindows().expandedScrollBar));
}

}  // namespace

void resetExpandedPaintState()
{
    ViewState& v = viewState();
    v.lineOnlyPaint = false;
    v.beginColumn = v.endColumn = 0;
    v.beginLineX = v.endLineX = 0;
    v.indicatedLine[0] = Rect{};
    v.indicatedLine[1] = Rect{};
    v.expandedBand = Rect{};
}

void resetExpandedScroll()
{
    viewState().drawPointer = 0;
    setExpandedScrollRange(0);
    scrollToLeftEnd();
}

void rangeExpandedScrollAfresh()
{
    viewState().drawPointer = 0;
    if (document().wave().lengthInSamples == 0) return;
    setExpandedScrollRange(document().marks().expandedScrollMax);
    scrollToLeftEnd();
}

}  // namespace ardeko
