// The views as the user meets them: a WaveFile opened through the menu shows its waveform
// and rulers in both views, clicks move the cursor and draw the indicated line, a line
// step moves the Expanded View, and closing the file clears both views again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "views/attributes_window.h"
#include "views/expanded_view.h"
#include "views/view_colours.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using test::kBackground;
using test::kBlack;
using test::kPurple;
using test::kRed;
using test::kYellow;

using platform::Message;
using platform::MessageKind;
using platform::Rgb;

constexpr int kCompressedCentre = 15;  // (47 - 17) / 2
constexpr int kExpandedCentre = 61;    // (157 - 34) / 2

// One second of silence at 22050 Hz with three loud bytes: the Compressed View's column
// 100 reads unit 70 x 39; the Expanded View's column 10 reads unit 40 from the start and
// its column 20 reads unit 2425 + 80 after one line step (P = 11).
std::vector<std::uint8_t> fixture()
{
    std::vector<std::uint8_t> data(22050, 128);
    data[70 * 39] = 255;
    data[40] = 200;
    data[2425 + 80] = 200;
    return data;
}

class ViewsWithAFileTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_ && startup_->run);
        path_ = dir_.file("song.wav");
        test::writeFile(path_, test::waveFileBytes(fixture()));
    }

    void choose(int id) { platform::chooseMenuItem(state().windows.main, id); }
    void press(Hwnd view, int x)
    {
        platform::sendMessage(view, Message::mouse(MessageKind::LButtonDown, {x, 10}));
    }
    static Rgb at(Hwnd view, int x, int y) { return platform::surfacePixel(view, x, y); }

    static void expectColumn(Hwnd view, int centre, int column, int halfHeight)
    {
        test::expectWaveColumn(view, centre, column, halfHeight);
    }

    test::TempDir dir_;
    std::string path_;
};

TEST_F(ViewsWithAFileTest, OpenClickStepAndClose)
{
    const Hwnd compressed = state().windows.compressedView;
    const Hwnd expanded = state().windows.expandedView;
    prompter().chooseFile(path_);
    choose(cmd::OpenWaveFile);
    ASSERT_TRUE(waveToSetUp().isOpen());
    EXPECT_TRUE(prompter().boxes().empty());

    // Waveform, rulers and the cursor at the start.
    expectColumn(compressed, kCompressedCentre, 100, 11);
    expectColumn(compressed, kCompressedCentre, 101, 0);
    EXPECT_EQ(at(compressed, 70, 45), kYellow);
    EXPECT_EQ(at(compressed, 125, 31), kBlack) << "a major tick";
    EXPECT_EQ(at(compressed, 29, 5), kBlack) << "the cursor";
    expectColumn(expanded, kExpandedCentre, 10, 35);
    expectColumn(expanded, kExpandedCentre, 11, 11);
    EXPECT_EQ(at(expanded, 5, 135), kYellow);
    EXPECT_EQ(at(expanded, 79, 125), kBlack) << "a major tick";
    EXPECT_EQ(attributeLines().size(), 5u);

    press(compressed, 129);
    EXPECT_EQ(marksToSetUp().playStart, 3900u);
    EXPECT_EQ(at(compressed, 129, 5), kBlack);
    EXPECT_EQ(at(compressed, 130, 5), kBlack);
    EXPECT_EQ(at(compressed, 29, 5), kBackground) << "the old cursor is gone";

    press(expanded, 300);
    EXPECT_TRUE(marksToSetUp().positionIndicated);
    EXPECT_EQ(at(expanded, 300, 5), kBlack);
    EXPECT_EQ(at(expanded, 300, 123), kBlack);

    platform::scrollControl(expandedViewWindows().expandedScrollBar, platform::ScrollCode::LineRight);
    EXPECT_EQ(viewState().scrollPosition, 11);
    expectColumn(expanded, kExpandedCentre, 10, 11);
    expectColumn(expanded, kExpandedCentre, 20, 35);
    EXPECT_NE(at(expanded, 300, 5), kBlack) << "the step drops the indicated line";

    choose(cmd::CloseCurrentWaveFile);
    ASSERT_FALSE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().displayedName, "No File Selected");
    EXPECT_EQ(attributeLines().size(), 1u);
    EXPECT_EQ(viewState().scrollPosition, 0);
    for (int x : {29, 100, 129, 300}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(compressed, x, 5), kBackground);
        EXPECT_EQ(at(compressed, x, kCompressedCentre), kBackground);
    }
    EXPECT_EQ(at(compressed, 125, 31), kYellow) << "no ticks without a file";
    for (int x : {10, 20, 300}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(expanded, x, 5), kBackground);
        EXPECT_EQ(at(expanded, x, kExpandedCentre), kBackground);
    }
    EXPECT_EQ(at(expanded, 79, 125), kYellow) << "no ticks without a file";
}

}  // namespace
}  // namespace ardeko
