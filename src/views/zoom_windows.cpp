/*
 * Lets the user fine-tune the begin and end marks in two zoom windows that draw one position per
 * column around the stored mark. Opening a side leaves a request that ZoomMarkVisible consumes;
 * once the window is shown, its Show message copies the stored mark into a zoomed copy. Drags
 * change that copy and the side's band, while the stored marks wait. OK checks the pair and hands
 * the moved marks to moveMarksTo; Cancel drops them. Both end in endZoom, which resets the state
 * the two windows share.
 */
#include "views/zoom_windows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "core/control_ids.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/tool_window.h"
#include "storage/wave_columns.h"
#include "audio/wave_device.h"
#include "commands/window_modes.h"
#include "platform/windows/canvas.h"
#include "platform/windows/menu.h"
#include "resources/cursors.h"
#include "resources/menu.h"
#include "views/compressed_view.h"
#include "views/marking.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::Canvas;
using platform::Icon;
using platform::MessageKind;

// Left stands for the begin mark and Right for the end mark, so one set of functions serves both
// windows.
enum class Side { Left, Right };

constexpr int kBandBottom = 331;
constexpr int kLeftClientWidth = 316;
constexpr int kMarkColumn = 157;    // where each mark line starts
constexpr std::uint32_t kReachOnScreen = 158;  // positions either side that must be on screen
constexpr std::int16_t kLastVisibleColumn = 632;
constexpr int kReach = 7;           // a press this close to the line (exclusive) grabs it
constexpr int kWaveZero = 95;       // the zoom windows' zero line, as the Expanded View's

constexpr Rect kInitialLeftBand{kMarkColumn, 0, kLeftClientWidth, kBandBottom};
// The right edge is exclusive: the end line is drawn at column 156, one position before the end
// mark itself, which paintZoom puts at column 157.
constexpr Rect kInitialRightBand{0, 0, kMarkColumn, kBandBottom};

platform::CursorId moveMarkCursor = platform::kNoCursor;

Hwnd zoomWindow(Side side)
{
    const ZoomWindows& w = zoomWindows();
    return side == Side::Left ? w.zoomLeft : w.zoomRight;
}
bool visible(Side side) { return zoomWindow(side) && platform::isWindowVisible(zoomWindow(side)); }
Rect& band(Side side) { return side == Side::Left ? zoomState().leftBand : zoomState().rightBand; }
bool& dragging(Side side)
{
    return side == Side::Left ? zoomState().leftDragging : zoomState().rightDragging;
}
// Signed 64 bits, so that adding a drag's distance cannot wrap before OK has checked the result.
std::int64_t zoomedMark(Side side)
{
    return side == Side::Left ? document().marks().zoomedBegin : document().marks().zoomedEnd;
}
// Both zoomed marks are set in one call, so the other side's value is passed back unchanged.
void setZoomedMark(Side side, std::int64_t position)
{
    const Marks& m = document().marks();
    if (side == Side::Left)
        document().setZoomedMarks(position, m.zoomedEnd);
    else
        document().setZoomedMarks(m.zoomedBegin, position);
}
std::uint32_t storedMark(Side side)
{
    return side == Side::Left ? document().marks().beginMark : document().marks().endMark;
}
// The band edge that the line marks: the begin line is the band's first column, the end
// line its last.
int& edge(Side side) { return side == Side::Left ? band(side).left : band(side).right; }
int lineColumn(Side side) { return side == Side::Left ? band(side).left : band(side).right - 1; }

// The stored mark, not the zoomed copy, so the waveform stays put under a dragged line.
void paintZoom(Side side, Hwnd window, Canvas& canvas)
{
    const Rect client = platform::clientRect(window);
    canvas.fillRect(band(side), platform::kBlack);

    canvas.setPen(kWaveformRed, 1);
    const int centre = (client.height() + 1) / 2;
    canvas.line(0, centre, client.width(), centre);
    if (document().wave().isOpen()) {
        // Scales the waveform to the window: a client height of 207 gives 256 / 128 = 2. The inner
        // max avoids division by zero in a window of 79 rows or fewer, the outer one a divisor of
        // 0 above 335 rows.
        const int divisor = std::max(1, 256 / std::max(1, client.height() - 79));
        const std::int64_t units = document().wave().dataUnits();
        // The stored mark falls on column 157: for a mark at 1000, column 0 shows position 843.
        // Signed, because a mark below 157 makes the first positions negative.
        const std::int64_t first = std::int64_t{storedMark(side)} - kMarkColumn;
        for (int i = 0; i < client.width(); ++i) {
            const std::int64_t position = first + i;
            if (position < 0) continue;  // before the start of the data: left empty
            // A position counts units of one channel, while the buffer interleaves the channels,
            // so the product is the position's first unit. It grows with each column, so the loop
            // can stop at the first one past the data.
            const std::int64_t unit = position * document().wave().channels;
            if (unit >= units) break;
            // The bar is symmetric about the centre: a byte of 101 with divisor 2 gives a = 3 and
            // a line from centre - 3 to centre + 4. A result of 0 leaves just the zero line.
            const int a = (drawnByte(static_cast<std::uint32_t>(unit)) - kWaveZero) / divisor;
            if (a != 0) canvas.line(i, centre - std::abs(a), i, centre + std::abs(a) + 1);
        }
    }

    // Drawn last, so that the mark line lies over the waveform.
    canvas.setPen(platform::kBlack, 1);
    canvas.line(lineColumn(side), 0, lineColumn(side), band(side).bottom);
}

void press(Side side, int x)
{
    if (state().activity.recording) return;
    // The reach is measured from the band edge, which for the end mark is one column right of its
    // drawn line. With the edge at 157, a press at columns 151 to 163 grabs it.
    const int line = edge(side);
    if (line - kReach < x && x < line + kReach) {
        dragging(side) = true;
        platform::setCursor(moveMarkCursor);
    }
}

// The line lands on the column under the cursor, within the window; the zoomed mark moves
// as many positions as the line moved columns.
void drop(Side side, Hwnd window, int x)
{
    // A release whose press missed the line ends here.
    if (state().activity.playing || !dragging(side)) return;
    platform::setCursor(platform::kArrowCursor);
    const int width = platform::clientRect(window).width();
    // The ranges differ by one because the right edge is exclusive: in a window 316 wide the left
    // edge may be 0 to 315 and the right edge 1 to 316, which keeps either line at columns 0 to
    // 315.
    x = side == Side::Left ? std::clamp(x, 0, width - 1) : std::clamp(x, 1, width);
    // Must come before the edge is overwritten, as the distance is taken from the old one: a mark
    // at 1000 with its edge at 157, dropped at 167, becomes 1010. Further drags add up in the same
    // way.
    setZoomedMark(side, zoomedMark(side) + x - edge(side));
    // The old band is invalidated here and the new one after the edge moves, so columns that leave
    // the band are erased as well as those that join it.
    platform::invalidateRect(window, band(side), true);
    edge(side) = x;
    platform::invalidateRect(window, band(side), true);
    platform::updateWindow(window);
    // The side counts as moved even if the line was dropped where it stood; OK then places the
    // mark again at the same position.
    dragging(side) = false;
    (side == Side::Left ? zoomState().beginMoved : zoomState().endMoved) = true;
}

long zoomProc(Side side, Hwnd window, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::Create:
        band(side) = side == Side::Left ? kInitialLeftBand : kInitialRightBand;
        // Both zoom windows share this cursor; the first to be created makes it.
        if (moveMarkCursor == platform::kNoCursor)
            moveMarkCursor = platform::createCursor(moveMarkCursorImage());
        return 0;
    case MessageKind::Show:
        // Each showing starts from the stored mark. A side that is not shown has no current zoomed
        // copy, which is why ok and PlayZoomed choose their values by visibility.
        if (message.code == 1) setZoomedMark(side, storedMark(side));
        return 0;
    case MessageKind::Paint:
        if (message.canvas) paintZoom(side, window, *message.canvas);
        return 0;
    case MessageKind::LButtonDown:
        press(side, message.point.x);
        return 0;
    case MessageKind::LButtonUp:
        drop(side, window, message.point.x);
        return 0;
    default:
        return toolWindowDefaultNoScreenSaver(window, message);
    }
}

void report(const char* caption, const char* text)
{
    ReportMessage(caption, text, Icon::Information, Beep::Yes);
}

// The rest of the program needs begin < end <= L: OK refuses anything else, and the zoom
// windows stay open for another drag.
bool marksHold(std::int64_t begin, std::int64_t end, bool beginMoved)
{
    // Equal marks are refused too, as the Marked Area would be empty. If the begin mark was moved
    // it gets the blame, even when the end mark was moved as well.
    if (begin >= end && beginMoved) {
        report("Beginning Mark Can't Exceed End",
               "You may not adjust the beginning mark past the ending mark position.");
        return false;
    }
    if (begin >= end) {
        report("Ending Mark Must Follow Beginning",
               "You may not adjust the ending mark in front of the beginning mark position.");
        return false;
    }
    // An end mark equal to L passes. As begin < end holds by now, this bounds both marks.
    if (end > document().wave().lengthInSamples) {
        report("Marked Sample Beyond File End",
               "You cannot mark a ClipArea beyond the end of the file.  Please reposition the "
               "cursor.");
        return false;
    }
    return true;
}

void hideZoomWindows()
{
    const ZoomWindows& z = zoomWindows();
    for (Hwnd window : {z.zoomLeft, z.zoomRight, z.zoomControls})
        if (window) platform::showWindow(window, platform::Show::Hide);
    const WindowHandles& w = state().windows;
    if (w.compressedView) platform::invalidateRect(w.compressedView, std::nullopt, true);
    repaintPositionCursor();
}

// The fresh ZoomState also clears the moved flags, so the next OK does not take an earlier drag
// for a new one.
void endZoom()
{
    ProgramState& s = state();
    s.activity.zoomLeft = s.activity.zoomRight = false;
    document().setZoomedMarks(0, 0);
    zoomState() = ZoomState{};
    RestoreMenuAfterZoom();
}

void ok()
{
    // Visibility has to be read before hideZoomWindows, after which neither side would count as
    // shown.
    const bool left = visible(Side::Left);
    const bool right = visible(Side::Right);
    const std::int64_t begin = left ? document().marks().zoomedBegin : std::int64_t{document().marks().beginMark};
    const std::int64_t end = right ? document().marks().zoomedEnd : std::int64_t{document().marks().endMark};
    if (!marksHold(begin, end, left && zoomState().beginMoved)) {
        // The session goes on after a refusal, so the other windows are kept disabled.
        disableWindows();
        return;
    }
    enableWindows();
    // A side that was not shown or not dragged yields no value, and moveMarksTo leaves that mark
    // alone. The cast cannot lose high bits, as marksHold has limited the mark to L, a 32-bit
    // count.
    const auto moved = [](bool shown, bool wasMoved, std::int64_t mark) {
        return shown && wasMoved ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(mark))
                                 : std::nullopt;
    };
    const std::optional<std::uint32_t> newBegin = moved(left, zoomState().beginMoved, begin);
    const std::optional<std::uint32_t> newEnd = moved(right, zoomState().endMoved, end);
    // The zoom windows go first because moveMarksTo repaints the bands in both views at once.
    hideZoomWindows();
    moveMarksTo(newBegin, newEnd);
    endZoom();
}

// There are no marks to put back, since drags wrote nothing but the zoomed copies.
void cancel()
{
    enableWindows();
    hideZoomWindows();
    endZoom();
}

long controlsCommand(int id)
{
    ProgramState& s = state();
    switch (id) {
    case ctl::ZoomPlayMarked:
        // The controls window is passed along because its procedure handles the MciNotify message.
        // During playback Play, OK and Cancel do nothing, and Stop does nothing without it.
        if (!s.activity.playing) PlayZoomed(zoomWindows().zoomControls);
        return 0;
    case ctl::ZoomStop:
        if (s.activity.playing) {
            s.activity.playing = false;
            StopDevice(s.activity.mciDevice);
        }
        return 0;
    case ctl::ZoomOk:
        if (!s.activity.playing) ok();
        return 0;
    case ctl::ZoomCancel:
        if (!s.activity.playing) cancel();
        return 0;
    default:
        return 0;
    }
}

// Opens one side's zoom window over the views, which the modal guard holds still.
void openZoom(Side side)
{
    ProgramState& s = state();
    if (!document().wave().isOpen() || s.activity.playing || !document().marks().markedArea) return;
    bool& active = side == Side::Left ? s.activity.zoomLeft : s.activity.zoomRight;
    if (active) return;
    (side == Side::Left ? zoomState().leftRequest : zoomState().rightRequest) = true;
    // On refusal the user has already been told and the request is used up, so nothing has to be
    // undone here.
    if (!ZoomMarkVisible()) return;
    active = true;
    disableWindows();
    GrayMenuForZoom();
    if (const Hwnd window = zoomWindow(side)) platform::showWindow(window, platform::Show::Show);
    if (const Hwnd controls = zoomWindows().zoomControls)
        platform::showWindow(controls, platform::Show::Show);
}

// The mark and kReachOnScreen positions to either side lie on screen.
bool neighbourhoodOnScreen(std::uint32_t mark)
{
    // The subtraction below would wrap for a smaller mark. The limit also keeps a begin line
    // dragged from column 157 to 0 at a position of at least 1.
    if (mark < kReachOnScreen) return false;
    const std::int16_t a = PositionToColumn(mark - kReachOnScreen);
    const std::int16_t b = PositionToColumn(mark + kReachOnScreen);
    return 0 < a && a <= kLastVisibleColumn && 0 < b && b <= kLastVisibleColumn;
}

bool visibleOrTell(Side side, const char* caption, const char* text)
{
    if (neighbourhoodOnScreen(storedMark(side))) return true;
    report(caption, text);
    // The other side's zoom window, if open, keeps the views disabled.
    if (visible(side == Side::Left ? Side::Right : Side::Left)) disableWindows();
    return false;
}

}  // namespace

ZoomState& zoomState() { return ownedState<ZoomState>(); }
ZoomWindows& zoomWindows() { return ownedState<ZoomWindows>(); }

long ZOOMMARKEDLEFTPROCAPP(Hwnd window, const platform::Message& message)
{
    return zoomProc(Side::Left, window, message);
}

long ZOOMMARKEDRIGHTPROCAPP(Hwnd window, const platform::Message& message)
{
    return zoomProc(Side::Right, window, message);
}

long ZOOMCONTROLSPROCAPP(Hwnd window, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::Command:
        return controlsCommand(message.id);
    case MessageKind::MciNotify:
        CloseWaveDevice();
        state().activity.playing = false;
        if (outputLost(message)) reportOutputLost();
        return 0;
    default:
        return toolWindowDefaultNoScreenSaver(window, message);
    }
}

void zoomMarkedLeftCommand() { openZoom(Side::Left); }
void zoomMarkedRightCommand() { openZoom(Side::Right); }

// Plays the marks as they stand in the zoom windows, so a drag can be heard before OK; a hidden
// side supplies its stored mark.
int PlayZoomed(Hwnd w)
{
    const bool left = platform::isWindowVisible(zoomWindows().zoomLeft);
    const bool right = platform::isWindowVisible(zoomWindows().zoomRight);
    const auto from = left ? static_cast<std::uint32_t>(document().marks().zoomedBegin) : document().marks().beginMark;
    const auto to = right ? static_cast<std::uint32_t>(document().marks().zoomedEnd) : document().marks().endMark;
    return playSpan(w, from, to);
}

// Answers one request per call, the left one first, and clears it before any message is shown.
// Without a request the result is 0.
int ZoomMarkVisible()
{
    ZoomState& z = zoomState();
    if (z.leftRequest) {
        z.leftRequest = false;
        return visibleOrTell(Side::Left, "Beginning Position Not Visible",
                             "Since the beginning position of the Marked Area is not visible on "
                             "the screen, you may not zoom in on it's position.  Please scroll it "
                             "into view before attempting to zoom.");
    }
    if (z.rightRequest) {
        z.rightRequest = false;
        return visibleOrTell(Side::Right, "Ending Position Not Visible",
                             "Since the ending position of the Marked Area is not visible on the "
                             "screen, you may not zoom in on it's position.  Please scroll it into "
                             "view before attempting to zoom.");
    }
    return 0;
}

void GrayMenuForZoom() { greyMenuFor(MenuMode::Zoom); }
void RestoreMenuAfterZoom() { giveMenuBackAfter(MenuMode::Zoom); }

// The items follow the same open file and Marked Area conditions that openZoom checks again when a
// command arrives.
void updateZoomMenuItems()
{
    const ProgramState& s = state();
    const Hwnd main = s.windows.main;
    if (!main) return;
    const bool marked = document().wave().isOpen() && document().marks().markedArea;
    for (int id : {cmd::ZoomMarkedLeft, cmd::ZoomMarkedRight}) platform::enableMenuItem(main, id, marked);
}

}  // namespace ardeko
