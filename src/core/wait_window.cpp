/*
 * Paints a fixed four-line notice and two bitmaps, the text chosen by a message kept in
 * process-wide state. ShowWaitWindow stores the message, then shows, invalidates and updates the
 * window, so that WAITPROCAPP paints before the caller goes on. Create sets up the bitmaps and
 * Destroy drops them; the message outlives hiding, so it tells what was last set, not whether the
 * window is visible. The handle in waitWindows() must be set first: while it is zero, showing only
 * stores the message and hiding does nothing.
 */
#include "core/wait_window.h"

#include <array>
#include <optional>

#include "core/owned_state.h"
#include "core/program_state.h"
#include "platform/windows/canvas.h"
#include "resources/bitmaps.h"

namespace ardeko {

namespace {

using platform::MessageKind;

struct Line {
    int x;
    const char* text;
};
using MessageSet = std::array<Line, 4>;

// The rows of the four lines; every set shares them.
constexpr std::array<int, 4> kLineTops = {17, 31, 45, 69};

// Each x goes with its own text, so a reworded line may need a new one. The row comes from
// kLineTops by index: the third line here is drawn at (137, 45).
constexpr MessageSet kLoadingLines = {{{132, "This large WaveFile is"},
                                       {115, "currently loading. This may"},
                                       {137, "take a few moments."},
                                       {164, "Please Wait ..."}}};
constexpr MessageSet kLargeFileWritingLines = {{{135, "This large WaveFile is"},
                                                {133, "currently writing to disk."},
                                                {107, "This may take a few moments."},
                                                {164, "Please Wait ..."}}};
constexpr MessageSet kModifiedWaveFileLines = {{{118, "This modified WaveFile is"},
                                                {124, "currently writing to disk."},
                                                {107, "This may take a few moments."},
                                                {164, "Please Wait ..."}}};

// The window's own state: what it says, and its two pictures while it exists.
struct WaitWindowState {
    WaitMessage message = WaitMessage::None;
    // Both are empty before Create, after Destroy and after a state reset, so paint tests each
    // before drawing.
    std::optional<LazyBitmap> stopwatch;
    std::optional<LazyBitmap> panel;
};
WaitWindowState& waitState() { return ownedState<WaitWindowState>(); }

// Null for None, which paint takes as pictures without text.
const MessageSet* linesOf(WaitMessage message)
{
    switch (message) {
    case WaitMessage::Loading: return &kLoadingLines;
    case WaitMessage::LargeFileWriting: return &kLargeFileWritingLines;
    case WaitMessage::ModifiedWaveFile: return &kModifiedWaveFileLines;
    case WaitMessage::None: break;
    }
    return nullptr;
}

void paint(platform::Canvas& canvas)
{
    const WaitWindowState& s = waitState();
    if (s.stopwatch) canvas.drawBitmap(s.stopwatch->get(), 10, 5);
    if (s.panel) canvas.drawBitmap(s.panel->get(), 96, 9);

    const MessageSet* lines = linesOf(s.message);
    if (!lines) return;
    canvas.setOpaqueText(false);
    canvas.setTextColor(platform::kBlack);
    canvas.setFont(platform::Font::System);
    for (std::size_t i = 0; i < lines->size(); ++i)
        canvas.text((*lines)[i].x, kLineTops[i], (*lines)[i].text);
}

}  // namespace

WaitWindows& waitWindows() { return ownedState<WaitWindows>(); }

void ShowWaitWindow(WaitMessage message)
{
    // Stored before the window test and the repaint: paint reads it from here, and
    // currentWaitMessage reports it even with no window.
    waitState().message = message;
    const Hwnd window = waitWindows().waitWindow;
    if (!window) return;
    platform::showWindow(window, platform::Show::Show);
    // Showing an already visible window repaints nothing, and the message may be new.
    platform::invalidateRect(window, std::nullopt, true);
    // Paints now rather than from the message loop, which the caller's work may hold up.
    platform::updateWindow(window);
}

void HideWaitWindow()
{
    const Hwnd window = waitWindows().waitWindow;
    if (window) platform::showWindow(window, platform::Show::Hide);
}

WaitMessage currentWaitMessage()
{
    return waitState().message;
}

long WAITPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    WaitWindowState& s = waitState();
    switch (message.kind) {
    case MessageKind::Create:
        // A message stored before the window was created is dropped here.
        s.message = WaitMessage::None;
        s.stopwatch.emplace(BitmapName::Box11);
        s.panel.emplace(BitmapName::Box13);
        return 0;
    case MessageKind::Destroy:
        s.stopwatch.reset();
        s.panel.reset();
        return 0;
    case MessageKind::Paint:
        if (message.canvas) paint(*message.canvas);
        return 0;
    case MessageKind::NcLButtonDown:  // no focus, no dragging
    case MessageKind::Command:
        return 0;
    case MessageKind::SysCommand:
        // Tests the message, not visibility: with None the request goes on to defWindowProc like
        // other system commands.
        if (message.id == static_cast<int>(platform::SysCommand::ScreenSave) &&
            s.message != WaitMessage::None)
            return 0;
        return platform::defWindowProc(window, message);
    default:
        return platform::defWindowProc(window, message);
    }
}

}  // namespace ardeko
