// The Help menu: the About box as painted, the windows it disables until OK, and the
// help contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/program_state.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "resources/bitmaps.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace ardeko {
namespace {

using platform::Rgb;

constexpr int kOk = 10665;
constexpr Rgb kPaleYellow{255, 255, 191};

class AboutBoxTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_->run);
    }

    void choose(int id) { platform::chooseMenuItem(state().windows.main, id); }

    // Chooses the item and works the dialog it opens with the steps (none opened: the
    // steps get 0). A dialog the steps leave open is ended so that a failing test ends.
    void chooseWithDialog(int id, const std::function<void(Hwnd)>& steps)
    {
        platform::runWhenIdle([steps] {
            const Hwnd dialog = platform::activeDialog();
            if (dialog) platform::updateWindow(dialog);
            steps(dialog);
            if (dialog) platform::runWhenIdle([dialog] { platform::endDialog(dialog, -99); });
        });
        choose(id);
        platform::processPendingMessages();
    }

    // The main window, the five view windows, the MIDI Control Panel and the Record window.
    static std::vector<Hwnd> eightWindows()
    {
        const WindowHandles& w = state().windows;
        return {w.main, w.compressedView, w.expandedView, w.manipControls,
                w.attributes, w.clipFileWindow, w.midiPanel, w.record};
    }
};

TEST_F(AboutBoxTest, ShowsTheLogoAndTheProductLineOnPaleYellow)
{
    bool shown = false;
    chooseWithDialog(cmd::AboutArdeko, [&](Hwnd dialog) {
        ASSERT_NE(dialog, 0u);
        shown = true;
        EXPECT_EQ(platform::windowText(dialog), "About Ardeko...");
        EXPECT_EQ(platform::windowFrame(dialog), platform::dialogUnitsToPixels({60, 60, 290, 173}));
        const Hwnd ok = platform::dialogItem(dialog, kOk);
        ASSERT_NE(ok, 0u);
        EXPECT_EQ(platform::windowText(ok), "OK");
        EXPECT_EQ(platform::windowFrame(ok), platform::dialogUnitsToPixels({17, 93, 115, 109}));
        EXPECT_EQ(platform::childWindows(dialog).size(), 1u);

        const platform::Rect client = platform::clientRect(dialog);
        EXPECT_EQ(platform::surfacePixel(dialog, 0, 0), platform::kBlack) << "outline";
        EXPECT_EQ(platform::surfacePixel(dialog, client.right - 1, client.bottom - 1),
                  platform::kBlack);
        EXPECT_EQ(platform::surfacePixel(dialog, 5, 5), kPaleYellow);
        EXPECT_EQ(platform::surfacePixel(dialog, 29, 60), kPaleYellow) << "left of the logo";

        const platform::Bitmap logo = loadBitmap(BitmapName::OvoLogo);
        ASSERT_EQ(logo.width, 129);
        ASSERT_EQ(logo.height, 108);
        int differing = 0;
        for (int y = 0; y < logo.height; ++y)
            for (int x = 0; x < logo.width; ++x)
                if (platform::surfacePixel(dialog, 30 + x, 27 + y) != logo.pixels[y * logo.width + x])
                    ++differing;
        EXPECT_EQ(differing, 0);

        // The product line is black, from x 180 at y 20, over the background, and ends
        // inside the dialog.
        int leftmost = client.right, rightmost = -1;
        for (int y = 20; y < 40; ++y)
            for (int x = 160; x < client.right; ++x)
                if (platform::surfacePixel(dialog, x, y) == platform::kBlack && x != client.right - 1) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
        EXPECT_GE(leftmost, 180);
        EXPECT_LE(leftmost, 183);
        EXPECT_LT(rightmost, client.right - 1) << "the line fits";

        platform::clickControl(ok);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(platform::activeDialog(), 0u);
}

TEST_F(AboutBoxTest, OkEnablesAllEightWindowsEvenHiddenOnes)
{
    const WindowHandles& w = state().windows;
    ASSERT_FALSE(platform::isWindowVisible(w.midiPanel));
    ASSERT_FALSE(platform::isWindowVisible(w.record));
    platform::enableWindow(w.midiPanel, false);

    chooseWithDialog(cmd::AboutArdeko, [&](Hwnd dialog) {
        ASSERT_NE(dialog, 0u);
        for (Hwnd h : eightWindows()) EXPECT_FALSE(platform::isWindowEnabled(h)) << h;
        EXPECT_TRUE(platform::isWindowEnabled(dialog));
        platform::clickControl(platform::dialogItem(dialog, kOk));
        EXPECT_TRUE(platform::isWindowEnabled(w.main)) << "at once, on OK";
    });

    for (Hwnd h : eightWindows()) EXPECT_TRUE(platform::isWindowEnabled(h)) << h;
    EXPECT_FALSE(platform::isWindowVisible(w.midiPanel));
    EXPECT_FALSE(platform::isWindowVisible(w.record));
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(AboutBoxTest, TheDialogClosesOnlyThroughOk)
{
    chooseWithDialog(cmd::AboutArdeko, [&](Hwnd dialog) {
        ASSERT_NE(dialog, 0u);
        platform::requestFromWindowManager(dialog, platform::SysCommand::Close);
        platform::processPendingMessages();
        EXPECT_EQ(platform::activeDialog(), dialog);
        platform::clickControl(platform::dialogItem(dialog, kOk));
    });
    EXPECT_EQ(platform::activeDialog(), 0u);
    EXPECT_TRUE(platform::isWindowEnabled(state().windows.main));
}

TEST_F(AboutBoxTest, HelpCommandsDoNothingWhilePlaying)
{
    test::TempDir dir;
    std::filesystem::current_path(dir.path());  // no help file here
    state().activity.playing = true;
    for (int id : {cmd::AboutArdeko, cmd::HelpContents}) {
        chooseWithDialog(id, [](Hwnd dialog) { EXPECT_EQ(dialog, 0u); });
        for (Hwnd h : eightWindows()) EXPECT_TRUE(platform::isWindowEnabled(h)) << h;
    }
    EXPECT_TRUE(prompter().events().empty());
}

TEST_F(AboutBoxTest, ContentsNamesAMissingHelpFile)
{
    test::TempDir dir;
    std::filesystem::current_path(dir.path());
    choose(cmd::HelpContents);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "Help");
    EXPECT_EQ(prompter().lastBox().text,
              "Cannot find the help file ardekhlp.hlp. It must be next to the program or in the "
              "current directory.");
    EXPECT_EQ(prompter().lastBox().icon, platform::Icon::Information);
    EXPECT_EQ(prompter().beeps(), 0);
    EXPECT_TRUE(platform::isWindowEnabled(state().windows.main));
}

}  // namespace
}  // namespace ardeko
