// The edits that take the ClipArea selected in the ClipFile Window: Insert ClipArea, Mix
// ClipArea With WaveFile, and Echo ClipArea and the ClipArea volume, which change the
// ClipArea's file for good after a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>


#include "edit/edit_fixture.h"
#include "edit/volume_window.h"
#include "platform/windows/controls.h"
#include "platform/files/safe_write.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/disk_faults.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using test::Bytes;
using test::Samples;
using test::bytesOf;
using test::readFile;
using test::samplesOf;
using test::waveFileBytes;

// Adds one duty to the edit fixture: a test may end early on a failed assertion while its free
// memory override is still set, so the override is lifted here before the base class tears down.
class ClipEditTest : public test::EditTest {
protected:
    void TearDown() override
    {
        platform::overrideFreeMemory(std::nullopt);
        EditTest::TearDown();
    }
};

// Builds the expected data of an insertion: the clip goes in front of byte `at`, which may run
// from 0 to the size of the data. The offset counts bytes, so callers multiply a frame position by
// the frame size themselves.
Bytes spliced(const Bytes& data, std::size_t at, const Bytes& clip)
{
    Bytes out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), clip.begin(), clip.end());
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
    return out;
}

TEST_F(ClipEditTest, InsertPutsTheClipAreaAtTheFrameOfTheBeginMark)
{
    // 100,000 bytes at 11025: the length in samples is 99,225, and position 50,000 still
    // lies at byte 50,000.
    const Bytes original = test::staircase(100000);
    openWave(original, 11025);
    const Bytes clip(3000, 7);
    selectClipArea("DRUM", clip, 11025);
    setBeginMark(50000);
    marksToSetUp().positionIndicated = true;  // a column indicated too: the mark wins
    marksToSetUp().indicatedColumn = 3;
    // Less memory than the WaveFile, more than the ClipArea: only the ClipArea is held.
    platform::overrideFreeMemory(10000);
    // The limit of 10,000 lies between the clip's 3,000 bytes and the WaveFile's 100,000, so an
    // insertion that loaded the whole WaveFile into memory would be refused here.
    choose(cmd::InsertClipArea);
    platform::overrideFreeMemory(std::nullopt);
    EXPECT_TRUE(prompter().boxes().empty());
    expectLevels(1);
    const Bytes result = spliced(original, 50000, clip);
    // The level file is a complete wave file with its header, while buffer() gives the sample data
    // alone, so both views of the same result are checked.
    EXPECT_EQ(levelFile(1), waveFileBytes(result, 11025));
    EXPECT_EQ(buffer(), result);
    // A finished insertion also uses up the indicated position, and the busy count must be back at
    // zero.
    EXPECT_FALSE(marksToSetUp().positionIndicated);
    EXPECT_EQ(state().activity.busyDepth, 0);

    choose(cmd::UndoLastEdit);
    EXPECT_EQ(buffer(), original);
    expectLevels(0);
}

TEST_F(ClipEditTest, InsertAtTheEndsAndIntoSixteenBitStereoOnWholeFrames)
{
    const Bytes original = test::staircase(22050);
    openWave(original);
    const Bytes clip = {1, 2, 3};
    selectClipArea("A", clip);
    setBeginMark(0);
    choose(cmd::InsertClipArea);
    EXPECT_EQ(buffer(), spliced(original, 0, clip));
    // The length counts whole tenths: 22,053 bytes are 22,050 samples long, and the last
    // position is frame 22,050, before the three frames after it.
    setBeginMark(waveToSetUp().lengthInSamples);
    ASSERT_EQ(waveToSetUp().lengthInSamples, 22050u);
    choose(cmd::InsertClipArea);
    // The second splice is applied to the result of the first, so the last three bytes of that
    // result end up behind the new clip.
    EXPECT_EQ(buffer(), spliced(spliced(original, 0, clip), 22050, clip));

    // 16-bit stereo: 4 bytes a frame, so position 1,005 is byte 4,020 whatever the length.
    choose(cmd::UndoLastEdit);
    choose(cmd::UndoLastEdit);
    const Bytes wide = test::staircase(4 * 23050);
    openWave(wide, 22050, 2, 16);
    // Eight bytes are two whole frames at 4 bytes a frame, and the insertion point is 1,005 x 4 =
    // 4,020. An offset that was not a multiple of 4 would split a frame.
    const Bytes frames = test::staircase(8);
    selectClipArea("B", frames, 22050, 2, 16);
    setBeginMark(1005);
    choose(cmd::InsertClipArea);
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(levelFile(1), waveFileBytes(spliced(wide, 4020, frames), 22050, 2, 16));
}

// Stereo frames of one left and one right value (8-bit bytes, or 16-bit samples around
// silence), with a lone left unit after them when asked.
Bytes stereoFrames(std::size_t frames, int left, int right, std::uint16_t bits, bool loneUnit = false)
{
    // 16-bit units hold both formats: 8-bit values from 0 to 255 fit unchanged and are narrowed to
    // bytes at the end.
    Samples units;
    for (std::size_t f = 0; f < frames; ++f) {
        units.push_back(static_cast<std::int16_t>(left));
        units.push_back(static_cast<std::int16_t>(right));
    }
    if (loneUnit) units.push_back(static_cast<std::int16_t>(left));
    if (bits == 16) return bytesOf(units);
    return Bytes(units.begin(), units.end());
}

// Runs once with 8-bit and once with 16-bit frames. Left and right have different values in both
// the WaveFile and the clip, so a swapped channel or a frame from the wrong source shows up at
// once.
TEST_F(ClipEditTest, APartFrameClipAreaLeavesEveryLaterFrameInItsChannels)
{
    // A ClipArea of 2,001 units: its lone last unit, inserted, would put every later
    // frame's right channel in the left slot.
    struct Case {
        std::uint16_t bits;
        int left, right, clipLeft, clipRight;
    };
    for (const Case c : {Case{8, 60, 200, 70, 190}, Case{16, -1000, 1000, -2000, 2000}}) {
        SCOPED_TRACE(c.bits);
        prompter().clear();
        const Bytes original = stereoFrames(11025, c.left, c.right, c.bits);
        openWave(original, 22050, 2, c.bits);
        selectClipArea("PART" + std::to_string(c.bits), stereoFrames(1000, c.clipLeft, c.clipRight, c.bits, true),
                       22050, 2, c.bits);
        setBeginMark(1000);
        choose(cmd::InsertClipArea);
        EXPECT_TRUE(prompter().boxes().empty());
        const Bytes result = buffer();
        EXPECT_EQ(levelFile(1), waveFileBytes(result, 22050, 2, c.bits));
        const Samples units = c.bits == 16 ? samplesOf(result) : Samples(result.begin(), result.end());
        // The lone unit must have been dropped: 11,025 + 1,000 frames make 24,050 units, not
        // 24,051. The size is asserted first because the loop below indexes by frame.
        ASSERT_EQ(units.size(), 2u * (11025 + 1000));
        for (std::size_t f = 0; f < units.size() / 2; ++f) {
            // Frames 1,000 to 1,999 come from the clip. From frame 2,000 on, the WaveFile's own
            // values must be back in their own channels.
            const bool clip = f >= 1000 && f < 2000;
            ASSERT_EQ(units[2 * f], clip ? c.clipLeft : c.left) << "frame " << f;
            ASSERT_EQ(units[2 * f + 1], clip ? c.clipRight : c.right) << "frame " << f;
        }
        // Drops the level, so the next format starts from a WaveFile without edits.
        choose(cmd::UndoLastEdit);
    }
}

TEST_F(ClipEditTest, InsertRefusalsLeaveTheWaveFileAsItWas)
{
    const Bytes original = test::staircase(22050);
    openWave(original, 11025);
    // With one level already held, a refused insertion has to leave the count at exactly 1 and the
    // echoed data in place. An empty history would not show whether an existing level had been
    // disturbed.
    choose(cmd::EchoWaveFile);  // one level held already
    const Bytes echoed = buffer();
    prompter().clear();
    struct Case {
        const char* name;
        // A std::function and not a plain pointer, because two of the cases capture the fixture.
        std::function<void()> setUp;
        const char* caption;
        const char* text;
        Icon icon = Icon::Information;
    };
    const std::vector<Case> cases = {
        {"a Marked Area", [] { setMarkedArea(10, 20); }, "Marked Area On Screen",
         "You may not insert a ClipArea when there is a marked area in the Expanded View.  Please "
         "finish the operation with the currently marked area before proceeding."},
        {"no position", [] { marksToSetUp() = Marks{}; }, "Insertion Position Not Indicated",
         "You have not marked the desired insertion position in the Expanded View.  Please mark "
         "the position."},
        // Less than the ClipArea's file (144 bytes): the WaveFile itself is not held.
        {"too little memory", [] { setBeginMark(5); platform::overrideFreeMemory(144); },
         "Resulting Size Exceeds Available Memory",
         "The WaveFile size that will result from the insertion of this ClipArea exceeds "
         "available system memory.  Please quit one or more applications to free memory or try "
         "inserting a smaller ClipArea.", Icon::Error},
        {"another rate", [this] {
             // Lifts the limit set by the case before, which would otherwise still apply and could
             // bring up the memory box instead.
             platform::overrideFreeMemory(std::nullopt);
             selectClipArea("FAST", Bytes(100, 9), 22050);
             setBeginMark(5);
         }, "Sampling Rates Not The Same",
         "The selected ClipArea's sample rate is not the same as the sample rate of the current "
         "WaveFile.  Please choose another ClipArea."},
        {"stereo into mono", [this] {
             selectClipArea("WIDE", Bytes(100, 9), 11025, 2);
             setBeginMark(5);
         }, "Mono/Stereo Insertion Not Supported",
         "The selected ClipArea is a stereo soundfile and may not be inserted into the currently "
         "open mono WaveFile.  Please choose a mono ClipArea to insert."},
    };
    // This clip serves the first three cases, and the last two select their own. The cases depend
    // on their order: each setUp changes only what it needs, and the second one wipes the Marked
    // Area left by the first.
    selectClipArea("DRUM", Bytes(100, 9), 11025);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        c.setUp();
        choose(cmd::InsertClipArea);
        expectOnlyBox(c.caption, c.text, c.icon);
        expectLevels(1);
        EXPECT_EQ(buffer(), echoed);
        // A refusal is an early way out, so these two checks make sure that it still ends the busy
        // state and leaves the main window usable.
        EXPECT_EQ(state().activity.busyDepth, 0);
        EXPECT_TRUE(platform::isWindowEnabled(main()));
    }
}

// Mixing overlays and does not insert, so the length stays the same. The 500 clip bytes of 200
// meet bytes of 100 and give (100 + 200) / 2 = 150 at positions 1,000 to 1,499.
TEST_F(ClipEditTest, MixClipAreaAveragesIntoTheWaveFileAndRefusesAnotherChannelCount)
{
    const Bytes original(22050, 100);
    openWave(original);
    selectClipArea("BASS", Bytes(500, 200));
    setBeginMark(1000);
    choose(cmd::MixClipArea);
    EXPECT_TRUE(prompter().boxes().empty());
    Bytes mixed = original;
    std::fill(mixed.begin() + 1000, mixed.begin() + 1500, 150);
    EXPECT_EQ(levelFile(1), waveFileBytes(mixed));

    selectClipArea("WIDE", Bytes(500, 200), 22050, 2);
    choose(cmd::MixClipArea);
    expectOnlyBox("Mono/Stereo Mixing Not Supported",
                  "The selected ClipArea is a stereo soundfile and may not be mixed into the "
                  "currently open mono WaveFile.  Please choose a mono ClipArea to mix.",
                  Icon::Information);
    // The count of 1 is the level from the first mix: the refused mix has added none.
    expectLevels(1);
    EXPECT_EQ(buffer(), mixed);
}

TEST_F(ClipEditTest, SixteenBitStereoMixAveragesSignedSamplesAndAnEightBitSourceIsWidened)
{
    Samples samples(22050 * 2, -3);
    openWave(bytesOf(samples), 22050, 2, 16);
    selectClipArea("S", bytesOf({0, 32767, -32768, -1001}), 22050, 2, 16);
    setBeginMark(1);
    choose(cmd::MixClipArea);
    Samples mixed = samples;
    // Position 1 is the second stereo frame, so the four clip samples land on samples 2 to 5. The
    // averages round down, not toward zero: (-3 + 0) >> 1 is -2, and (-3 - 32768) >> 1 is -16386.
    for (auto [at, value] : {std::pair{2, -2}, {3, 16382}, {4, -16386}, {5, -502}}) mixed[at] = value;
    EXPECT_EQ(samplesOf(levelFile(1)), samplesOf([&] {
                  Bytes b = waveFileBytes(bytesOf(mixed), 22050, 2, 16);
                  return b;
              }()));

    // An 8-bit ClipArea meets the 16-bit samples at the zero line: 128 is silence.
    selectClipArea("N", {128, 128, 255, 0}, 22050, 2, 8);
    setBeginMark(0);
    choose(cmd::MixClipArea);
    const Samples twice = samplesOf(buffer());
    // This mix works on the result of the first one. Samples 0 and 1 are still -3 and average with
    // silence to -2, while samples 2 and 3 already hold -2 and 16,382.
    EXPECT_EQ(Samples(twice.begin(), twice.begin() + 4), (Samples{-2, -2, (-2 + 32512) >> 1, (16382 - 32768) >> 1}));
}

// A stereo file of 16-bit frames whose left sample is 1000 + its frame and whose right
// sample is the negative of that, or 8-bit frames 128 + and - (frame mod 100 + 1).
Bytes namedStereoFrames(std::size_t frames, std::uint16_t bits)
{
    Samples units;
    for (std::size_t f = 0; f < frames; ++f) {
        // The number identifies the frame, so a misplaced frame can be told from the right one.
        // The 8-bit names repeat after 100 frames to stay within a byte: left runs from 129 to 228
        // and right from 127 down to 28.
        const int name = bits == 16 ? 1000 + static_cast<int>(f) : static_cast<int>(f % 100) + 1;
        units.push_back(static_cast<std::int16_t>((bits == 16 ? 0 : 128) + name));
        units.push_back(static_cast<std::int16_t>((bits == 16 ? 0 : 128) - name));
    }
    return bits == 16 ? bytesOf(units) : Bytes(units.begin(), units.end());
}

TEST_F(ClipEditTest, StereoMixesAtEveryRatePairKeepEachChannelInItsOwn)
{
    // Into silence from frame 100: destination frame 100 + i x destStep gets the average of
    // silence and source frame i x sourceStep, left from left and right from right.
    struct Pair {
        // One of the two steps is 1 in each pair. A faster source has frames skipped, as with
        // 44100 into 11025, which takes every fourth one. A slower source is spread out, and the
        // destination frames in between keep their silence.
        std::uint32_t current, source;
        std::size_t sourceStep, destStep;
    };
    const Pair pairs[] = {{44100, 44100, 1, 1}, {44100, 22050, 1, 2}, {44100, 11025, 1, 4},
                          {22050, 44100, 2, 1}, {22050, 22050, 1, 1}, {22050, 11025, 1, 2},
                          {11025, 44100, 4, 1}, {11025, 22050, 2, 1}, {11025, 11025, 1, 1}};
    for (const std::uint16_t bits : {std::uint16_t{16}, std::uint16_t{8}}) {
        for (const Pair p : pairs) {
            for (const bool clipArea : {false, true}) {
                SCOPED_TRACE(testing::Message() << bits << "-bit " << p.source << " into " << p.current
                                                << (clipArea ? " ClipArea" : " WaveFile"));
                prompter().clear();
                // The destination lasts about 0.2 seconds and the source about 0.1, so even from
                // frame 100 the source runs out first. With 11025 into 44100, 1,102 source frames
                // reach to about frame 4,508 of 8,820.
                const std::size_t destFrames = p.current / 5, sourceFrames = p.source / 10;
                const int silence = bits == 16 ? 0 : 128;
                const Samples silent(2 * destFrames, static_cast<std::int16_t>(silence));
                openWave(bits == 16 ? bytesOf(silent) : Bytes(2 * destFrames, 128), p.current, 2, bits);
                const Bytes source = namedStereoFrames(sourceFrames, bits);
                // The same mix is run from a selected ClipArea and from a file picked in the
                // prompter, and both must give the same samples.
                if (clipArea) {
                    selectClipArea("MIX", source, p.source, 2, bits);
                } else {
                    const std::string mixFile = dir_.file("mix.wav");
                    test::writeFile(mixFile, waveFileBytes(source, p.source, 2, bits));
                    prompter().chooseFile(mixFile);
                }
                setBeginMark(100);
                choose(clipArea ? cmd::MixClipArea : cmd::MixWaveFile);
                EXPECT_TRUE(prompter().boxes().empty());
                expectLevels(1);

                const Bytes result = buffer();
                const Samples mixed = bits == 16 ? samplesOf(result) : Samples(result.begin(), result.end());
                const Samples from = bits == 16 ? samplesOf(source) : Samples(source.begin(), source.end());
                Samples expected(2 * destFrames, static_cast<std::int16_t>(silence));
                for (std::size_t d = 100, s = 0; d < destFrames && s < sourceFrames;
                     d += p.destStep, s += p.sourceStep) {
                    // The shift rounds down for both signs. In 16-bit frame 1 the left sample
                    // 1,001 gives 500 and the right sample -1,001 gives -501.
                    expected[2 * d] = static_cast<std::int16_t>((silence + from[2 * s]) >> 1);
                    expected[2 * d + 1] = static_cast<std::int16_t>((silence + from[2 * s + 1]) >> 1);
                }
                ASSERT_EQ(mixed, expected);
                EXPECT_EQ(levelFile(1), waveFileBytes(result, p.current, 2, bits));
                // Removes the level, so that expectLevels(1) holds again for the next combination.
                choose(cmd::UndoLastEdit);
            }
        }
    }
}

TEST_F(ClipEditTest, EchoClipAreaAsksFirstAndWritesTheEchoIntoTheClipAreaFile)
{
    const Bytes original = test::staircase(22050);
    openWave(original);
    Bytes clip(3000, 128);
    // A single peak in silence makes each repeat visible as one changed byte.
    clip[0] = 255;
    const std::string path = selectClipArea("ECHO", clip, 11025);
    const char* question = "As a reminder...echos added to ClipAreas are permanent!  Do you wish to proceed?";

    // The answer is set before the command because the question is asked while choose() is still
    // running.
    prompter().answer(Answer::No);
    choose(cmd::EchoClipArea);
    expectOnlyBox("Echo Will Be Permanent", question, Icon::Error, Buttons::YesNo);
    EXPECT_EQ(readFile(path), waveFileBytes(clip, 11025));

    prompter().clear();
    prompter().answer(Answer::Yes);
    choose(cmd::EchoClipArea);
    ASSERT_EQ(prompter().boxes().size(), 2u);
    EXPECT_EQ(prompter().boxes()[1].caption, "Echo ClipArea");
    EXPECT_EQ(prompter().boxes()[1].text, "Current ClipArea has been echoed.");
    EXPECT_EQ(prompter().boxes()[1].icon, Icon::Information);
    EXPECT_TRUE(prompter().beepBefore(1));
    Bytes echoed = clip;
    // The peak is 127 above the silence level of 128. The first repeat has half of that, 63,
    // giving 191, and the second has 31, giving 159. They are 1,212 samples apart, about 0.11
    // seconds at 11025. A third at 3,636 would lie beyond the clip's 3,000 bytes.
    echoed[1212] = 191;
    echoed[2424] = 159;
    EXPECT_EQ(readFile(path), waveFileBytes(echoed, 11025));
    // The echo goes straight into the clip's file, so there is no level for Undo to take back.
    expectLevels(0);
    EXPECT_EQ(buffer(), original);
}

TEST_F(ClipEditTest, AnEchoThatCannotBeWrittenIsNotReportedAsDone)
{
    openWave(test::staircase(22050));
    Bytes clip(3000, 128);
    clip[0] = 255;
    const std::string path = selectClipArea("ECHO", clip, 11025);
    prompter().answer(Answer::Yes);
    {
        // A disk that fills up: no file may grow past a few bytes, even for root.
        const test::FileSizeLimit full(100);
        choose(cmd::EchoClipArea);
    }
    ASSERT_EQ(prompter().boxes().size(), 2u);
    EXPECT_EQ(prompter().boxes()[1].caption, "Unknown Error");  // the writer's box, and no more
    // The old contents have to survive the failed write, so the clip's file may not be emptied or
    // overwritten before the new data is complete.
    EXPECT_EQ(readFile(path), waveFileBytes(clip, 11025));
}

TEST_F(ClipEditTest, ClipAreaVolumeWarnsAndChangesTheFileButNotTheWaveFile)
{
    const Bytes original = test::staircase(22050);
    openWave(original);
    // The bytes cover both extremes, a value one step from silence and one on each side of it. At
    // 50 percent the distance from 128 is halved and the fraction dropped: 255 goes to 191, 0 to
    // 64, 129 to 128, 192 to 160 and 100 to 114.
    const Bytes clip = {255, 0, 129, 192, 100};
    const std::string path = selectClipArea("VOL", clip, 8000);
    const char* warning =
        "As a reminder...any volume changes made to ClipAreas are permanent!  Do you wish to proceed?";

    choose(cmd::DecreaseClipAreaVolume);
    setVolumePercentage(50);
    prompter().answer(Answer::No);
    pressVolumeOk();
    expectOnlyBox("Volume Change Permanent", warning, Icon::Error, Buttons::YesNo);
    EXPECT_EQ(readFile(path), waveFileBytes(clip, 8000));

    prompter().clear();
    choose(cmd::DecreaseClipAreaVolume);
    setVolumePercentage(50);
    prompter().answer(Answer::Yes);
    pressVolumeOk();
    // The warning is the only box even after Yes: unlike the echo, a volume change is not reported
    // as done.
    EXPECT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(readFile(path), waveFileBytes({191, 64, 128, 160, 114}, 8000));
    expectLevels(0);
    EXPECT_EQ(buffer(), original);

    // After a cancelled ClipArea change the WaveFile command changes the WaveFile.
    prompter().clear();
    // The ClipArea and WaveFile volume commands share one set of controls. If Cancel left the
    // ClipArea as the target, the next OK would bring up the warning and change the clip's file
    // again.
    choose(cmd::IncreaseClipAreaVolume);
    platform::clickControl(volumeWindows().volumeCancelButton);
    choose(cmd::DecreaseWaveFileVolume);
    setVolumePercentage(50);
    pressVolumeOk();
    EXPECT_TRUE(prompter().boxes().empty());
    expectLevels(1);
    EXPECT_EQ(readFile(path), waveFileBytes({191, 64, 128, 160, 114}, 8000));
    EXPECT_EQ(buffer()[255], 191);
}

TEST_F(ClipEditTest, AFailedEditWhoseWaveFileHasGoneKeepsTheUnsavedClipAreas)
{
    // The WaveFile moved away, then the edit's level cannot be written: nothing can be read
    // back, so no WaveFile stays open, but the ClipAreas named so far stay listed and on disk.
    // (Open for writing elsewhere, it is read whole rather than held as opened.)
    const std::string wave = openWaveOpenForWriting(test::staircase(22050));
    const std::string clipPath = selectClipArea("KEEP", Bytes(3000, 7));
    // Marks the clip list as having unsaved changes, and the check at the end makes sure the
    // failed edit has not cleared that mark.
    state().clipFile.saved = false;
    std::filesystem::rename(wave, dir_.file("moved.wav"));
    {
        // The limit stops the level from being written, and the rename above has already taken
        // away the path from which the WaveFile could be read again.
        const test::FileSizeLimit full(100);
        choose(cmd::EchoWaveFile);
    }
    std::vector<std::string> captions;
    for (const auto& box : prompter().boxes()) captions.push_back(box.caption);
    // Two boxes with the same caption are expected, one for the failed write and one for the
    // failed reading back.
    EXPECT_EQ(captions, (std::vector<std::string>{"Unknown Error", "Unknown Error"}));
    EXPECT_FALSE(waveToSetUp().isOpen());
    ASSERT_EQ(platform::listCount(state().windows.clipList), 1);
    EXPECT_EQ(platform::listText(state().windows.clipList, 0), "KEEP");
    EXPECT_FALSE(state().clipFile.saved);
    EXPECT_EQ(readFile(clipPath), waveFileBytes(Bytes(3000, 7)));
}

TEST_F(ClipEditTest, ClipCommandsDoNothingWithoutASelection)
{
    const Bytes original = test::staircase(22050);
    openWave(original);
    // The mark gives Insert and Mix a position, so the missing selection is what stops them.
    setBeginMark(10);
    for (int command : {cmd::InsertClipArea, cmd::MixClipArea, cmd::EchoClipArea,
                        cmd::IncreaseClipAreaVolume, cmd::DecreaseClipAreaVolume}) {
        choose(command);
        EXPECT_TRUE(prompter().boxes().empty());
        EXPECT_FALSE(platform::isWindowVisible(volumeWindows().volumeSlider));
        expectLevels(0);
        EXPECT_EQ(buffer(), original);
    }
}

// Echo ClipArea and the ClipArea volume write the ClipArea back: over a failing disk its
// file stays as it was, nothing is left beside it, the writer's box is the last word and
// the WaveFile is untouched.
TEST_F(ClipEditTest, TheClipAreaWriteBacksOverAFailingDisk)
{
    const Bytes original = test::staircase(22050);
    openWave(original);
    Bytes clip(3000, 128);
    clip[0] = 255;
    const std::string path = selectClipArea("ECHO", clip, 11025);
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    // Taken before any fault, so that a temporary file left beside the clip by a failed write
    // would show up as an extra name.
    const std::set<std::string> names = test::namesIn(dir);

    // Both commands end in a write of the clip's file but reach it by different routes, the volume
    // change by way of its window and OK button.
    const std::function<void()> writers[] = {
        [&] {
            prompter().answer(Answer::Yes);
            choose(cmd::EchoClipArea);
        },
        [&] {
            choose(cmd::DecreaseClipAreaVolume);
            setVolumePercentage(50);
            prompter().answer(Answer::Yes);
            pressVolumeOk();
        },
    };
    for (const auto& writer : writers) {
        // The clip is selected only once for all the runs. This works because each failed write
        // must leave the file as it was, so the next run starts from the same bytes.
        for (const test::DiskFaultCase& c : test::kDiskFaults) {
            SCOPED_TRACE(c.name);
            prompter().clear();
            // The fault is in force just for the edit. It is lifted before the checks, which read
            // the file and the folder themselves.
            platform::overrideDiskFault(c.fault);
            writer();
            platform::overrideDiskFault(std::nullopt);
            // The first box is the warning that the change is permanent, and the second is the
            // writer's error. A third would mean that a failed change had also been reported as
            // done.
            ASSERT_EQ(prompter().boxes().size(), 2u);
            EXPECT_EQ(prompter().boxes()[1].caption, "Unknown Error");
            EXPECT_EQ(prompter().boxes()[1].text,
                      "An error occured while trying to write this WaveFile.  Please try again.");
            EXPECT_EQ(readFile(path), waveFileBytes(clip, 11025));
            EXPECT_EQ(test::namesIn(dir), names);
            expectLevels(0);
            EXPECT_EQ(buffer(), original);
            EXPECT_TRUE(platform::isWindowEnabled(state().windows.main));
        }
    }
}

}  // namespace
}  // namespace ardeko
