// Files of every format through Open, Mix WaveFile, Insert ClipArea and Rev Clip: a format
// the program holds exactly opens, plays, mixes, inserts and reverses as what it is; any
// other is refused and changes nothing, so its samples are never misread or saved as noise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/buffer_playback.h"
#include "core/program_state.h"
#include "edit/edit_fixture.h"
#include "platform/windows/controls.h"
#include "platform/testing.h"
#include "resources/menu.h"
#include "shell/transport_panel.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Icon;
using test::Bytes;
using test::FormatCase;

// Open, Mix WaveFile and Insert ClipArea are all expected to refuse with this caption and text,
// while Rev Clip has its own. expectOnlyBox compares the whole strings, so a change of wording has
// to be made here too.
constexpr const char* kUnsupportedCaption = "WaveFile Format Not Supported";
constexpr const char* kUnsupportedText =
    "The Sound Card currently installed in this system does not support this WaveFile format.  "
    "Please choose another WaveFile from the File Menu.";

class FileFormatTest : public test::EditTest {
protected:
    // A second of the case's format at 22050 frames a second, bytes that are never silence.
    static Bytes oneSecond(const FormatCase& c) { return Bytes(22050u * c.fields.blockAlign, 0x51); }

    std::string writeCase(const FormatCase& c, const std::string& name)
    {
        const std::string path = dir_.file(name);
        // The size is a whole second of frames in the case's own block alignment: a blockAlign of
        // 4 gives 88,200 bytes.
        test::writeFile(path, test::waveFileOfFormat(oneSecond(c), c.fields));
        return path;
    }

    // Opens a plain WAVE file that a ClipArea or mix file of the case may go into.
    void openPartner(const FormatCase& c)
    {
        prompter().clear();
        // A held case gets a partner with its own held channels and bits, so a mismatch between
        // the two files cannot be what decides the result. The 88,200 bytes are whole frames both
        // as 8-bit mono, four seconds, and as 16-bit stereo, one second.
        openWave(Bytes(22050u * 4, 100), 22050, c.held ? c.heldChannels : 1, c.held ? c.heldBits : 8);
        prompter().clear();
    }

    // The refusal, and the current WaveFile as it was.
    void expectRefusedAndNothingChanged(const Bytes& before)
    {
        // An ASSERT that fails inside expectOnlyBox returns only from that helper, so the state
        // checks below still run.
        expectOnlyBox(kUnsupportedCaption, kUnsupportedText, Icon::Warning);
        EXPECT_TRUE(waveToSetUp().isOpen());
        expectLevels(0);
        EXPECT_EQ(buffer(), before);
    }
};

TEST_F(FileFormatTest, OpenOpensAndPlaysWhatIsHeldAndLeavesNothingOpenOtherwise)
{
    for (const FormatCase& c : test::formatCases()) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        // A plain WaveFile is opened first, so that a refused case has something to close: the
        // checks below then show that the refusal leaves no WaveFile open, not even the earlier
        // one.
        openWave(Bytes(22050, 100));
        prompter().clear();
        const std::string path = writeCase(c, "case.wav");
        prompter().chooseFile(path);
        choose(cmd::OpenWaveFile);
        const CurrentWave& w = waveToSetUp();
        if (!c.held) {
            expectOnlyBox(kUnsupportedCaption, kUnsupportedText, Icon::Warning);
            EXPECT_FALSE(w.isOpen());
            EXPECT_EQ(w.displayedName, kNoFileSelected);
            continue;
        }
        EXPECT_TRUE(prompter().boxes().empty());
        ASSERT_TRUE(w.isOpen());
        EXPECT_EQ(w.channels, c.heldChannels);
        EXPECT_EQ(w.bitsPerSample, c.heldBits);
        EXPECT_EQ(w.dataBytes, oneSecond(c).size());
        // One second of frames at 22050 a second must read as 1.0 s; a misread channel count or
        // sample width would change it.
        EXPECT_EQ(w.lengthSeconds, 1u);
        EXPECT_EQ(w.lengthTenths, 0u);
        press(transportButtons().playButton);
        EXPECT_TRUE(state().activity.playing);
        press(transportButtons().stopButton);
        // Playback has to end before the next case opens another file.
        waitUntilIdle();
        EXPECT_TRUE(prompter().boxes().empty());
    }
}

TEST_F(FileFormatTest, MixWaveFileMixesWhatIsHeldAndRefusesTheRest)
{
    for (const FormatCase& c : test::formatCases()) {
        SCOPED_TRACE(c.name);
        openPartner(c);
        const Bytes before = buffer();
        setBeginMark(0);
        prompter().chooseFile(writeCase(c, "mix.wav"));
        choose(cmd::MixWaveFile);
        if (!c.held) {
            expectRefusedAndNothingChanged(before);
            continue;
        }
        EXPECT_TRUE(prompter().boxes().empty());
        expectLevels(1);
        EXPECT_NE(buffer(), before);
        // Mixing changes bytes in place and keeps the length, unlike an insert, which adds the
        // clip's bytes.
        EXPECT_EQ(buffer().size(), before.size());
        // Undone so that no edit is pending when the next case opens its partner file.
        choose(cmd::UndoLastEdit);
    }
}

TEST_F(FileFormatTest, InsertClipAreaInsertsWhatIsHeldAndRefusesTheRest)
{
    for (const FormatCase& c : test::formatCases()) {
        SCOPED_TRACE(c.name);
        openPartner(c);
        const Bytes before = buffer();
        // The helper writes only a plain file, here an empty one, and selects it. The next line
        // overwrites it under the same path, so the command meets the case's format.
        const std::string clip = selectClipArea("CLIP", {});
        test::writeFile(clip, test::waveFileOfFormat(oneSecond(c), c.fields));
        setBeginMark(0);
        choose(cmd::InsertClipArea);
        if (!c.held) {
            expectRefusedAndNothingChanged(before);
            // The refusal must leave the clip's file as it was, as well as the WaveFile.
            EXPECT_EQ(test::readFile(clip), test::waveFileOfFormat(oneSecond(c), c.fields));
            continue;
        }
        EXPECT_TRUE(prompter().boxes().empty());
        expectLevels(1);
        // With the begin mark at 0 the clip goes in front of all the old data: a clip with
        // blockAlign 1 gives 22,050 + 88,200 = 110,250 bytes.
        Bytes inserted = oneSecond(c);
        inserted.insert(inserted.end(), before.begin(), before.end());
        EXPECT_EQ(buffer(), inserted);
        choose(cmd::UndoLastEdit);
    }
}

TEST_F(FileFormatTest, RevClipPlaysWhatIsHeldAndRefusesTheRestWithItsOwnMessage)
{
    // Opened once for all the cases, since this test makes no edits.
    openWave(Bytes(22050, 100));
    for (const FormatCase& c : test::formatCases()) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        const std::string clip = selectClipArea("REV", {});
        test::writeFile(clip, test::waveFileOfFormat(oneSecond(c), c.fields));
        press(transportButtons().revClipButton);
        if (!c.held) {
            expectOnlyBox("Card Cannot Play ClipArea",
                          "The sound card installed in your system cannot reverse this ClipArea.  "
                          "Please try reversing another ClipArea.",
                          Icon::Information);
            EXPECT_FALSE(state().activity.playing);
            continue;
        }
        EXPECT_TRUE(prompter().boxes().empty());
        EXPECT_TRUE(state().activity.bufferPlayback);
        // The block handed to the output is as long as the clip's data, so nothing was dropped or
        // converted to another size.
        EXPECT_EQ(bufferOutput().block.size(), oneSecond(c).size());
        press(transportButtons().stopButton);
        // Both conditions are needed: the next case must not start while the output still has a
        // handle, even if playing is already false.
        waitFor([] { return !state().activity.playing && bufferOutput().handle == 0; });
    }
}

}  // namespace
}  // namespace ardeko
