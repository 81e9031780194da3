// The shell's own menu commands: Clear Marked Area, MIDI Control Panel, Delete MIDI File,
// and the guards of the handler.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/midi_panel.h"
#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

// Runs the shell's menu commands against a started app with a WaveFile open. SetUp opens that file
// through the menu itself, with the file dialog's answer prepared. The tests then put marks,
// playing and window states straight into the shared program state, choose commands by id, and
// read the outcome from that state, the windows and the boxes recorded by the prompter. Answers
// must be prepared before a command is chosen, because the command asks for them while it runs.
class MenuCommandsTest : public test::AppTest {
protected:
    // The base must be set up before the app is started. A failed ASSERT here makes GoogleTest
    // skip the test's body, so the tests can count on an open file.
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_->run);
        path_ = dir_.file("a.wav");
        test::writeFile(path_, test::waveFileBytes(test::staircase(22050)));
        prompter().chooseFile(path_);
        choose(cmd::OpenWaveFile);
        ASSERT_TRUE(waveToSetUp().isOpen());
    }

    // The command has done its work when this returns, so tests check the outcome on the next line
    // without pumping messages.
    void choose(int id) { platform::chooseMenuItem(state().windows.main, id); }

    test::TempDir dir_;
    std::string path_;
};

TEST_F(MenuCommandsTest, ClearMarkedAreaNeedsACompleteMarkedArea)
{
    // A reference to the live marks, so what is set here is what the next command sees, and what
    // the command changes can be read back from it.
    Marks& m = marksToSetUp();
    m.beginMarked = true;
    m.beginMark = 100;
    choose(cmd::ClearMarkedArea);
    EXPECT_TRUE(m.beginMarked) << "a begin mark alone stays";

    m.markedArea = true;
    m.endMark = 2000;
    // A band with some width, so that the reset shows: {35, 0, 80, 30} becomes {0, 0, 0, 30},
    // losing its horizontal extent and keeping its height.
    viewState().compressedBand = {35, 0, 80, 30};
    choose(cmd::ClearMarkedArea);
    EXPECT_FALSE(m.beginMarked);
    EXPECT_FALSE(m.markedArea);
    EXPECT_EQ(viewState().compressedBand, (platform::Rect{0, 0, 0, 30}));
    EXPECT_EQ(viewState().expandedBand, (platform::Rect{0, 0, 0, 124}));
    EXPECT_FALSE(viewState().progressPaint);
    EXPECT_FALSE(viewState().cursorPaint);
}

TEST_F(MenuCommandsTest, UndoMarkBeginOnlyTakesBackALoneBeginMark)
{
    Marks& m = marksToSetUp();
    m.beginMarked = true;
    m.markedArea = true;
    choose(cmd::UndoMarkBegin);
    EXPECT_TRUE(m.beginMarked) << "a complete Marked Area is not touched";

    m.markedArea = false;
    // Taking back a lone begin mark must also drop the indicated position, so it is set here to be
    // seen cleared.
    m.positionIndicated = true;
    choose(cmd::UndoMarkBegin);
    EXPECT_FALSE(m.beginMarked);
    EXPECT_FALSE(m.positionIndicated);
}

TEST_F(MenuCommandsTest, PositionCommandsRefuseAMarkedAreaAndAMissingPosition)
{
    const Hwnd list = state().windows.clipList;
    // An entry has to be selected, so that the ClipArea commands are judged by the marks and not
    // by an empty selection.
    platform::listSetCurSel(list, platform::listAddString(list, "CLIP1"));

    struct Case {
        int id;
        const char* markedAreaText;
        const char* notIndicatedCaption;
        const char* notIndicatedText;
    };
    constexpr const char* kMixNotIndicated =
        "You have not marked the desired position to start the mix in the Expanded View.  "
        "Please mark the position.";
    const Case cases[] = {
        {cmd::MixWaveFile,
         "You may not mix another WaveFile when there is a marked area in the Expanded View.  "
         "Please finish the operation with the currently marked area before proceeding.",
         "Mixing Position Not Indicated", kMixNotIndicated},
        {cmd::InsertClipArea,
         "You may not insert a ClipArea when there is a marked area in the Expanded View.  "
         "Please finish the operation with the currently marked area before proceeding.",
         "Insertion Position Not Indicated",
         "You have not marked the desired insertion position in the Expanded View.  Please "
         "mark the position."},
        {cmd::MixClipArea,
         "You may not mix a ClipArea when there is a marked area in the Expanded View.  "
         "Please finish the operation with the currently marked area before proceeding.",
         "Mixing Position Not Indicated", kMixNotIndicated},
    };
    Marks& m = marksToSetUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The checks below go by index, so boxes of the case before must be gone.
        prompter().clear();
        // The first choice meets a complete Marked Area and the second no position at all, which
        // gives box 0 and box 1 in that order.
        m.beginMarked = m.markedArea = true;
        choose(c.id);
        m.beginMarked = m.markedArea = false;
        choose(c.id);
        ASSERT_EQ(prompter().boxes().size(), 2u);
        EXPECT_EQ(prompter().boxes()[0].caption, "Marked Area On Screen");
        EXPECT_EQ(prompter().boxes()[0].text, c.markedAreaText);
        EXPECT_EQ(prompter().boxes()[1].caption, c.notIndicatedCaption);
        EXPECT_EQ(prompter().boxes()[1].text, c.notIndicatedText);
        for (int i : {0, 1}) {
            EXPECT_EQ(prompter().boxes()[i].icon, platform::Icon::Information);
            EXPECT_TRUE(prompter().beepBefore(i));
        }
        // A refused command must leave the main window usable.
        EXPECT_TRUE(platform::isWindowEnabled(state().windows.main));

        // A begin mark alone or an indicated position is a position: the command goes on
        // to its own work (here the reader reports that CLIP1 is nowhere). While playing the
        // command says nothing at all.
        for (bool begin : {true, false}) {
            m.beginMarked = begin;
            m.positionIndicated = !begin;
            choose(c.id);
        }
        // Boxes from index 2 on come from the two accepted choices. Their number is left open;
        // they only must not be one of the refusals. The marks are cleared so that the next choice
        // would be refused if nothing were playing.
        m.beginMarked = m.positionIndicated = false;
        const std::size_t shown = prompter().boxes().size();
        for (std::size_t i = 2; i < shown; ++i) {
            EXPECT_NE(prompter().boxes()[i].caption, "Marked Area On Screen");
            EXPECT_NE(prompter().boxes()[i].caption, c.notIndicatedCaption);
        }
        // Only the flag is set, no sound is started. With no position marked the command would
        // normally add a box, so an unchanged count shows that it stopped before that check. The
        // flag is taken back for the next case.
        state().activity.playing = true;
        choose(c.id);
        state().activity.playing = false;
        EXPECT_EQ(prompter().boxes().size(), shown);
        // Neither the refused nor the accepted choices may have recorded an edit.
        EXPECT_EQ(editsToSetUp().count, 0);
    }
}

TEST_F(MenuCommandsTest, MidiControlPanelReplacesTheWaveFileWindows)
{
    choose(cmd::MidiControlPanel);
    const WindowHandles& w = state().windows;
    EXPECT_FALSE(waveToSetUp().isOpen());
    for (Hwnd view : {w.compressedView, w.expandedView, w.manipControls, w.attributes,
                      w.clipFileWindow})
        EXPECT_FALSE(platform::isWindowVisible(view));
    EXPECT_TRUE(platform::isWindowVisible(midiPanelWindows().midiPanel));
    EXPECT_EQ(midiState().fileName, "No File Selected");
    EXPECT_EQ(midiState().status, "Stopped");
    EXPECT_TRUE(midiState().noFile);

    // Goes through the whole menu, so an item added later is expected to be greyed in this mode
    // unless it is listed in stays.
    for (const platform::MenuPopup& popup : platform::menuOf(w.main)) {
        for (const platform::MenuItem& item : popup.items) {
            if (item.separator()) continue;
            // Compared in both directions: these three must be enabled and all others disabled.
            const bool stays = item.id == cmd::DeleteMidiFile || item.id == cmd::HelpContents ||
                               item.id == cmd::AboutArdeko;
            EXPECT_EQ(platform::isMenuItemEnabled(w.main, item.id), stays) << item.text;
        }
    }
}

TEST_F(MenuCommandsTest, DeleteMidiFileAsksAndDeletes)
{
    const std::string midi = dir_.file("song.mid");
    test::writeFile(midi, {'M', 'T', 'h', 'd'});
    prompter().cancelFileDialog();
    // Disabled by hand so that the check after the cancelled dialog proves that the command
    // enables the panel again on that path too.
    platform::enableWindow(midiPanelWindows().midiPanel, false);
    choose(cmd::DeleteMidiFile);
    EXPECT_TRUE(platform::isWindowEnabled(midiPanelWindows().midiPanel));
    EXPECT_TRUE(std::filesystem::exists(midi));

    prompter().chooseFile(midi);
    prompter().answer(platform::Answer::Yes);
    choose(cmd::DeleteMidiFile);
    // Nothing was cleared since the cancelled try, so a count of one also shows that cancelling
    // raised no box.
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().boxes()[0].caption, "Delete " + midi);
    EXPECT_EQ(prompter().boxes()[0].text,
              "Warning:  All MIDI File Data Will Be Lost!!  Proceed Anyway?");
    EXPECT_EQ(prompter().boxes()[0].icon, platform::Icon::Error);
    EXPECT_TRUE(prompter().beepBefore(0));
    EXPECT_FALSE(std::filesystem::exists(midi));
    EXPECT_TRUE(platform::isWindowEnabled(state().windows.main));
    // Deleting a MIDI file leaves the WaveFile opened in SetUp as it was.
    EXPECT_EQ(waveToSetUp().displayedName, "a.wav");
}

}  // namespace
}  // namespace ardeko
