// Drawing is pixel-exact: lines leave out their end point, wide pens widen across the
// line, rectangles are half-open with the outline inside, and nothing lands outside the
// update region.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/windows/canvas.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/child_process.h"
#include "window_fixture.h"

namespace ardeko::platform::wintest {
namespace {

// Checks Canvas drawing by painting into a child window and reading the pixels of its surface
// back. A test hands its drawing to paint(), which installs it as the painter and forces an
// update, and drawn() then gathers the pixels that differ from the child's background. Comparing
// that set finds stray pixels as well as missing ones but says nothing of colour, so colours are
// read one pixel at a time. The last test works at device resolution in a second process.
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

using Pixels = std::set<std::pair<int, int>>;

class CanvasTest : public WindowSystemTest {
protected:
    void SetUp() override
    {
        WindowSystemTest::SetUp();
        window_ = child(main_, at(0, 0, 64, 48));
        processPendingMessages();
    }

    // Paints the whole client once with the drawing, on the background.
    void paint(std::function<void(Canvas&)> draw, std::optional<Rect> region = std::nullopt)
    {
        painter() = [draw](Hwnd, Canvas& c) { draw(c); };
        invalidateRect(window_, region, true);
        // The paint has to happen inside this call: the painter is cleared right after it, and
        // some drawings capture the test's locals by reference.
        updateWindow(window_);
        painter() = nullptr;
    }

    // Every pixel that is not the background.
    Pixels drawn() const
    {
        Pixels set;
        // The bounds repeat the 64 x 48 client made in SetUp() and have to change with it. A pixel
        // drawn in kChildBlue itself is not found.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (surfacePixel(window_, x, y) != kChildBlue) set.insert({x, y});
        return set;
    }

    Hwnd window_ = 0;
};

struct LineCase {
    const char* name;
    int width;
    Point from, to;
    Pixels expected;
};

class LineTest : public CanvasTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, CoversExactlyItsPixels)
{
    const LineCase& c = GetParam();
    paint([&](Canvas& canvas) {
        canvas.setPen(kBlack, c.width);
        canvas.line(c.from.x, c.from.y, c.to.x, c.to.y);
    });
    EXPECT_EQ(drawn(), c.expected);
}

// The end left out is the one passed second, not the larger coordinate: from 8 to 5 covers 8, 7
// and 6. Width 2 puts its extra pixel on the lower side, so at x = 5 it covers columns 4 and 5,
// while width 3 at y = 10 covers rows 9 to 11. The names become part of the test names, so they
// must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(
        LineCase{"VerticalOnePixel", 1, {5, 31}, {5, 33}, {{5, 31}, {5, 32}}},
        LineCase{"VerticalTwoPixels", 2, {5, 31}, {5, 33}, {{4, 31}, {5, 31}, {4, 32}, {5, 32}}},
        LineCase{"HorizontalLeftward", 1, {8, 2}, {5, 2}, {{8, 2}, {7, 2}, {6, 2}}},
        LineCase{"HorizontalThreePixels", 3, {1, 10}, {3, 10},
                 {{1, 9}, {1, 10}, {1, 11}, {2, 9}, {2, 10}, {2, 11}}},
        LineCase{"Diagonal", 1, {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        LineCase{"Shallow", 1, {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        LineCase{"SinglePointIsNothing", 1, {7, 7}, {7, 7}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The corner (2, 0) is left out by the first segment as its end and drawn by the second as its
// start; (2, 2) stays empty.
TEST_F(CanvasTest, LineToContinuesFromTheLastPoint)
{
    paint([](Canvas& c) {
        c.moveTo(0, 0);
        c.lineTo(2, 0);
        c.lineTo(2, 2);
    });
    EXPECT_EQ(drawn(), (Pixels{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
}

// Columns 10 to 13 and rows 10 to 12 are covered: ten outline pixels, and two inside at (11, 11)
// and (12, 11).
TEST_F(CanvasTest, RectangleOutlinesInsideWithThePenAndFillsWithTheBrush)
{
    paint([](Canvas& c) {
        c.setPen(kRed);
        c.setBrush(kGreen);
        c.rectangle({10, 10, 14, 13});
    });
    EXPECT_EQ(surfacePixel(window_, 10, 10), kRed);
    EXPECT_EQ(surfacePixel(window_, 13, 12), kRed);
    EXPECT_EQ(surfacePixel(window_, 11, 11), kGreen);
    EXPECT_EQ(surfacePixel(window_, 12, 11), kGreen);
    EXPECT_EQ(drawn().size(), 12u) << "4 x 3, right and bottom excluded";
}

// The outline takes columns 20 and 21, so no inside is left where the default white brush could
// show.
TEST_F(CanvasTest, TwoColumnRectangleIsASolidBarOfThePen)
{
    // The position cursor: a rectangle two columns wide drawn with a one-pixel pen.
    paint([](Canvas& c) {
        c.setDefaultPen();
        c.rectangle({20, 0, 22, 30});
    });
    Pixels bar;
    for (int y = 0; y < 30; ++y) bar.insert({{20, y}, {21, y}});
    EXPECT_EQ(drawn(), bar);
    EXPECT_EQ(surfacePixel(window_, 21, 15), kBlack);
}

TEST_F(CanvasTest, NullPenFillsTheWholeRectangleNullBrushLeavesTheInside)
{
    paint([](Canvas& c) {
        c.setNullPen();
        c.setBrush(kGreen);
        c.rectangle({0, 0, 3, 3});
        c.setDefaultPen();
        c.setNullBrush();
        c.rectangle({10, 0, 13, 3});
    });
    EXPECT_EQ(surfacePixel(window_, 0, 0), kGreen);
    EXPECT_EQ(surfacePixel(window_, 2, 2), kGreen);
    EXPECT_EQ(surfacePixel(window_, 3, 3), kChildBlue);
    EXPECT_EQ(surfacePixel(window_, 10, 0), kBlack);
    EXPECT_EQ(surfacePixel(window_, 11, 1), kChildBlue);
    // The first rectangle is 3 x 3 solid, 9 pixels; the second lacks its centre, 8.
    EXPECT_EQ(drawn().size(), 9u + 8u);
}

TEST_F(CanvasTest, DefaultBrushIsWhite)
{
    paint([](Canvas& c) { c.rectangle({0, 0, 5, 5}); });
    EXPECT_EQ(surfacePixel(window_, 2, 2), kWhite);
    EXPECT_EQ(surfacePixel(window_, 0, 2), kBlack);
}

TEST_F(CanvasTest, NothingIsDrawnOutsideTheUpdateRegion)
{
    paint([](Canvas& c) { c.fillRect({0, 0, 64, 48}, kRed); }, Rect{8, 8, 16, 12});
    Pixels region;
    for (int y = 8; y < 12; ++y)
        for (int x = 8; x < 16; ++x) region.insert({x, y});
    EXPECT_EQ(drawn(), region);
}

TEST_F(CanvasTest, TextIsDrawnInItsColourWithinItsBox)
{
    // Text is measured inside the paint, where the canvas is at hand; zeros left here mean that
    // the drawing did not run or measured nothing.
    int width = 0;
    int height = 0;
    paint([&](Canvas& c) {
        c.setFont(Font::VariablePitch);
        c.setTextColor(kRed);
        c.text(2, 3, "Hi");
        width = c.textWidth("Hi");
        height = c.textHeight();
    });
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const Pixels ink = drawn();
    // An empty set would let the loop below pass without checking a pixel.
    EXPECT_FALSE(ink.empty());
    for (const auto& [x, y] : ink) {
        EXPECT_EQ(surfacePixel(window_, x, y), kRed) << "no blending at " << x << "," << y;
        EXPECT_TRUE(x >= 2 && x < 2 + width && y >= 3 && y < 3 + height) << x << "," << y;
    }
}

// The text box is half-open as well: (width - 1, height - 1) is its last pixel and column width is
// already outside. The corners read here must be free of glyph ink.
TEST_F(CanvasTest, OpaqueTextFillsItsBoxWithTheBackground)
{
    int width = 0;
    int height = 0;
    paint([&](Canvas& c) {
        c.setFont(Font::System);
        c.setOpaqueText(true);
        c.setTextBackground(kGreen);
        c.text(0, 0, "ab");
        width = c.textWidth("ab");
        height = c.textHeight();
    });
    EXPECT_EQ(surfacePixel(window_, 0, 0), kGreen);
    EXPECT_EQ(surfacePixel(window_, width - 1, height - 1), kGreen);
    EXPECT_EQ(surfacePixel(window_, width, 0), kChildBlue);
}

TEST_F(CanvasTest, BitmapPixelsAreCopiedAsTheyAre)
{
    const Bitmap bitmap{2, 2, {kRed, kGreen, kBlack, kWhite}};
    paint([&](Canvas& c) { c.drawBitmap(bitmap, 30, 40); });
    EXPECT_EQ(surfacePixel(window_, 30, 40), kRed);
    EXPECT_EQ(surfacePixel(window_, 31, 40), kGreen);
    EXPECT_EQ(surfacePixel(window_, 30, 41), kBlack);
    EXPECT_EQ(surfacePixel(window_, 31, 41), kWhite);
    EXPECT_EQ(drawn().size(), 4u);
}

// On a screen at twice the density the surface holds one pixel per device pixel: the
// client keeps its size and coordinates, a line covers its client pixels whole and no
// more, and text is drawn at the finer grain instead of as a small picture scaled up.
TEST_F(CanvasTest, AtTwiceTheDensityTextAndLinesAreDrawnInDevicePixels)
{
    // Qt reads the scale factor when the application starts, so it takes a new process; where this
    // returns false, the test ends here.
    if (!test::continueInChildProcess({"QT_SCALE_FACTOR=2"})) return;
    EXPECT_EQ(clientRect(window_), at(0, 0, 64, 48));
    ASSERT_EQ(surfaceDeviceRect(window_), at(0, 0, 128, 96));
    paint([](Canvas& c) {
        c.setPen(kRed, 1);
        c.line(5, 2, 5, 10);
        c.text(10, 20, "Ardeko iii");
    });
    // Client column 5 and rows 2 to 9 become device columns 10 and 11 and rows 4 to 19; columns 9
    // and 12 show that nothing spills over.
    for (int y = 4; y < 20; ++y) {
        EXPECT_EQ(surfaceDevicePixel(window_, 9, y), kChildBlue) << y;
        EXPECT_EQ(surfaceDevicePixel(window_, 10, y), kRed) << y;
        EXPECT_EQ(surfaceDevicePixel(window_, 11, y), kRed) << y;
        EXPECT_EQ(surfaceDevicePixel(window_, 12, y), kChildBlue) << y;
    }
    EXPECT_EQ(surfacePixel(window_, 5, 2), kRed) << "client coordinates stay";
    EXPECT_EQ(surfacePixel(window_, 5, 10), kChildBlue);

    // A picture scaled up from client pixels has only two-by-two blocks of one colour.
    int inked = 0, finer = 0;
    // Starts at device (20, 40), the text's client (10, 20) doubled, which is also below the red
    // line. Steps of two keep the blocks aligned with client pixels; off by one, even a scaled-up
    // picture would look uneven.
    for (int y = 40; y < 96; y += 2) {
        for (int x = 20; x < 128; x += 2) {
            const Rgb corner = surfaceDevicePixel(window_, x, y);
            const bool uniform = surfaceDevicePixel(window_, x + 1, y) == corner &&
                                 surfaceDevicePixel(window_, x, y + 1) == corner &&
                                 surfaceDevicePixel(window_, x + 1, y + 1) == corner;
            if (corner != kChildBlue || !uniform) ++inked;
            if (!uniform) ++finer;
        }
    }
    EXPECT_GT(inked, 20) << "the text is drawn";
    EXPECT_GT(finer, 5) << "the text is drawn at device pixels";
}

}  // namespace
}  // namespace ardeko::platform::wintest
