// The Help menu: the About box as painted, the windows it disables until OK, and the
// help contents that the build makes, read as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "audio/midi_panel.h"
#include "audio/record_window.h"
#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialog.h"
#include "platform/desktop/help_viewer.h"
#include "platform/windows/menu.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/bitmaps.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace ardeko {
namespace {

using platform::Rgb;

// The id by which the tests fetch the box's single button.
constexpr int kOk = 10665;
// Pixels are compared with this colour exactly, without tolerance.
constexpr Rgb kPaleYellow{255, 255, 191};

class AboutBoxTest : public test::AppTest {
protected:
    // The base fixture must be ready before the program starts. HelpContentsTest runs this too, so
    // its tests also begin with a running program.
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
        // The steps are queued before the command is chosen, because choosing it does not return
        // while a modal dialog is open; they then run inside the dialog's own loop.
        platform::runWhenIdle([steps] {
            const Hwnd dialog = platform::activeDialog();
            // Painting is forced now, so that steps that read pixels see the finished box.
            if (dialog) platform::updateWindow(dialog);
            steps(dialog);
            // This is queued only after the steps return. A failed ASSERT inside them leaves just
            // the steps, so the ending call still follows and the test cannot hang.
            if (dialog) platform::runWhenIdle([dialog] { platform::endDialog(dialog, -99); });
        });
        choose(id);
        // If no dialog opened, the queued steps have not run yet; this runs them, with 0.
        platform::processPendingMessages();
    }

    // The main window, the five view windows, the MIDI Control Panel and the Record window.
    static std::vector<Hwnd> eightWindows()
    {
        const WindowHandles& w = state().windows;
        return {w.main, w.compressedView, w.expandedView, w.manipControls,
                w.attributes, w.clipFileWindow, midiPanelWindows().midiPanel, recordWindows().record};
    }
};

TEST_F(AboutBoxTest, ShowsTheLogoAndTheProductLineOnPaleYellow)
{
    // Set inside the steps, it shows afterwards that they ran with a real dialog, since a fatal
    // failure in the lambda does not stop the test itself.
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
        // The button is the only child window, so the logo and the product line are painted on the
        // dialog itself and can be checked only by their pixels.
        EXPECT_EQ(platform::childWindows(dialog).size(), 1u);

        const platform::Rect client = platform::clientRect(dialog);
        EXPECT_EQ(platform::surfacePixel(dialog, 0, 0), platform::kBlack) << "outline";
        EXPECT_EQ(platform::surfacePixel(dialog, client.right - 1, client.bottom - 1),
                  platform::kBlack);
        EXPECT_EQ(platform::surfacePixel(dialog, 5, 5), kPaleYellow);
        // The logo begins at x 30 and covers rows 27 to 134, so this is the pixel directly beside
        // it.
        EXPECT_EQ(platform::surfacePixel(dialog, 29, 60), kPaleYellow) << "left of the logo";

        const platform::Bitmap logo = loadBitmap(BitmapName::OvoLogo);
        // The size is settled first, because the loop below takes both its bounds and its row
        // length from the bitmap.
        ASSERT_EQ(logo.width, 129);
        ASSERT_EQ(logo.height, 108);
        // Differences are counted rather than expected one by one, so a misplaced logo gives one
        // failure instead of up to 129 * 108 = 13932.
        int differing = 0;
        for (int y = 0; y < logo.height; ++y)
            for (int x = 0; x < logo.width; ++x)
                if (platform::surfacePixel(dialog, 30 + x, 27 + y) != logo.pixels[y * logo.width + x])
                    ++differing;
        EXPECT_EQ(differing, 0);

        // The product line is black, from x 180 at y 20, over the background, and ends
        // inside the dialog.
        int leftmost = client.right, rightmost = -1;
        // The scan starts at x 160, just past the logo's last column, 158, so black in the logo is
        // not taken for text. The last column is left out because the outline is black too. If no
        // text is found, leftmost stays at the client's right edge and the upper bound below
        // fails.
        for (int y = 20; y < 40; ++y)
            for (int x = 160; x < client.right; ++x)
                if (platform::surfacePixel(dialog, x, y) == platform::kBlack && x != client.right - 1) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
        EXPECT_GE(leftmost, 180);
        // A letter's first dark pixel may lie slightly right of where its text starts, so up to
        // three pixels are allowed.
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
    ASSERT_FALSE(platform::isWindowVisible(midiPanelWindows().midiPanel));
    ASSERT_FALSE(platform::isWindowVisible(recordWindows().record));
    // One window is disabled beforehand, so the test can tell that OK enables all eight rather
    // than putting back the state it found.
    platform::enableWindow(midiPanelWindows().midiPanel, false);

    chooseWithDialog(cmd::AboutArdeko, [&](Hwnd dialog) {
        ASSERT_NE(dialog, 0u);
        for (Hwnd h : eightWindows()) EXPECT_FALSE(platform::isWindowEnabled(h)) << h;
        EXPECT_TRUE(platform::isWindowEnabled(dialog));
        platform::clickControl(platform::dialogItem(dialog, kOk));
        // Checked inside the steps, while the menu command has not yet returned: the click on OK
        // itself must enable the window, not some later cleanup.
        EXPECT_TRUE(platform::isWindowEnabled(w.main)) << "at once, on OK";
    });

    for (Hwnd h : eightWindows()) EXPECT_TRUE(platform::isWindowEnabled(h)) << h;
    // Enabling must not show the two windows that were hidden before.
    EXPECT_FALSE(platform::isWindowVisible(midiPanelWindows().midiPanel));
    EXPECT_FALSE(platform::isWindowVisible(recordWindows().record));
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(AboutBoxTest, TheDialogClosesOnlyThroughOk)
{
    chooseWithDialog(cmd::AboutArdeko, [&](Hwnd dialog) {
        ASSERT_NE(dialog, 0u);
        platform::requestFromWindowManager(dialog, platform::SysCommand::Close);
        // The request is worked off while the dialog is still open. The helper queues its own
        // ending call only after these steps return, so only the Close request could have ended
        // the dialog by the next line.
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
    // In an empty directory, a Contents command that went ahead would bring up the missing-file
    // message, which the last expectation of this test would catch.
    std::filesystem::current_path(dir.path());  // no help file here
    // Only the flag is set and no sound is started; the commands must go by the flag.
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
    // Fatal, because the lines below read the last box and need one to exist.
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "Help");
    EXPECT_EQ(prompter().lastBox().text,
              "Cannot find the help file ardekhlp.hlp. It must be next to the program or in the "
              "current directory.");
    EXPECT_EQ(prompter().lastBox().icon, platform::Icon::Information);
    EXPECT_EQ(prompter().beeps(), 0);
    EXPECT_TRUE(platform::isWindowEnabled(state().windows.main));
}

// The help file as the build leaves it beside the program, read through the program's own
// menu and windows.
class HelpContentsTest : public AboutBoxTest {
protected:
    void SetUp() override
    {
        AboutBoxTest::SetUp();
        // The build directory holds the fresh help file; Contents finds it there.
        std::filesystem::current_path(std::filesystem::path(ARDEKO_HELP_FILE).parent_path());
        // The topics are read straight from the file as well, so the tests can compare what the
        // window shows with what the file holds.
        const auto read = platform::readHelpFile(ARDEKO_HELP_FILE);
        ASSERT_TRUE(read.has_value()) << ARDEKO_HELP_FILE;
        topics_ = *read;
    }

    platform::HelpWindowView view()
    {
        // Pending messages are worked off first, so the view reflects the last click. With no help
        // window open the result is an empty view, whose page name fails the callers' comparisons
        // instead of an empty optional being read.
        platform::processPendingMessages();
        return platform::helpWindowView().value_or(platform::HelpWindowView{});
    }

    const platform::HelpTopic* topic(const std::string& name) const
    {
        // The result points into topics_ and holds only while that list is unchanged; an unknown
        // name gives a null pointer, which callers must check.
        for (const platform::HelpTopic& t : topics_)
            if (t.name == name) return &t;
        return nullptr;
    }

    // The menu's texts as the user reads them, without their & mnemonics.
    std::vector<std::string> menuTexts() const
    {
        std::vector<std::string> texts;
        const auto plain = [](std::string text) {
            // All ampersands go, so a menu text such as "&File" is looked up as "File", the way
            // the help spells it.
            std::erase(text, '&');
            return text;
        };
        for (const platform::MenuPopup& popup : platform::menuOf(state().windows.main)) {
            texts.push_back(plain(popup.text));
            for (const platform::MenuItem& item : popup.items)
                if (!item.separator()) texts.push_back(plain(item.text));
        }
        return texts;
    }

    // The caption of the main window and of every window it owns.
    std::vector<std::string> captions() const
    {
        std::vector<std::string> all{platform::windowText(state().windows.main)};
        // Windows without a caption are skipped: an empty text is found in any topic and would
        // prove nothing.
        for (Hwnd window : platform::childWindows(state().windows.main))
            if (!platform::windowText(window).empty()) all.push_back(platform::windowText(window));
        return all;
    }

    // Follows every link of the page shown, and of the pages they lead to, coming back
    // each time with Back.
    void crawl(std::set<std::string>& visited)
    {
        // This is a copy, so the loop over its links stays valid while the window moves on to
        // other pages.
        const platform::HelpWindowView here = view();
        // The page is marked before its links are followed. Pages that link to each other would
        // otherwise send the crawl round without end.
        visited.insert(here.page);
        for (const platform::HelpLink& link : here.links) {
            // The part after # names a place within a page: "a.html#b" leads to "a.html". Without
            // a # the search gives npos, and substr keeps the whole text.
            const std::string target = link.href.substr(0, link.href.find('#'));
            // The target is checked before the visited test, so every link on a page is verified,
            // even one to a page already seen.
            ASSERT_NE(topic(target), nullptr) << here.page << " links to " << link.href;
            if (visited.contains(target)) continue;
            ASSERT_TRUE(platform::clickHelpLink(link.href));
            ASSERT_EQ(view().page, target) << link.href;
            crawl(visited);
            // Each level must leave the window on the page it was called for, since the caller's
            // next link is clicked there.
            platform::pressHelpBack();
            ASSERT_EQ(view().page, here.page);
        }
    }

    std::vector<platform::HelpTopic> topics_;
};

TEST_F(HelpContentsTest, ContentsOpensTheHelpWindowOnItsContentsPage)
{
    choose(cmd::HelpContents);
    EXPECT_TRUE(prompter().boxes().empty());
    const platform::HelpWindowView shown = view();
    EXPECT_EQ(shown.title, "Ardeko Help");
    EXPECT_EQ(shown.page, "contents.html");
    EXPECT_FALSE(shown.modal);
    EXPECT_TRUE(platform::isWindowEnabled(state().windows.main)) << "the editor stays usable";
}

TEST_F(HelpContentsTest, EveryMenuTextAndWindowCaptionIsExplainedInSomeTopic)
{
    std::vector<std::string> wanted = menuTexts();
    // The lower bounds here and on the windows below keep the test from passing because a list
    // came back empty or nearly so.
    ASSERT_GT(wanted.size(), 30u);
    const std::vector<std::string> windows = captions();
    ASSERT_GE(windows.size(), 14u);
    wanted.insert(wanted.end(), windows.begin(), windows.end());
    for (const std::string& text : wanted) {
        const bool explained = std::any_of(topics_.begin(), topics_.end(), [&](const auto& t) {
            // The text must occur letter for letter, including case and any dots at its end.
            return t.text.find(text) != std::string::npos;
        });
        EXPECT_TRUE(explained) << '"' << text << "\" is in no topic";
    }
}

TEST_F(HelpContentsTest, EachWindowsTopicIsOneClickFromTheContents)
{
    choose(cmd::HelpContents);
    for (const std::string& caption : captions()) {
        // Each round must begin on the contents page, which the Back at the end of the round
        // before brings up again.
        const platform::HelpWindowView contents = view();
        ASSERT_EQ(contents.page, "contents.html");
        const auto link = std::find_if(contents.links.begin(), contents.links.end(),
                                       [&](const auto& l) { return l.text.find(caption) != std::string::npos; });
        // Fatal, because the next line reads through the iterator.
        ASSERT_NE(link, contents.links.end()) << "no link for " << caption;
        ASSERT_TRUE(platform::clickHelpLink(link->href));
        const platform::HelpTopic* shown = topic(view().page);
        ASSERT_NE(shown, nullptr) << link->href;
        EXPECT_NE(shown->text.find(caption), std::string::npos) << shown->name << " for " << caption;
        platform::pressHelpBack();
    }
}

TEST_F(HelpContentsTest, EveryLinkLeadsToATopicAndEveryTopicCanBeReached)
{
    choose(cmd::HelpContents);
    std::set<std::string> visited;
    // The crawl fails on a link without a topic; the loop below covers the other direction, topics
    // to which no chain of links leads.
    crawl(visited);
    for (const platform::HelpTopic& t : topics_)
        EXPECT_TRUE(visited.contains(t.name)) << t.name << " cannot be reached from the contents";
}

TEST_F(HelpContentsTest, SearchFindsTopicsByAWord)
{
    choose(cmd::HelpContents);
    const auto hrefsFound = [this](const std::string& words) {
        platform::searchHelp(words);
        const platform::HelpWindowView results = view();
        // The lambda returns a value, and a fatal ASSERT compiles only in a function returning
        // void, so this is an EXPECT.
        EXPECT_EQ(results.page, "search") << words;
        std::vector<std::string> hrefs;
        for (const platform::HelpLink& link : results.links) hrefs.push_back(link.href);
        return hrefs;
    };
    // The whole list is compared, so using this word in a second help topic breaks the test.
    EXPECT_EQ(hrefsFound("stopwatch"), std::vector<std::string>{"wait_window.html"});

    // A message's caption leads to the topics that explain it.
    const std::vector<std::string> found = hrefsFound("Audio Loss Error");
    for (const char* name : {"adjust_volume.html", "volume_menu.html", "messages.html"})
        EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name;
    // The opposite case: a search that simply returned every topic would pass the loop above but
    // not this line.
    EXPECT_EQ(std::find(found.begin(), found.end(), "record_window.html"), found.end());
    // The results page is still open from the last search, so its links can be clicked like those
    // of any other page.
    ASSERT_TRUE(platform::clickHelpLink("adjust_volume.html"));
    EXPECT_EQ(view().pageTitle, "Adjust Volume");
}

}  // namespace
}  // namespace ardeko
