/*
 * Repeats the sound from the play start sample to the end of the wave and shows the loop length
 * and the number of passes in a statistics window. startLoopPlay resets the count, computes the
 * length and starts the first pass; countLoopPass then advances the count after each one. The
 * painting takes its text from the shared LoopTimes, so the values must be stored before the
 * window is redrawn.
 */
#include "audio/loop_play.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "core/program_state.h"
#include "core/tool_window.h"
#include "core/time_text.h"
#include "audio/wave_device.h"
#include "commands/window_modes.h"
#include "platform/windows/canvas.h"
#include "resources/bitmaps.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::Canvas;

constexpr platform::Rgb kReadoutGrey{192, 192, 192};
constexpr platform::Point kLengthBox{30, 12};
constexpr platform::Point kCountBox{30, 48};
// Each text starts 3 units right of and below the corner of its box: (30, 12) gives (33, 15), and
// (30, 48) gives (33, 51).
constexpr platform::Point kLengthText{33, 15};
constexpr platform::Point kCountText{33, 51};
constexpr int kBoxWidth = 250;
constexpr int kBoxHeight = 23;

// Loaded when the window is created, dropped when it is destroyed.
std::optional<LazyBitmap> box1;

long paint(Canvas& canvas)
{
    if (box1) {
        canvas.drawBitmap(box1->get(), kLengthBox.x, kLengthBox.y);
        canvas.drawBitmap(box1->get(), kCountBox.x, kCountBox.y);
    }
    // UpdateLoopCount repaints without erasing, so the text brings its own grey background along.
    canvas.setOpaqueText(true);
    canvas.setTextBackground(kReadoutGrey);
    canvas.setTextColor(platform::kBlack);
    canvas.setFont(platform::Font::System);
    const std::vector<std::string> lines = loopStatisticsLines();
    canvas.text(kLengthText.x, kLengthText.y, lines[0]);
    canvas.text(kCountText.x, kCountText.y, lines[1]);
    return 0;
}

}  // namespace

LoopTimes& loopTimes() { return ownedState<LoopTimes>(); }
LoopPlayWindows& loopPlayWindows() { return ownedState<LoopPlayWindows>(); }

// The elapsed part is cut to whole tenths, so a fraction of a tenth counts as remaining. With
// 220500 samples lasting 10.0 s and a play start of 55200, elapsed is 55200 * 100 / 220500 =
// 25.03, cut to 25, which leaves 75 tenths. The wave must have at least one sample; startLoopPlay
// makes sure of that by requiring the play start to lie below the length.
TimeParts LoopLengthTenths()
{
    LoopTimes& loop = loopTimes();
    // 32 bits, not 16: ten times the seconds of a file of two hours passes 65535.
    loop.totalTenths = 10u * document().wave().lengthSeconds + document().wave().lengthTenths;
    // The factors of 1.0 make the product a double, since samples times tenths can pass 32 bits.
    loop.elapsed = std::trunc(document().marks().playStart * 1.0 * (loop.totalTenths * 1.0) /
                              (document().wave().lengthInSamples * 1.0));
    loop.remaining = loop.totalTenths - static_cast<std::uint32_t>(loop.elapsed);
    const TimeParts parts = SplitTenths(loop.remaining);
    loop.minutes = static_cast<std::uint16_t>(parts.minutes);
    loop.seconds = static_cast<std::uint16_t>(parts.seconds);
    loop.tenths = static_cast<std::uint16_t>(parts.fraction);
    return parts;
}

void resetLoopLength()
{
    LoopTimes& loop = loopTimes();
    loop.totalTenths = 0;
    loop.elapsed = 0.0;
    loop.remaining = 0;
    loop.minutes = loop.seconds = loop.tenths = 0;
}

long LOOPPLAYPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::Create:
        box1.emplace(BitmapName::Box1);
        return 0;
    case MessageKind::Destroy:
        box1.reset();
        return 0;
    case MessageKind::Paint:
        return message.canvas ? paint(*message.canvas) : 0;
    default:
        return toolWindowDefault(window, message);
    }
}

void startLoopPlay(platform::Hwnd manipControls)
{
    ProgramState& s = state();
    if (!document().wave().isOpen() || s.activity.playing || document().marks().playStart >= document().wave().lengthInSamples)
        return;
    // Set before the pass starts, so that the notification of its end finds the loop in progress.
    s.activity.looping = true;
    loopTimes().passes = 0;
    LoopLengthTenths();
    setPlayWindowsEnabled(false);
    PlayRange(manipControls, document().marks().playStart, document().wave().lengthInSamples);
    // The playing flag tells whether PlayRange has started the sound.
    if (!s.activity.playing) {
        s.activity.looping = false;  // the error box has enabled the windows again
        return;
    }
    // The whole window is invalidated here, because the loop length may differ from the last time
    // it was shown.
    if (const Hwnd window = loopPlayWindows().loopPlay) {
        platform::invalidateRect(window, std::nullopt, true);
        platform::showWindow(window, platform::Show::Show);
        platform::updateWindow(window);
    }
}

void countLoopPass()
{
    ++loopTimes().passes;
    UpdateLoopCount();
}

// Only the count changes between passes, so just its box is redrawn, from (30, 48) to (280, 71).
// Without a window the count is still kept in LoopTimes.
void UpdateLoopCount()
{
    const Hwnd window = loopPlayWindows().loopPlay;
    if (!window) return;
    // The second read-out's box, repainted with the new count over the old one.
    platform::invalidateRect(window, platform::Rect{kCountBox.x, kCountBox.y, kCountBox.x + kBoxWidth,
                                                    kCountBox.y + kBoxHeight},
                             false);
    platform::updateWindow(window);
}

// paint() draws element 0 in the upper box and element 1 in the lower one, so both the order and
// the number of lines matter.
std::vector<std::string> loopStatisticsLines()
{
    const LoopTimes& loop = loopTimes();
    char length[96];
    std::snprintf(length, sizeof length, "        Loop Length:                 %02u%s%02u%s%u",
                  unsigned{loop.minutes}, kMinutesSeparator, unsigned{loop.seconds},
                  kFractionSeparator, unsigned{loop.tenths});
    return {length, "        No. of Loops Played:        " + std::to_string(loop.passes)};
}

// The sound itself is not stopped here. The pass count also stays until startLoopPlay sets it to
// 0.
void endLoopPlay()
{
    state().activity.looping = false;
    if (const Hwnd window = loopPlayWindows().loopPlay) platform::showWindow(window, platform::Show::Hide);
}

}  // namespace ardeko
