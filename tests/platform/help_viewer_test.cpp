// The help window over a small help file of the test's own: the boxes for a missing or
// damaged file, links between topics only, Back, the search by word, and a window that
// the modal guard leaves usable and that closes with the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/help_viewer.h"
#include "platform/windows/prompter.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/temp_dir.h"
#include "support/test_prompter.h"
#include "window_fixture.h"

namespace ardeko::platform::wintest {
namespace {

namespace fs = std::filesystem;

// The tests write a small help bundle into a temporary directory, make that directory current and
// open the file by its bare name. Clicks, Back and searches then go through clickHelpLink,
// pressHelpBack and searchHelp, and after each of them view() delivers the waiting messages and
// takes a new snapshot of the window. The checks read page, title, links and the Back state from
// that snapshot, so an older snapshot tells nothing about a later step. Boxes land in the
// recording prompter, where their text and number can be read.
constexpr const char* kHelpFile = "ardekhlp.hlp";

// The contents page has one link of each kind: to a topic, to a place within a topic, to a web
// address and to a topic that does not exist. The search test depends on the exact words here, so
// a changed sentence can change its results.
const std::string kBundle =
    "<!-- Ardeko help -->\n"
    "<!-- topic contents.html -->\n"
    "<html><head><title>Test Contents</title></head><body>\n"
    "<p><a href=\"recording.html\">Recording</a> <a href=\"menus.html#file\">The <b>File</b> "
    "menu</a> <a href=\"http://example.com/\">Elsewhere</a> <a href=\"gone.html\">Gone</a></p>\n"
    "</body></html>\n"
    "<!-- topic recording.html -->\n"
    "<html><head><title>Recording sound</title></head><body>\n"
    "<p>Press Record to start. See <a href=\"menus.html\">the menus</a>.</p>\n"
    "</body></html>\n"
    "<!-- topic menus.html -->\n"
    "<html><head><title>The menus</title></head><body>\n"
    "<h2 id=\"file\">File</h2><p>Open WaveFile opens a file; the recorder is elsewhere.</p>\n"
    "</body></html>\n";

class HelpViewerTest : public WindowSystemTest {
protected:
    void SetUp() override
    {
        WindowSystemTest::SetUp();
        // kHelpFile has no directory part, so the file written by writeHelp() is found only
        // because its directory is the current one.
        fs::current_path(dir_.path());
    }

    void writeHelp(const std::string& text)
    {
        test::writeFile(dir_.file(kHelpFile), std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    HelpWindowView view()
    {
        // A click or a search may leave messages waiting; delivering them first makes the snapshot
        // show the state they lead to.
        processPendingMessages();
        const std::optional<HelpWindowView> shown = helpWindowView();
        // A missing window is a failure that does not stop the test, so an empty view is returned
        // instead of reading an optional without a value.
        EXPECT_TRUE(shown.has_value());
        return shown.value_or(HelpWindowView{});
    }

    std::vector<std::string> hrefs()
    {
        std::vector<std::string> all;
        // The loop takes a data member of the temporary view directly, which keeps the whole
        // temporary alive until the loop ends.
        for (const HelpLink& link : view().links) all.push_back(link.href);
        return all;
    }

    test::ScopedTestPrompter prompter_;
    test::TempDir dir_;
};

TEST_F(HelpViewerTest, AMissingOrDamagedFileGivesABoxAndNoWindow)
{
    EXPECT_FALSE(showHelpContents(kHelpFile));
    ASSERT_EQ(prompter_->boxes().size(), 1u);
    EXPECT_EQ(prompter_->lastBox().caption, "Help");
    EXPECT_EQ(prompter_->lastBox().text,
              "Cannot find the help file ardekhlp.hlp. It must be next to the program or in the "
              "current directory.");
    EXPECT_EQ(prompter_->lastBox().icon, Icon::Information);

    // The program is given the bare name, yet this box must show the full path, so the user learns
    // which copy of the file was read.
    const std::string damaged =
        "The help file " + dir_.file(kHelpFile) +
        " cannot be read: it is damaged or is not a help file of this program.";
    // In order: no marker line, a marker with no topic after it, a topic name with a space and
    // capitals, text ahead of the first topic, the same topic twice, and the refused topic name
    // search.html.
    for (const std::string& text :
         {std::string("Contents"), std::string("<!-- Ardeko help -->\n"),
          std::string("<!-- Ardeko help -->\n<!-- topic Bad Name -->\n<p>x</p>\n"),
          std::string("<!-- Ardeko help -->\nstray text\n<!-- topic a.html -->\n<p>x</p>\n"),
          std::string("<!-- Ardeko help -->\n<!-- topic a.html -->\n<!-- topic a.html -->\n"),
          std::string("<!-- Ardeko help -->\n<!-- topic search.html -->\n<p>x</p>\n")}) {
        writeHelp(text);
        EXPECT_FALSE(showHelpContents(kHelpFile)) << text;
        EXPECT_EQ(prompter_->lastBox().text, damaged) << text;
    }
    // One box for the missing file and one for each of the six damaged texts make seven.
    EXPECT_EQ(prompter_->boxes().size(), 7u);
    EXPECT_EQ(prompter_->beeps(), 0);
    // A window that was still on its way through the queue would show up after this, so the check
    // below cannot pass too early.
    processPendingMessages();
    EXPECT_FALSE(helpWindowView().has_value());
}

TEST_F(HelpViewerTest, ReadsTheTopicsWithTheirTitlesAndText)
{
    writeHelp(kBundle);
    const auto topics = readHelpFile(dir_.file(kHelpFile));
    ASSERT_TRUE(topics.has_value());
    ASSERT_EQ(topics->size(), 3u);
    EXPECT_EQ((*topics)[0].name, "contents.html");
    EXPECT_EQ((*topics)[1].title, "Recording sound");
    // The text leaves out the title and the tags, and a link's words join the sentence around
    // them: no space appears before the full stop.
    EXPECT_EQ((*topics)[1].text, "Press Record to start. See the menus.");
    EXPECT_FALSE(readHelpFile(dir_.file("absent.hlp")).has_value());
}

TEST_F(HelpViewerTest, OpensOnTheContentsAndFollowsLinksBetweenTopicsWithBack)
{
    writeHelp(kBundle);
    ASSERT_TRUE(showHelpContents(kHelpFile));
    EXPECT_TRUE(prompter_->boxes().empty());
    HelpWindowView shown = view();
    EXPECT_EQ(shown.title, "Ardeko Help");
    EXPECT_EQ(shown.page, "contents.html");
    EXPECT_EQ(shown.pageTitle, "Test Contents");
    EXPECT_FALSE(shown.backEnabled);
    ASSERT_EQ(shown.links.size(), 4u);
    EXPECT_EQ(shown.links[1].text, "The File menu") << "one link across its bold word";

    for (const char* elsewhere : {"http://example.com/", "gone.html"}) {
        // The click itself succeeds because the page has such a link; only the page must stay the
        // same. False is the answer for a link that the current page lacks, as with menus.html
        // below.
        EXPECT_TRUE(clickHelpLink(elsewhere));
        EXPECT_EQ(view().page, "contents.html") << elsewhere << " is not followed";
    }
    EXPECT_FALSE(clickHelpLink("menus.html")) << "no such link on the contents";

    ASSERT_TRUE(clickHelpLink("recording.html"));
    EXPECT_EQ(view().page, "recording.html");
    EXPECT_TRUE(view().backEnabled);
    ASSERT_TRUE(clickHelpLink("menus.html"));
    EXPECT_EQ(view().pageTitle, "The menus");
    // The path so far is contents, recording, menus, so two steps back end on the contents, where
    // Back is greyed again.
    pressHelpBack();
    EXPECT_EQ(view().page, "recording.html");
    pressHelpBack();
    EXPECT_EQ(view().page, "contents.html");
    EXPECT_FALSE(view().backEnabled);

    ASSERT_TRUE(clickHelpLink("menus.html#file"));
    // The page is named without the "#file" part of the link.
    EXPECT_EQ(view().page, "menus.html");
    ASSERT_TRUE(showHelpContents(kHelpFile)) << "asked again: the same window, on the contents";
    EXPECT_EQ(view().page, "contents.html");
    // Going to the contents this way is a step like any other, so Back can return to the menus
    // topic.
    EXPECT_TRUE(view().backEnabled);
}

TEST_F(HelpViewerTest, SearchFindsTopicsByTheStartsOfWords)
{
    writeHelp(kBundle);
    ASSERT_TRUE(showHelpContents(kHelpFile));
    struct Case {
        const char* words;
        std::vector<std::string> found;
    };
    // Every word of a query must start some word of the topic, in any case: "RECORD start" drops
    // menus.html, which has "recorder" but nothing that begins with "start". The results are
    // compared in order too.
    const std::vector<Case> cases = {
        {"record", {"recording.html", "menus.html"}},  // "Recording" twice, "recorder" once
        {"RECORD start", {"recording.html"}},
        {"record&start#", {"recording.html"}},  // the query survives its own URL
        {"open wavefile", {"menus.html"}},
        {"cord", {}},  // inside a word only
        {"zebra", {}},
    };
    for (const Case& c : cases) {
        searchHelp(c.words);
        EXPECT_EQ(view().page, "search") << c.words;
        std::vector<std::string> links = hrefs();
        if (c.found.empty()) {
            // A search without results still shows a page, whose single link leads to the
            // contents.
            EXPECT_EQ(links, std::vector<std::string>{"contents.html"}) << c.words;
        } else {
            // The contents page has the word "Recording" as well, yet it is not among the results
            // for "record".
            EXPECT_EQ(links, c.found) << c.words;
        }
    }
    searchHelp("open");
    ASSERT_TRUE(clickHelpLink("menus.html"));
    EXPECT_EQ(view().page, "menus.html");
    pressHelpBack();
    // The result page is part of the history, so Back returns to it from a topic that was opened
    // there.
    EXPECT_EQ(view().page, "search");

    searchHelp("  ");
    EXPECT_EQ(view().page, "search") << "no words: nothing happens";
}

TEST_F(HelpViewerTest, StaysUsableWhileTheEditorIsDisabledAndClosesWithIt)
{
    writeHelp(kBundle);
    ASSERT_TRUE(showHelpContents(kHelpFile));
    enableWindow(main_, false);
    HelpWindowView shown = view();
    EXPECT_TRUE(shown.enabled);
    EXPECT_FALSE(shown.modal);
    EXPECT_FALSE(isWindowEnabled(main_));
    ASSERT_TRUE(clickHelpLink("recording.html"));
    EXPECT_EQ(view().page, "recording.html");
    enableWindow(main_, true);

    destroyWindow(main_);
    // The handle names a window that no longer exists, so it is cleared before the fixture's own
    // cleanup can see it.
    main_ = 0;
    processPendingMessages();
    EXPECT_FALSE(helpWindowView().has_value());
}

}  // namespace
}  // namespace ardeko::platform::wintest
