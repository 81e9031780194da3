// The running program with a WaveFile loaded as Open WaveFile leaves it, and the user's
// hand on the Expanded View: clicks, drags, line steps and the Mrk B/E Clip buttons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/time_text.h"
#include "storage/wave_columns.h"
#include "platform/windows/controls.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "views/expanded_view.h"
#include "views/marking.h"
#include "views/view_colours.h"
#include "views/view_geometry.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko::test {

inline constexpr int kCentre = 61;  // (157 - 34) / 2

// One second of 8-bit mono at 22050 Hz: L = 22050, scroll maximum 100, and the waveform
// reads every fourth byte.
inline constexpr std::uint32_t kOneSecond = 22050;

// Column x at the view's start draws position 4x.
constexpr std::uint32_t positionOfColumn(int x) { return std::uint32_t(x) * 4u; }

// Two seconds and 2204 bytes more: L = 44100 < D, eight bytes per column. The steps stop
// at P = 187, where the walk from 41233 reaches the data end; L is drawn at column 358.4.
inline constexpr std::uint32_t kTwoSecondsAndMore = 2 * kOneSecond + 2204;
inline constexpr std::uint32_t kLastStart = 41233;
inline constexpr int kFileEndColumn = 359;

struct Flags {
    bool indicated, begin, marked;
    friend bool operator==(const Flags&, const Flags&) = default;
};
inline void PrintTo(const Flags& f, std::ostream* os)
{
    *os << "I" << f.indicated << " B" << f.begin << " E" << f.marked;
}

inline Flags flags()
{
    const Marks& m = marksToSetUp();
    return {m.positionIndicated, m.beginMarked, m.markedArea};
}

class ExpandedViewTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_ && startup_->run);
        view_ = state().windows.expandedView;
        bar_ = expandedViewWindows().expandedScrollBar;
        ASSERT_TRUE(platform::isWindow(view_));
        ASSERT_TRUE(platform::isWindow(bar_));
    }

    // The data in the Wave Buffer; the file on disk at the current path holds its WAVE
    // image, or diskBytes bytes when given (only its size is ever measured).
    void load(const std::vector<std::uint8_t>& data, std::uint32_t bits = 8,
              std::optional<std::size_t> diskBytes = std::nullopt)
    {
        loadFormat(data, 22050, 1, bits, diskBytes);
    }

    void loadFormat(const std::vector<std::uint8_t>& data, std::uint32_t rate,
                    std::uint32_t channels, std::uint32_t bits,
                    std::optional<std::size_t> diskBytes = std::nullopt)
    {
        CurrentWave& w = waveToSetUp();
        w.path = dir_.file("fixture.wav");
        writeFile(w.path, diskBytes ? std::vector<std::uint8_t>(*diskBytes, 0)
                                    : waveFileBytes(data, rate, static_cast<std::uint16_t>(channels),
                                                    static_cast<std::uint16_t>(bits)));
        w.buffer = WaveBuffer(data.size());
        std::memcpy(w.buffer.writableData(), data.data(), data.size());
        w.dataBytes = static_cast<std::uint32_t>(data.size());
        w.samplingRate = rate;
        w.channels = channels;
        w.bitsPerSample = bits;
        w.displayedName = "fixture.wav";
        resetViewState();
        document().deriveLength();
        announce(Change::Rescaled);
    }

    void click(int x) { mouse(platform::MessageKind::LButtonDown, x); }
    void release(int x) { mouse(platform::MessageKind::LButtonUp, x); }
    void drag(int from, int to)
    {
        click(from);
        mouse(platform::MessageKind::MouseMove, to);
        release(to);
    }
    void scroll(platform::ScrollCode code, int position = 0)
    {
        platform::sendMessage(view_, platform::Message::scroll(code, bar_, position));
    }
    void stepRight(int times)
    {
        for (int i = 0; i < times; ++i) scroll(platform::ScrollCode::LineRight);
    }
    void stepToTheEnd()
    {
        for (std::int64_t before = -1; p() != before;) {
            before = p();
            scroll(platform::ScrollCode::LineRight);
        }
    }
    // Puts the view at P directly, as no thumb could; the to-bottom request repaints there.
    void standAt(std::int64_t p)
    {
        viewState().scrollPosition = p;
        scroll(platform::ScrollCode::Bottom);
    }
    void markArea(int beginX, int endX)
    {
        click(beginX);
        markBeginClip();
        click(endX);
        markEndClip();
    }

    std::int64_t p() const { return viewState().scrollPosition; }
    std::int64_t n() const { return marksToSetUp().scrollStepCount; }

    platform::Rgb at(int x, int y) const { return platform::surfacePixel(view_, x, y); }
    std::vector<platform::Rgb> surface() const
    {
        std::vector<platform::Rgb> pixels;
        const platform::Rect client = platform::clientRect(view_);
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) pixels.push_back(at(x, y));
        return pixels;
    }

    // The last box was an information box with OK, after a beep.
    void expectBox(const std::string& caption, const std::string& text)
    {
        ASSERT_FALSE(prompter().boxes().empty()) << "no message box";
        const platform::MessageBoxRequest box = prompter().lastBox();
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, platform::Icon::Information);
        EXPECT_EQ(box.buttons, platform::Buttons::Ok);
        EXPECT_TRUE(prompter().beepBefore(prompter().boxes().size() - 1));
    }

    Hwnd view_ = 0;
    Hwnd bar_ = 0;
    TempDir dir_;

private:
    void mouse(platform::MessageKind kind, int x)
    {
        platform::sendMessage(view_, platform::Message::mouse(kind, {x, 40}));
    }
};

// Background bytes on the view's zero line (95) draw nothing but the centre line.
inline std::vector<std::uint8_t> flat(std::size_t bytes)
{
    return std::vector<std::uint8_t>(bytes, 95);
}

}  // namespace ardeko::test
