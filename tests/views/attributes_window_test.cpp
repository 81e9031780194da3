// The WaveFile Attributes window: the lines it builds for each format, and that they are
// drawn in their rows.
#include "views/attributes_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/program_state.h"
#include "platform/windows/menu.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Rgb;

// Runs the program with no file open and keeps the handle of its attributes window. Tests either
// set the wave state directly and call repaint(), or go through the menu and rely on the program's
// own repainting.
class AttributesWindowTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        // A fatal failure here in SetUp keeps the test body from running, so tests can use the
        // window without checking it.
        ASSERT_TRUE(startup_ && startup_->run);
        window_ = state().windows.attributes;
        ASSERT_TRUE(platform::isWindow(window_));
    }

    void repaint()
    {
        platform::invalidateRect(window_, std::nullopt, true);
        platform::updateWindow(window_);
    }

    // Text pixels in the band of rows [top, top + 16) between two columns.
    int darkPixels(int top, int left, int right) const
    {
        int dark = 0;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < right; ++x) {
                const Rgb p = platform::surfacePixel(window_, x, y);
                // All three channels must be dark, so a strong colour such as (255, 0, 0) does not
                // count as text.
                if (p.r < 128 && p.g < 128 && p.b < 128) ++dark;
            }
        return dark;
    }

    Hwnd window_ = 0;
};

struct FormatCase {
    std::uint32_t dataBytes, rate, channels, bits;
    const char* size;
    const char* rateText;
    const char* bitsText;
    const char* channelsText;
};

TEST_F(AttributesWindowTest, FiveLinesForAnOpenFile)
{
    const FormatCase cases[] = {
        {22050, 22050, 1, 8, "22050 bytes", "22.05 Khz", "8", "1 (Mono)"},
        {44100, 11025, 2, 16, "44100 bytes", "11.025 Khz", "16", "2 (Stereo)"},
        {176400, 44100, 2, 16, "176400 bytes", "44.1 Khz", "16", "2 (Stereo)"},
        // Every other rate reads as the CD rate.
        {8000, 8000, 1, 8, "8000 bytes", "44.1 Khz", "8", "1 (Mono)"},
        {96000, 48000, 1, 16, "96000 bytes", "44.1 Khz", "16", "1 (Mono)"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.size);
        CurrentWave& w = waveToSetUp();
        // The buffer and dataBytes are set to the same size, as the size line and the wave itself
        // should agree.
        w.buffer = WaveBuffer(c.dataBytes);
        w.dataBytes = c.dataBytes;
        w.samplingRate = c.rate;
        w.channels = c.channels;
        w.bitsPerSample = c.bits;
        w.displayedName = "SONG.WAV";
        const std::vector<AttributeLine> expected{
            {"WaveFile Name:", "SONG.WAV"},
            {"Space Occupied on Drive:", c.size},
            {"Sampling Rate:", c.rateText},
            {"Bits Per Sample:", c.bitsText},
            {"No. of Channels:", c.channelsText},
        };
        EXPECT_EQ(attributeLines(), expected);

        repaint();
        for (int line = 0; line < 5; ++line) {
            SCOPED_TRACE(line);
            const int top = 1 + 16 * line;
            EXPECT_GT(darkPixels(top, 12, 195), 0) << "label";
            EXPECT_GT(darkPixels(top, 195, 316), 0) << "value";
        }
    }
}

TEST_F(AttributesWindowTest, OnlyTheNameWithoutAFile)
{
    const std::vector<AttributeLine> nameOnly{{"WaveFile Name:", "No File Selected"}};
    EXPECT_EQ(attributeLines(), nameOnly);
    repaint();
    EXPECT_GT(darkPixels(1, 12, 195), 0);
    EXPECT_GT(darkPixels(1, 195, 316), 0);
    for (int top : {17, 33, 49, 65}) EXPECT_EQ(darkPixels(top, 0, 316), 0) << top;

    // The name is compared without regard to case.
    waveToSetUp().displayedName = "no file selected";
    // With a size set, the single line expected next shows that the name decides, not the byte
    // count.
    waveToSetUp().dataBytes = 22050;
    EXPECT_EQ(attributeLines().size(), 1u);
}

TEST_F(AttributesWindowTest, OpenAndCloseThroughTheMenuRepaintTheWindow)
{
    test::TempDir dir;
    const std::string path = dir.file("song.wav");
    test::writeFile(path, test::waveFileBytes(std::vector<std::uint8_t>(22050, 128)));
    // The choice has to be queued before the menu command: an unscripted dialog is cancelled, and
    // no file would open.
    prompter().chooseFile(path);
    platform::chooseMenuItem(state().windows.main, cmd::OpenWaveFile);
    ASSERT_TRUE(waveToSetUp().isOpen());
    // No repaint() comes before this, so the new lines must have been painted as a result of the
    // command itself. The same holds after closing.
    for (int top : {17, 33, 49, 65}) EXPECT_GT(darkPixels(top, 195, 316), 0) << top;

    platform::chooseMenuItem(state().windows.main, cmd::CloseCurrentWaveFile);
    ASSERT_FALSE(waveToSetUp().isOpen());
    for (int top : {17, 33, 49, 65}) EXPECT_EQ(darkPixels(top, 0, 316), 0) << top;
}

}  // namespace
}  // namespace ardeko
