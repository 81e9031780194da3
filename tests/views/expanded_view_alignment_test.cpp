// The Expanded View shows every mark, band, indicated position and ruler label over the
// samples it stands for, after any sequence of line steps. What the walk draws under each
// column is read back from the window's surface, never computed from the maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/windows/canvas.h"
#include "views/expanded_view_fixture.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko::test {
namespace {

using platform::Rect;
using platform::ScrollCode;

constexpr int kColumns = 632;
constexpr int kDrawnRow = kCentre - 10;  // a unit of byte 140 or 200 reaches it
constexpr int kHighRow = kCentre - 25;   // only a unit of byte 200 reaches it
constexpr int kBandRow = 5;              // above the waveform
constexpr std::uint8_t kLow = 140, kHigh = 200;
constexpr int kNotDrawn = -1;

struct FileCase {
    const char* name;
    std::uint32_t rate, channels, bits;
    std::uint32_t milliseconds;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Steps: R and L line steps, E right until the view stops, T to the left end, M a fresh
// Marked Area clicked at columns 150 and 450 of the view as it stands.
constexpr const char* kSteps = "RRRLRRMRLLELMRT";

class AlignmentTest : public ExpandedViewTest {
protected:
    // A file of flat frames, which draw nothing.
    void loadFrames(std::uint32_t rate, std::uint32_t channels, std::uint32_t bits,
                    std::uint32_t frames)
    {
        rate_ = rate;
        frames_ = frames;
        unitBytes_ = bits / 8;
        loadFormat(std::vector<std::uint8_t>(std::size_t{frames_} * channels * unitBytes_, 95),
                   rate, channels, bits);
    }

    // Every unit of a frame drawn as the given byte (a 16-bit sample by its high byte).
    void setFrame(std::uint32_t frame, std::uint8_t byte)
    {
        CurrentWave& w = waveToSetUp();
        for (std::uint32_t ch = 0; ch < w.channels; ++ch) {
            const std::size_t unit = std::size_t{frame} * w.channels + ch;
            if (unitBytes_ == 1) {
                w.buffer.writableData()[unit] = byte;
            } else {
                w.buffer.writableData()[2 * unit] = 0;
                w.buffer.writableData()[2 * unit + 1] = static_cast<std::uint8_t>(byte - 128);
            }
        }
    }

    void repaint()
    {
        platform::invalidateRect(view_, std::nullopt, true);
        platform::updateWindow(view_);
    }

    bool red(int x, int y) const { return at(x, y) == kRed; }

    // The frame the walk draws under each column, or kNotDrawn: one paint per bit of the
    // frame index, with the frames whose bit is set drawn high. The mark lines, drawn over
    // the waveform, are left out meanwhile. Only the frames of the encoded range are given
    // their index (a long file's view needs far fewer); the rest stay flat and draw nothing.
    std::vector<int> drawnFrames()
    {
        const std::uint32_t from = encodedFrom_, to = std::min(encodedTo_, frames_);
        Marks& m = marksToSetUp();
        const bool begin = m.beginMarked, area = m.markedArea;
        m.beginMarked = m.markedArea = false;
        std::vector<int> frame(kColumns, 0);
        std::vector<bool> drawn(kColumns, false);
        for (int bit = 0; (frames_ >> bit) != 0; ++bit) {
            for (std::uint32_t f = from; f < to; ++f) setFrame(f, (f >> bit) & 1 ? kHigh : kLow);
            repaint();
            for (int x = 0; x < kColumns; ++x) {
                drawn[x] = red(x, kDrawnRow);
                if (red(x, kHighRow)) frame[x] |= 1 << bit;
            }
        }
        for (int x = 0; x < kColumns; ++x)
            if (!drawn[x]) frame[x] = kNotDrawn;
        for (std::uint32_t f = from; f < to; ++f) setFrame(f, 95);
        m.beginMarked = begin;
        m.markedArea = area;
        repaint();
        return frame;
    }

    void step(char what)
    {
        switch (what) {
        case 'R': scroll(ScrollCode::LineRight); break;
        case 'L': scroll(ScrollCode::LineLeft); break;
        case 'E': stepToTheEnd(); break;
        case 'T': scroll(ScrollCode::Top); break;
        case 'M': {
            document().clearMarkedArea();
            const std::vector<int> frame = drawnFrames();
            markArea(150, 450);
            // The indicated line's position is the sample drawn under it.
            EXPECT_EQ(int(marksToSetUp().beginMark), frame[150]);
            if (frame[450] != kNotDrawn) {
                EXPECT_EQ(marksToSetUp().endMark,
                          std::min<std::uint32_t>(frame[450], waveToSetUp().lengthInSamples));
            }
            break;
        }
        default: FAIL() << what;
        }
    }

    // The band covers every column that draws a marked frame and no column further than
    // one from such a column; each line stands on the first column that draws a frame at
    // or after its mark.
    void expectBandOverItsSamples(const std::vector<int>& frame)
    {
        const Marks& m = marksToSetUp();
        const ViewState& v = viewState();
        int first = -1, last = -1;
        for (int x = 0; x < kColumns; ++x) {
            if (frame[x] == kNotDrawn) continue;
            if (std::uint32_t(frame[x]) >= m.beginMark && std::uint32_t(frame[x]) < m.endMark) {
                if (first < 0) first = x;
                last = x;
                EXPECT_EQ(at(x, kBandRow), kBlack) << "marked frame " << frame[x] << " at " << x;
            }
        }
        for (int x = 0; x < kColumns; ++x) {
            if (frame[x] == kNotDrawn || at(x, kBandRow) != kBlack) continue;
            EXPECT_TRUE(first >= 0 && first - 1 <= x && x <= last + 1)
                << "band at column " << x << ", marked columns " << first << ".." << last;
        }
        if (first > 0) {
            EXPECT_NEAR(v.beginLineX, first, 1);
        }
        if (last >= 0 && last + 1 < kColumns && frame[last + 1] != kNotDrawn) {
            EXPECT_NEAR(v.endLineX, last + 1, 1);
        }
    }

    // Every column maps to the frame drawn under it (the indicated position, Mrk B Clip,
    // Mrk E Clip, Insert and Mix all take this map).
    void expectColumnsMapToTheirFrames(const std::vector<int>& frame)
    {
        for (int x = 0; x < kColumns; ++x) {
            if (frame[x] != kNotDrawn) {
                ASSERT_EQ(int(ColumnToPosition(static_cast<std::int16_t>(x))), frame[x]) << x;
            }
        }
    }

    // Each ruler label reads the time of the frame under its tick, to the hundredth: the
    // label's pixels equal that time's text drawn afresh in its place.
    void expectLabelsTellTheTimeUnderTheirTicks(const std::vector<int>& frame)
    {
        for (int k = 1; k <= 7; ++k) {
            const int tick = 79 * k;
            if (frame[tick] == kNotDrawn) continue;
            SCOPED_TRACE("tick " + std::to_string(k));
            const std::uint64_t hundredths = std::uint64_t(frame[tick]) * 100u / rate_;
            EXPECT_EQ(expandedRulerHundredths(k), hundredths);
            const Rect area{tick - 32, 127, tick + 47, 141};
            const std::vector<platform::Rgb> painted = pixels(area);
            platform::drawInWindow(view_, [&](platform::Canvas& canvas) {
                canvas.fillRect(area, kYellow);
                canvas.text(area.left, area.top, FormatHundredths(hundredths));
            });
            EXPECT_TRUE(pixels(area) == painted) << "the label should read" << FormatHundredths(hundredths);
        }
        repaint();
    }

    // A mark dropped where its line is drawn keeps its sample.
    void expectDropsOnTheLinesKeepTheMarks()
    {
        const ViewState& v = viewState();
        Marks& m = marksToSetUp();
        const bool apart = std::abs(v.endColumn - v.beginColumn) >= 14;
        for (const bool end : {true, false}) {
            const int line = end ? v.endLineX : v.beginLineX;
            if (line <= 0 || line >= kColumns || (!end && !apart)) continue;
            const std::uint32_t before = end ? m.endMark : m.beginMark;
            drag(line, line);
            EXPECT_EQ(end ? m.endMark : m.beginMark, before) << (end ? "end" : "begin");
            EXPECT_EQ(end ? v.endLineX : v.beginLineX, line);
        }
        EXPECT_TRUE(prompter().boxes().empty());
    }

    // The maps, the band, the lines and the labels over the frames drawn under the columns.
    void expectAllStandOverTheirSamples(const std::vector<int>& frame)
    {
        expectColumnsMapToTheirFrames(frame);
        expectBandOverItsSamples(frame);
        expectLabelsTellTheTimeUnderTheirTicks(frame);
        expectDropsOnTheLinesKeepTheMarks();
    }

    std::vector<platform::Rgb> pixels(const Rect& area) const
    {
        std::vector<platform::Rgb> result;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) result.push_back(at(x, y));
        return result;
    }

    std::uint32_t rate_ = 0;
    std::uint32_t frames_ = 0;
    std::uint32_t encodedFrom_ = 0, encodedTo_ = UINT32_MAX;  // frames from..to-1
    std::uint32_t unitBytes_ = 1;
};

class ExpandedViewAlignmentTest : public AlignmentTest,
                                  public ::testing::WithParamInterface<FileCase> {
protected:
    void SetUp() override
    {
        AlignmentTest::SetUp();
        const FileCase& c = GetParam();
        loadFrames(c.rate, c.channels, c.bits, c.rate * c.milliseconds / 1000);
    }
};

TEST_P(ExpandedViewAlignmentTest, MarksBandsLinesAndLabelsStandOverTheirSamples)
{
    markArea(100, 300);
    const std::string steps = std::string("-") + kSteps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("after " + steps.substr(1, i) + ", P = " + std::to_string(p()));
        if (i > 0) step(steps[i]);
        const std::vector<int> frame = drawnFrames();
        ASSERT_NE(frame[0], kNotDrawn);
        expectAllStandOverTheirSamples(frame);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExpandedViewAlignmentTest,
    ::testing::Values(FileCase{"mono8bit22050Hz2s", 22050, 1, 8, 2000},
                      FileCase{"mono8bit22050Hz1s53", 22050, 1, 8, 1530},
                      FileCase{"mono8bit11025Hz3s07", 11025, 1, 8, 3070},
                      FileCase{"mono8bit44100Hz0s87", 44100, 1, 8, 870},
                      FileCase{"stereo8bit22050Hz1s26", 22050, 2, 8, 1260},
                      FileCase{"mono16bit22050Hz1s53", 22050, 1, 16, 1530},
                      FileCase{"stereo16bit11025Hz2s", 11025, 2, 16, 2000},
                      FileCase{"stereo16bit44100Hz1s", 44100, 2, 16, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// Four hundred seconds at 11025 Hz: a scroll range of 40000 hundredths, past what 16 bits
// hold. The view at P shows the samples from P hundredths of a second on.
constexpr std::uint32_t kLongRate = 11025;
constexpr std::uint32_t kLongFrames = 400 * kLongRate;

// Where the right arrow stops, the view showing the file's end.
constexpr std::int64_t kLongLastP = 36003;

class LongFileAlignmentTest : public AlignmentTest,
                              public ::testing::WithParamInterface<FileCase> {
protected:
    void SetUp() override
    {
        AlignmentTest::SetUp();
        const FileCase& c = GetParam();
        ASSERT_EQ(std::uint64_t{c.rate} * c.milliseconds / 1000, kLongFrames);
        loadFrames(c.rate, c.channels, c.bits, kLongFrames);
    }

    // The view shows about a tenth of the file: index a fifth from just before P's time.
    void encodeAroundTheView()
    {
        const auto start = static_cast<std::uint32_t>(p() * rate_ / 100);
        encodedFrom_ = start > 1000 ? start - 1000 : 0;
        encodedTo_ = start + kLongFrames / 5;
    }
};

TEST_P(LongFileAlignmentTest, EveryScrollPositionShowsMarksAndLabelsOverTheSamplesOfItsTime)
{
    ASSERT_EQ(marksToSetUp().expandedScrollMax, 40000);
    EXPECT_EQ(platform::scrollRangeMax(bar_), 40000);
    // Where the view is put, and the steps (as in kSteps) taken from there.
    const struct {
        std::int64_t from;
        const char* steps;
        std::int64_t p;
        bool showsTheEnd;
    } cases[] = {
        {0, "M", 0, false},
        {32758, "RRRM", 32791, false},  // across 32767
        {33066, "LLM", 33044, false},
        {0, "EM", kLongLastP, true},  // 3273 steps: a user holding the right arrow down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from P = " + std::to_string(c.from) + " after " + c.steps);
        document().clearMarkedArea();
        standAt(c.from);
        for (const char* s = c.steps; *s; ++s) {
            encodeAroundTheView();
            step(*s);
        }
        ASSERT_EQ(p(), c.p);
        EXPECT_EQ(platform::scrollPos(bar_), c.p);
        encodeAroundTheView();
        const std::vector<int> frame = drawnFrames();
        EXPECT_EQ(frame[0], c.p * rate_ / 100);
        const auto drawn = static_cast<int>(
            std::find(frame.begin(), frame.end(), kNotDrawn) - frame.begin());
        if (c.showsTheEnd) {
            EXPECT_GT(frame[drawn - 1], int(kLongFrames - rate_ / 5))
                << "the last fifth of a second is out of reach";
        } else {
            EXPECT_EQ(drawn, kColumns);
        }
        expectAllStandOverTheirSamples(frame);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LongFileAlignmentTest,
    ::testing::Values(FileCase{"mono8bit11025Hz400s", kLongRate, 1, 8, 400000},
                      FileCase{"stereo16bit11025Hz400s", kLongRate, 2, 16, 400000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ardeko::test
