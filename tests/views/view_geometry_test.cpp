// The view maps and time read-outs, with expected values worked out by hand from the rules.
#include "views/view_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/loop_play.h"
#include "core/change_notice.h"
#include "core/program_state.h"
#include "core/time_text.h"
#include "storage/wave_columns.h"
#include "platform/windows/controls.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "shell/view_responses.h"
#include "views/expanded_view.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

// A WaveFile as the reader leaves it: format and data size set, lengths derived, then the
// geometry. The maps never read the samples, so no Wave Buffer is needed.
void loadFile(std::uint32_t dataBytes, std::uint32_t rate, std::uint32_t channels,
              std::uint32_t bits)
{
    CurrentWave& w = waveToSetUp();
    w.dataBytes = dataBytes;
    w.samplingRate = rate;
    w.channels = channels;
    w.bitsPerSample = bits;
    document().deriveLength();
    announce(Change::Rescaled);
}

class ViewGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        // The views follow a new geometry on its notice; start-up is not run here.
        registerViewResponses();
    }
    void TearDown() override
    {
        forgetChangeResponses();
        resetProgramState();
    }
};

struct FileCase {
    const char* what;
    std::uint32_t dataBytes, rate, channels, bits;
    std::uint32_t totalTenths, length, perColumn, span, step;
    std::int32_t tickSpan;
    std::int64_t scrollMax;
};

TEST_F(ViewGeometryTest, DerivedFieldsOfEachFile)
{
    const FileCase cases[] = {
        {"one second, 8-bit mono", 22050, 22050, 1, 8, 10, 22050, 39, 2528, 2425, 315, 100},
        {"one second, 8-bit stereo", 44100, 22050, 2, 8, 10, 22050, 39, 2212, 4851, 276, 100},
        // 16-bit data counts samples, so it reads its true length.
        {"one second, 16-bit mono", 44100, 22050, 1, 16, 10, 22050, 39, 2528, 2425, 315, 100},
        {"one second, 16-bit stereo", 88200, 22050, 2, 16, 10, 22050, 39, 2212, 4851, 276,
         100},
        {"under 11 scroll units", 2205, 22050, 1, 8, 1, 2205, 4, 632, 2425, 78, 32767},
        // D x 100 wraps 32 bits here: the wrapped product would give a maximum of 31974.
        {"50 M units", 50000000, 22050, 1, 8, 22675, 49998375, 87258, 4992168, 2425, 623035,
         226757},
        // V x 79 = 2366287632 passes 31 bits: a signed 32-bit product would be negative.
        {"300 M units", 300000000, 22050, 1, 8, 136054, 299999070, 523559, 29953008, 2425,
         3738211, 1360544},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        loadFile(c.dataBytes, c.rate, c.channels, c.bits);
        EXPECT_EQ(waveToSetUp().totalTenths, c.totalTenths);
        EXPECT_EQ(waveToSetUp().lengthInSamples, c.length);
        EXPECT_EQ(CompressedSamplesPerColumn(), c.perColumn);
        EXPECT_EQ(viewGeometry().compressedBytesPerColumn, c.perColumn * c.channels);
        EXPECT_EQ(viewGeometry().expandedSpan, c.span);
        EXPECT_EQ(viewGeometry().scrollStepSize, c.step);
        EXPECT_EQ(viewGeometry().tickSpan, c.tickSpan);
        EXPECT_EQ(marksToSetUp().expandedScrollMax, c.scrollMax);
    }
}

TEST_F(ViewGeometryTest, ProgressRateOfMonoAndStereo)
{
    loadFile(22050, 22050, 1, 8);
    // 22050 / 10 / 0.9 = 2450 pixels' worth per second over 39 positions per column.
    EXPECT_NEAR(viewGeometry().progressPixelsPerTick, 2450.0 / 39.0, 1e-9);

    resetProgramState();
    loadFile(44100, 22050, 2, 8);
    EXPECT_NEAR(viewGeometry().progressPixelsPerTick, 4900.0 / 78.0, 1e-9);
}

TEST_F(ViewGeometryTest, ScrollMaximumReachesTheEndOfAnyFile)
{
    const struct {
        std::uint32_t dataBytes, rate, channels, bits;
        std::int64_t scrollMax;
    } cases[] = {
        // At 10000 Hz mono, M = D x 100 / R is D / 100.
        {1000, 10000, 1, 8, 32767},     // M = 10: below 11 units
        {1100, 10000, 1, 8, 11},        // M = 11
        {3276700, 10000, 1, 8, 32767},  // M = 32767
        {3276800, 10000, 1, 8, 32768},  // M = 32768 would read as -32768 in 16 bits
        {3277900, 10000, 1, 8, 32779},  // M = 32779, cut to 32767 in 16 bits
        // 101 minutes of 16-bit stereo at 44100 Hz: 606000 hundredths.
        {1068984000, 44100, 2, 16, 606000},
        // The largest data chunk at 8000 Hz, and at 100 Hz, where M passes 31 bits.
        {4294967295u, 8000, 1, 8, 53687091},
        {4294967295u, 100, 1, 8, 4294967295},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataBytes);
        resetProgramState();
        loadFile(c.dataBytes, c.rate, c.channels, c.bits);
        EXPECT_EQ(marksToSetUp().expandedScrollMax, c.scrollMax);
    }
}

TEST_F(ViewGeometryTest, FileShorterThanATenthKeepsTheResetViews)
{
    viewGeometry().expandedSpan = 1234;
    marksToSetUp().expandedScrollMax = 77;
    viewState().cursorRect = {};
    loadFile(2204, 22050, 1, 8);  // L = 0
    EXPECT_EQ(waveToSetUp().lengthInSamples, 0u);
    EXPECT_EQ(viewState().cursorRect, (platform::Rect{29, 0, 31, 30}));
    EXPECT_EQ(viewGeometry().expandedSpan, 1234u);
    EXPECT_EQ(marksToSetUp().expandedScrollMax, 77);
}

TEST_F(ViewGeometryTest, CompressedColumnsStayInsideTheStrip)
{
    for (std::uint32_t length = 1; length <= 200000; ++length) {
        waveToSetUp().lengthInSamples = length;
        ASSERT_LE(CompressedColumn(length), 602) << "L = " << length;
    }
    waveToSetUp().lengthInSamples = 500;  // one position per column
    EXPECT_EQ(CompressedColumn(0), 30);
    EXPECT_EQ(CompressedColumn(572), 602);
    EXPECT_EQ(CompressedColumn(70000), 602);
    EXPECT_EQ(CompressedColumn(0xFFFFFFFFu), 602);  // the sum must not wrap to 29

    waveToSetUp().lengthInSamples = 22050;  // 39 positions per column
    EXPECT_EQ(CompressedColumn(3900), 130);
    EXPECT_EQ(CompressedColumn(22050), 595);
    EXPECT_EQ(CursorColumn(0), 29);
    EXPECT_EQ(CursorColumn(3900), 129);
    EXPECT_EQ(CursorColumn(22050), 594);
}

// P as the scroll handling leaves it after a step; the maps read only the start offset.
void standAt(std::int64_t p)
{
    viewState().scrollPosition = p;
    waveToSetUp().expandedStartOffset =
        static_cast<std::uint32_t>(std::uint64_t(p) * waveToSetUp().samplingRate * waveToSetUp().channels / 100u);
}

// The waveform walk reads one unit every D / 6330 + 1 from the draw start; the maps count
// in the same units from the same start.
TEST_F(ViewGeometryTest, ColumnsAndPositionsOfTheExpandedView)
{
    loadFile(22050, 22050, 1, 8);  // 4 units per column
    EXPECT_EQ(expandedUnitsPerColumn(), 4u);
    EXPECT_EQ(ExpandedOrigin(), 0u);
    EXPECT_EQ(ColumnToPosition(0), 0u);
    EXPECT_EQ(ColumnToPosition(631), 2524u);

    standAt(11);  // 11 x 22050 / 100 = 2425.5: the drawing starts at unit 2425
    EXPECT_EQ(expandedDrawStart(), 2425u);
    EXPECT_EQ(ExpandedOrigin(), 2425u);
    EXPECT_EQ(ColumnToPosition(100), 2825u);
    EXPECT_EQ(PositionToColumn(2825), 100);
    EXPECT_EQ(PositionToColumn(2826), 101) << "the first column drawing it or a later one";
    EXPECT_EQ(PositionToColumn(2424), 0);
    EXPECT_EQ(PositionToColumn(2425 - 58), -14) << "left of the origin: negative";
    EXPECT_EQ(ColumnToPosition(-5), 2405u);
    EXPECT_EQ(ColumnToPosition(-700), 0u);
    EXPECT_EQ(PositionToColumn(100u - 158u), 32767) << "a wrapped position is far right";

    resetProgramState();
    loadFile(44100, 22050, 2, 8);  // stereo, 7 units per column
    standAt(11);                   // unit 4851 is the right channel of position 2425
    EXPECT_EQ(ExpandedOrigin(), 2425u);
    EXPECT_EQ(ColumnToPosition(1), 2429u);  // unit 4858
    EXPECT_EQ(PositionToColumn(2429), 1);
}

TEST_F(ViewGeometryTest, NearTheDataEndTheDrawingStartIsHeldBack)
{
    // A tenth of a second of 16-bit stereo at 44100 Hz: 8820 units, scroll maximum 32767.
    loadFile(17640, 44100, 2, 16);
    ASSERT_EQ(marksToSetUp().expandedScrollMax, 32767);
    standAt(11);  // 9702 lies beyond the last draw offset
    EXPECT_EQ(expandedLastDrawOffset(), 8820 - 634);
    EXPECT_EQ(expandedDrawStart(), 8186u);
    EXPECT_EQ(ExpandedOrigin(), 4093u);
}

TEST_F(ViewGeometryTest, LargeFileColumnsDoNotWrap)
{
    loadFile(300000000, 22050, 1, 8);  // 47394 units per column: 633 x that x 100 passes 32 bits
    standAt(30000);
    const std::uint32_t origin = 30000u * 22050u / 100u;
    EXPECT_EQ(ColumnToPosition(600), origin + 600u * 47394u);
    EXPECT_EQ(PositionToColumn(origin + 600u * 47394u), 600);
    EXPECT_EQ(PositionToColumn(origin + 600u * 47394u + 1u), 601);

    // Past 2^31 units the view still starts where P says, up to the last minute.
    resetProgramState();
    loadFile(4000000000u, 22050, 1, 8);  // 50 hours 23 minutes, M = 18140589
    ASSERT_EQ(marksToSetUp().expandedScrollMax, 18140589);
    for (const std::int64_t p : {std::int64_t{9740000}, std::int64_t{18134589}}) {
        SCOPED_TRACE(p);
        standAt(p);
        const auto start = static_cast<std::uint32_t>(p * 22050 / 100);
        EXPECT_EQ(expandedDrawStart(), start);
        EXPECT_EQ(ColumnToPosition(0), start);
        EXPECT_EQ(ColumnToPosition(1), start + 631912u);  // D / 6330 + 1 units a column
    }
}

TEST_F(ViewGeometryTest, MarkColumnsClampToTheView)
{
    loadFile(22050, 22050, 1, 8);
    standAt(11);  // origin 2425, 4 positions per column
    EXPECT_EQ(markColumns(2425 + 4 * 300), (MarkColumns{300, 300}));
    EXPECT_EQ(markColumns(2425 + 4 * 633), (MarkColumns{633, 633}));
    EXPECT_EQ(markColumns(2425 + 4 * 1916), (MarkColumns{1916, 633}));
    EXPECT_EQ(markColumns(2425 + 4), (MarkColumns{1, 1}));
    EXPECT_EQ(markColumns(2425), (MarkColumns{0, 0}));
    EXPECT_EQ(markColumns(425), (MarkColumns{-500, 0}));
}

TEST_F(ViewGeometryTest, TimeStrings)
{
    EXPECT_EQ(FormatTenths(754), " 01:15.4");
    EXPECT_EQ(FormatTenths(0), " 00:00.0");
    EXPECT_EQ(FormatTenths(36000), " 60:00.0");
    EXPECT_EQ(FormatHundredths(7543), " 01:15.43");
    EXPECT_EQ(FormatHundredths(5999), " 00:59.99");
    EXPECT_EQ(FormatHundredths(6000), " 01:00.00");
    EXPECT_EQ(FormatHundredths(5), " 00:00.05");
    // More than 65535 seconds (over 18 hours): the seconds must not wrap to 16 bits.
    EXPECT_EQ(FormatTenths(700000), " 1166:40.0");
    EXPECT_EQ(FormatHundredths(7000000), " 1166:40.00");
    EXPECT_EQ(SplitTenths(754), (TimeParts{1, 15, 4}));
    EXPECT_EQ(SplitHundredths(7543), (TimeParts{1, 15, 43}));
    EXPECT_EQ(clockText({5, 3, 7}, 1), "05:03.7");
}

TEST_F(ViewGeometryTest, CompressedRulerLabels)
{
    loadFile(22050, 22050, 1, 8);  // T10 = 10
    const std::vector<std::uint32_t> oneSecond = {1, 3, 5, 6, 8, 10};
    for (int label = 1; label <= 6; ++label)
        EXPECT_EQ(compressedRulerTenths(label), oneSecond[label - 1]) << "label " << label;

    resetProgramState();
    loadFile(39690000, 11025, 1, 8);  // one hour: T10 = 36000, beyond 16 signed bits
    EXPECT_EQ(FormatTenths(compressedRulerTenths(1)), " 10:00.0");
    EXPECT_EQ(FormatTenths(compressedRulerTenths(4)), " 40:00.0");
    EXPECT_EQ(FormatTenths(compressedRulerTenths(6)), " 60:00.0");
}

// Each label reads the time of the sample drawn under its tick (column 79 x k).
TEST_F(ViewGeometryTest, ExpandedRulerLabels)
{
    loadFile(22050, 22050, 1, 8);
    EXPECT_EQ(expandedRulerHundredths(1), 1u);  // position 316: 1.43 hundredths
    standAt(22);                                // the drawing starts at 4851
    EXPECT_EQ(expandedRulerHundredths(1), 23u);  // 5167
    EXPECT_EQ(expandedRulerHundredths(7), 32u);  // 7063
    EXPECT_EQ(FormatHundredths(expandedRulerHundredths(7)), " 00:00.32");

}

TEST_F(ViewGeometryTest, LoopLengthFromThePlayStart)
{
    loadFile(220500, 22050, 1, 8);  // ten seconds, L = 220500
    marksToSetUp().playStart = 220500 - 116865;  // 5.3 s before the end
    EXPECT_EQ(LoopLengthTenths(), (TimeParts{0, 5, 3}));
    EXPECT_EQ(loopTimes().totalTenths, 100u);
    EXPECT_EQ(loopTimes().elapsed, 47.0);
    EXPECT_EQ(loopTimes().remaining, 53u);
    EXPECT_EQ(loopTimes().minutes, 0);
    EXPECT_EQ(loopTimes().seconds, 5);
    EXPECT_EQ(loopTimes().tenths, 3);

    marksToSetUp().playStart = 220500;
    EXPECT_EQ(LoopLengthTenths(), (TimeParts{0, 0, 0}));

    resetProgramState();
    loadFile(42997500, 11025, 1, 8);  // 65 minutes
    EXPECT_EQ(LoopLengthTenths(), (TimeParts{65, 0, 0}));

    resetProgramState();
    loadFile(79380000, 11025, 1, 8);  // two hours: 72000 tenths would wrap 16 bits to 6464
    EXPECT_EQ(LoopLengthTenths(), (TimeParts{120, 0, 0}));
    EXPECT_EQ(loopTimes().minutes, 120);
}

// A window class that notes what the recomputation does to the two views.
struct Seen {
    platform::MessageKind kind;
    bool cursorPaint;
    int scrollCode;
    Hwnd source;
    int rangeMax;
    std::int64_t scrollMaxAtArrival;
};
std::vector<std::pair<Hwnd, Seen>> seen;

long probeProcedure(Hwnd window, const platform::Message& message)
{
    if (message.kind == platform::MessageKind::Paint ||
        message.kind == platform::MessageKind::HScroll) {
        const Hwnd bar = expandedViewWindows().expandedScrollBar;
        seen.push_back({window,
                        {message.kind, viewState().cursorPaint, message.id, message.source,
                         bar ? platform::scrollRangeMax(bar) : -1, marksToSetUp().expandedScrollMax}});
    }
    return platform::defWindowProc(window, message);
}

class ViewGeometryWindowsTest : public ViewGeometryTest {
protected:
    void SetUp() override
    {
        ViewGeometryTest::SetUp();
        seen.clear();
        // Registered once for the whole run; a second registration is refused harmlessly.
        platform::registerClass({"GeometryProbe", probeProcedure, platform::Rgb{255, 255, 191},
                                 platform::kArrowCursor});
        host_ = platform::createWindow(
            {"GeometryProbe", "host", platform::WindowKind::Main, {0, 0, 640, 480}, 0, true, 0});
        compressed_ = platform::createWindow({"GeometryProbe", "", platform::WindowKind::Child,
                                              {0, 0, 632, 47}, host_, true, 1});
        expanded_ = platform::createWindow({"GeometryProbe", "", platform::WindowKind::Child,
                                            {0, 100, 632, 157}, host_, true, 2});
        scrollBar_ = platform::createControl(
            expanded_, {platform::ControlKind::HScrollBar, "", 3, {0, 141, 633, 158}, true});
        platform::processPendingMessages();
        seen.clear();
        WindowHandles& w = state().windows;
        w.compressedView = compressed_;
        w.expandedView = expanded_;
        expandedViewWindows().expandedScrollBar = scrollBar_;
    }
    void TearDown() override
    {
        platform::destroyWindow(host_);
        ViewGeometryTest::TearDown();
    }

    std::vector<Seen> seenBy(Hwnd window) const
    {
        std::vector<Seen> result;
        for (const auto& [w, s] : seen)
            if (w == window) result.push_back(s);
        return result;
    }

    Hwnd host_ = 0, compressed_ = 0, expanded_ = 0, scrollBar_ = 0;
};

TEST_F(ViewGeometryWindowsTest, RepaintsTheStripAndScrollsTheExpandedViewToItsStart)
{
    viewState().cursorRect = {200, 0, 202, 30};
    loadFile(22050, 22050, 1, 8);

    // The waveform area in full, then the cursor at its start in cursor mode.
    const std::vector<Seen> strip = seenBy(compressed_);
    ASSERT_EQ(strip.size(), 2u);
    EXPECT_FALSE(strip[0].cursorPaint);
    EXPECT_TRUE(strip[1].cursorPaint);
    EXPECT_FALSE(viewState().cursorPaint);
    EXPECT_EQ(viewState().cursorRect, (platform::Rect{29, 0, 31, 30}));

    // The range is set before the to-the-top request arrives from the scroll bar.
    const std::vector<Seen> view = seenBy(expanded_);
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view[0].kind, platform::MessageKind::HScroll);
    EXPECT_EQ(view[0].scrollCode, static_cast<int>(platform::ScrollCode::Top));
    EXPECT_EQ(view[0].source, scrollBar_);
    EXPECT_EQ(view[0].rangeMax, 100);
    EXPECT_EQ(view[0].scrollMaxAtArrival, 100);
    EXPECT_EQ(platform::scrollRangeMin(scrollBar_), 0);
    EXPECT_EQ(platform::scrollRangeMax(scrollBar_), 100);
}

TEST_F(ViewGeometryWindowsTest, ReloadWithoutATenthOnlyRepaintsTheStrip)
{
    platform::setScrollRange(scrollBar_, 0, 55);
    loadFile(2204, 22050, 1, 8);  // L = 0
    EXPECT_EQ(seenBy(compressed_).size(), 2u);
    EXPECT_TRUE(seenBy(expanded_).empty());
    EXPECT_EQ(platform::scrollRangeMax(scrollBar_), 55);
}

// Past the bar's int, the bar shows the range and the thumb scaled down alike, while P keeps
// every unit.
TEST_F(ViewGeometryWindowsTest, ARangeBeyondTheBarsIntIsShownScaled)
{
    loadFile(4294967295u, 100, 1, 8);  // M = 4294967295 hundredths at 100 Hz
    ViewState& v = viewState();
    ASSERT_EQ(v.scrollRangeMax, 4294967295);
    const int barMax = platform::scrollRangeMax(scrollBar_);
    EXPECT_GT(barMax, 1 << 30);
    for (const std::int64_t p : {std::int64_t{0}, std::int64_t{2147483647}, std::int64_t{4294967295}}) {
        SCOPED_TRACE(p);
        v.scrollPosition = p;
        showExpandedScrollPosition();
        EXPECT_NEAR(platform::scrollPos(scrollBar_) * 1.0 / barMax, p * 1.0 / v.scrollRangeMax, 1e-9);
        EXPECT_EQ(v.scrollPosition, p);
    }

    setExpandedScrollRange(606000);  // 101 minutes of anything: shown as it is
    EXPECT_EQ(platform::scrollRangeMax(scrollBar_), 606000);
}

}  // namespace
}  // namespace ardeko
