/*
 * Draws the current WaveFile as vertical bars around a centre line and answers the scroll bar
 * below them. The two jobs meet in recorder(): a scroll code moves stripScrollPos, in hundredths
 * of a second, from which stripStartOffset is worked out in units, and the repaint that follows
 * starts drawing there. While the recorder is busy, Top is the one scroll code still obeyed.
 */
#include "audio/recorded_strip.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "audio/record_window.h"
#include "core/program_state.h"
#include "storage/wave_columns.h"
#include "platform/windows/canvas.h"
#include "platform/windows/controls.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::MessageKind;
using platform::ScrollCode;

// The part of the strip above its scroll bar.
constexpr Rect kStripArea{0, 0, 252, 60};
// The drawing never starts later than this many units before the end of the sound.
constexpr std::int64_t kLastDrawnUnits = 15000;

void paint(Hwnd window, platform::Canvas& canvas)
{
    const Rect client = platform::clientRect(window);
    canvas.setPen(kWaveformRed, 1);
    const int centre = (client.bottom - client.top - 17) / 2;
    canvas.line(0, centre, client.right, centre);

    if (document().wave().isOpen()) {
        const std::int64_t units = document().wave().dataUnits();
        // The latest start allowed: 20000 units give 5000, so an offset of 6000 is drawn from
        // 5000; 10000 units in a client 252 wide give 9746.
        const std::int64_t limit =
            units > kLastDrawnUnits ? units - kLastDrawnUnits : units - client.width() - 2;
        // A negative limit is no limit: the strip draws what lies right of its start.
        const std::int64_t offset = recorder().stripStartOffset;
        const std::int64_t start = limit < 0 ? offset : std::min(offset, limit);
        // Integer division throughout: a client 77 high gives centre 30 and scale 256 / 43 = 5, so
        // byte 228 becomes 100 / 5 = 20 pixels each way. Bytes within 4 of 128 then give 0 and
        // leave just the centre line.
        const int scale = 256 / (client.bottom - client.top - 34);
        std::int64_t unit = start;
        for (int x = client.left + 1; x < client.right && unit < units; ++x, ++unit) {
            const int a = (drawnByte(static_cast<std::uint32_t>(unit)) - 128) / scale;
            if (a != 0) canvas.line(x, centre - std::abs(a), x, centre + std::abs(a) + 1);
        }
    }
    canvas.setDefaultPen();
}

// One scroll code of the strip's bar; false when the code changes nothing.
bool scrollTo(const platform::Message& message, int& position)
{
    const Recorder& r = recorder();
    const std::int64_t rate = document().wave().samplingRate;
    const std::int64_t channels = document().wave().channels ? document().wave().channels : 1;
    // A step right stops where its first sample would pass the recorded length.
    const auto stepRight = [&](int step) {
        if (r.busy || position == r.stripScrollMax) return false;
        const int n = position + step;
        // At 11025 Hz with 11025 frames recorded, a step to 99 lands on frame 10914 and is taken;
        // one to 100 lands on 11025, past the last frame 11024, and is refused. The signed
        // subtraction turns a length of 0 into -1, so a step from 0 is refused too.
        if (n * rate * channels / 100 / channels > std::int64_t{r.recordedLength} - 1) return false;
        position = n;
        return true;
    };
    switch (static_cast<ScrollCode>(message.id)) {
    case ScrollCode::LineLeft:
        if (r.busy || position == r.stripScrollMin) return false;
        position -= 11;
        return true;
    case ScrollCode::LineRight: return stepRight(11);
    case ScrollCode::PageLeft:
        if (r.busy) return false;
        // This may pass the minimum, as from 50 to -51; scroll() clamps the result.
        position -= 101;
        return true;
    case ScrollCode::PageRight: return stepRight(101);
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
        if (r.busy || position == r.stripScrollMin || position == r.stripScrollMax) return false;
        position = message.code;
        return true;
    case ScrollCode::Top:
        position = r.stripScrollMin;
        return true;
    default: return false;
    }
}

void scroll(Hwnd window, const platform::Message& message)
{
    Recorder& r = recorder();
    const Hwnd bar = recordWindows().recordWaveScrollBar;
    if (bar) {
        r.stripScrollMin = static_cast<std::int16_t>(platform::scrollRangeMin(bar));
        r.stripScrollMax = static_cast<std::int16_t>(platform::scrollRangeMax(bar));
    }
    int position = r.stripScrollPos;
    if (!scrollTo(message, position)) return;
    r.stripScrollPos = static_cast<std::int16_t>(std::clamp<int>(position, r.stripScrollMin, r.stripScrollMax));
    if (bar) platform::setScrollPos(bar, r.stripScrollPos);
    // At 22050 Hz in two channels, position 150 gives 150 * 22050 * 2 / 100 = 66150 units.
    r.stripStartOffset = static_cast<std::uint32_t>(std::int64_t{r.stripScrollPos} * document().wave().samplingRate *
                                                    document().wave().channels / 100);
    // Just the part above the scroll bar is redrawn, and updateWindow paints it at once, so the
    // waveform keeps up with a dragged thumb.
    platform::invalidateRect(window, kStripArea, true);
    platform::updateWindow(window);
}

}  // namespace

long RECORDWAVEPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::Create:
        recorder().stripStartOffset = 0;
        return 0;
    case MessageKind::Paint:
        if (message.canvas) paint(window, *message.canvas);
        return 0;
    case MessageKind::HScroll:
        scroll(window, message);
        return 0;
    case MessageKind::Command:
    case MessageKind::Destroy:
        return 0;
    default:
        return platform::defWindowProc(window, message);
    }
}

}  // namespace ardeko
