// Echo, volume, delete and mix of the current WaveFile through the menu: the bytes of each
// Edit Level file, Undo back to the bytes before, and the refusals that change nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/byte_arithmetic.h"
#include "core/change_notice.h"
#include "core/wait_window.h"
#include "edit/edit_fixture.h"
#include "edit/volume_window.h"
#include "platform/windows/controls.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Answer;
using platform::Icon;
using test::Bytes;
using test::Samples;
using test::bytesOf;
using test::samplesOf;
using test::waveFileBytes;

// Runs the edit commands of the current wave as the menu does and compares three results: the data
// in memory, the file kept for each edit level, and the message boxes shown. A test opens a wave,
// sets marks, a clip or a mixing file where the command needs one, and queues any file choice or
// answer before it chooses the command, since these are used up while the command runs. Expected
// bytes are worked out by hand or by a small model here, so rounding and clipping are pinned
// exactly. Undo must then bring the earlier bytes back, and a refusal or failure must leave data
// and levels as they were.
class WaveEditTest : public test::EditTest {};

// 11025 per second, mono: the echo delay is 1212 bytes.
Bytes clickAtStart(std::size_t size)
{
    // 128 is silence in 8-bit sound, so 255 is a click of +127. With one sound in the data, every
    // other byte that differs from 128 afterwards is an echo of it. The size must be at least 1.
    Bytes data(size, 128);
    data[0] = 255;
    return data;
}

TEST_F(WaveEditTest, EchoMakesAnEditLevelWithTheTrainOfRepeatsAndUndoTakesItBack)
{
    const Bytes original = clickAtStart(11025);
    openWave(original, 11025);
    choose(cmd::EchoWaveFile);
    expectLevels(1);
    // Each repeat is half of the one before, truncated: 127 gives 63, 31, 15, 7, 3, 1 and 0, which
    // around 128 are the bytes 191, 159, 143, 135, 131, 129 and 128. They stand 1212 bytes apart,
    // so the seventh, at 8484, is silence again and ends the train.
    Bytes echoed = original;
    for (auto [at, value] : {std::pair{1212, 191}, {2424, 159}, {3636, 143}, {4848, 135},
                             {6060, 131}, {7272, 129}, {8484, 128}})
        echoed[at] = static_cast<std::uint8_t>(value);
    EXPECT_EQ(levelFile(1), waveFileBytes(echoed, 11025));
    EXPECT_EQ(buffer(), echoed);
    EXPECT_TRUE(prompter().boxes().empty());
    // Zero means that every step into the busy state was matched by one out of it.
    EXPECT_EQ(state().activity.busyDepth, 0);

    choose(cmd::UndoLastEdit);
    expectLevels(0);
    EXPECT_EQ(buffer(), original);
}

// Red pixels in a column of a view, from the top row to just above the bottom one.
int redInColumn(Hwnd view, int column, int bottom)
{
    // The row given as bottom is not counted. Only pure red matches, so a pixel of the black
    // cursor or of the background adds nothing.
    int red = 0;
    for (int y = 0; y < bottom; ++y) red += platform::surfacePixel(view, column, y) == platform::Rgb{255, 0, 0};
    return red;
}

TEST_F(WaveEditTest, AnEditInPlaceRepaintsBothWaveformsUnderThePositionCursor)
{
    // A second at 11025 Hz: the Compressed View draws unit (x - 30) x 20 in column x, the
    // Expanded View unit 2k in column k. Each click's first echo lands 1212 units later.
    Bytes original(11025, 128);
    original[0] = 255;     // echoed under Expanded View column 606
    original[4788] = 255;  // echoed under Compressed View column 330
    openWave(original, 11025);
    const Hwnd compressed = state().windows.compressedView;
    const Hwnd expanded = state().windows.expandedView;
    // Counted before the edit because a silent column may hold red already; the test asks for more
    // red, not for a fixed height. Unit 6000, which is 4788 + 1212, falls in column (6000 - 30 x
    // 20 + 600) / 20 + 30 = 330, and unit 1212 in column 606.
    const int compressedBefore = redInColumn(compressed, 330, 30);
    const int expandedBefore = redInColumn(expanded, 606, 124);

    choose(cmd::EchoWaveFile);
    expectLevels(1);
    // Both units go from 128 to 191, so a waveform that was not painted again would keep its old
    // count.
    EXPECT_GT(redInColumn(compressed, 330, 30), compressedBefore);
    EXPECT_GT(redInColumn(expanded, 606, 124), expandedBefore);
    EXPECT_EQ(platform::surfacePixel(compressed, 29, 5), platform::kBlack) << "the position cursor";
}

TEST_F(WaveEditTest, AnEchoWhoseLevelCannotBeWrittenIsNoEdit)
{
    const Bytes original = clickAtStart(11025);
    openWave(original, 11025);
    {
        // The limit is far below the 44 header bytes and 11025 data bytes of the level, so the
        // write must fail part way. The inner scope ends before the checks, so the limit covers
        // the command alone.
        const test::FileSizeLimit full(100);
        choose(cmd::EchoWaveFile);
    }
    // An assertion that stops the test, because the next line reads the last box and needs one to
    // be there.
    ASSERT_EQ(prompter().boxes().size(), 1u);  // the writer's box alone
    EXPECT_EQ(prompter().lastBox().caption, "Unknown Error");
    expectLevels(0);
    EXPECT_EQ(buffer(), original);
}

// Ten frames of sound in the first channel, silence elsewhere, half a second long.
Bytes burstInFirstChannel(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits)
{
    // Half a second leaves room for the first echo at 0.11 s, and the ten frames of the burst end
    // long before it. At 11025 per second that is 5512 frames, with the echo at frame 1212.
    const std::size_t frames = rate / 2;
    Samples samples(frames * channels, 0);
    for (std::size_t f = 0; f < 10; ++f) samples[f * channels] = 20000;
    if (bits == 16) return bytesOf(samples);
    Bytes bytes;
    // The 8-bit form keeps only sound or silence: 20000 becomes 255 and 0 becomes 128.
    for (std::int16_t v : samples) bytes.push_back(v == 0 ? 128 : 255);
    return bytes;
}

// A unit's distance from silence: 8-bit bytes around 128, 16-bit signed samples.
int soundAt(const Bytes& data, std::size_t unit, std::uint16_t bits)
{
    if (bits == 8) return data[unit] - 128;
    // The low byte comes first, and the cast restores the sign: bytes 0x20 and 0x4E give 0x4E20,
    // which is 20000, while 0xFF and 0xFF give -1.
    return static_cast<std::int16_t>(data[2 * unit] | (data[2 * unit + 1] << 8));
}

// Where the first echo of the burst starts, in frames, and whether any later channel
// of any frame holds sound.
struct EchoFound {
    // Zero also stands for "no echo found". The two cannot be confused, because the search starts
    // at frame 10.
    std::size_t firstEcho = 0;
    bool otherChannelSounds = false;
};
EchoFound findEcho(const Bytes& data, std::uint16_t channels, std::uint16_t bits)
{
    // Whole frames only: bytes are divided by the bytes of a unit and then by the channels, and a
    // remainder is dropped.
    const std::size_t frames = data.size() / (bits / 8u) / channels;
    EchoFound found;
    for (std::size_t f = 0; f < frames; ++f) {
        // The first ten frames are the burst itself. Once a frame is found the value is no longer
        // zero, so later echoes do not replace it.
        if (f >= 10 && found.firstEcho == 0 && soundAt(data, f * channels, bits) != 0) found.firstEcho = f;
        for (std::size_t c = 1; c < channels; ++c)
            if (soundAt(data, f * channels + c, bits) != 0) found.otherChannelSounds = true;
    }
    return found;
}

TEST_F(WaveEditTest, EchoComesBackInTheChannelItCameFrom)
{
    // 0.11 s later in whole frames: stereo delays of 2425 and 4851 samples would land
    // every echo in the other channel.
    struct Case {
        std::uint32_t rate;
        std::uint16_t channels, bits;
        std::size_t delayFrames;
    };
    // The delay is 0.11 times the rate, cut to whole frames: 1212.75 gives 1212, 2425.5 gives
    // 2425, and 44100 gives 4851. It does not depend on channels or bits. The odd delays are the
    // ones that tell frames from samples in stereo.
    const Case cases[] = {
        {11025, 1, 8, 1212},  {22050, 1, 8, 2425},  {44100, 1, 8, 4851},  {22050, 1, 16, 2425},
        {11025, 2, 8, 1212},  {22050, 2, 8, 2425},  {44100, 2, 8, 4851},
        {11025, 2, 16, 1212}, {22050, 2, 16, 2425}, {44100, 2, 16, 4851},
    };
    int clipNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.bits << " bit");
        prompter().clear();
        const Bytes original = burstInFirstChannel(c.rate, c.channels, c.bits);
        openWave(original, c.rate, c.channels, c.bits);
        choose(cmd::EchoWaveFile);
        // Kept now, since the undo below puts the data without echo back.
        const Bytes echoedWave = buffer();
        EXPECT_EQ(levelFile(1), waveFileBytes(echoedWave, c.rate, c.channels, c.bits));
        const EchoFound wave = findEcho(echoedWave, c.channels, c.bits);
        EXPECT_EQ(wave.firstEcho, c.delayFrames);
        EXPECT_FALSE(wave.otherChannelSounds);
        choose(cmd::UndoLastEdit);

        // The counter gives each case a clip name of its own, B1, B2 and so on. The clip holds the
        // same sound as the wave, so both echoes can be held to the same delay.
        const std::string clip = selectClipArea("B" + std::to_string(++clipNumber), original, c.rate,
                                                c.channels, c.bits);
        // The clip echo asks a question, and the answer has to be waiting before the command runs.
        prompter().answer(Answer::Yes);
        choose(cmd::EchoClipArea);
        const Bytes file = test::readFile(clip);
        // Stops the test if the file is short, because the slice below would then run past its
        // end. More bytes are allowed: half a second of 8-bit mono at 22050 is 11025 bytes, an odd
        // size that takes a pad byte in a WAVE file.
        ASSERT_GE(file.size(), 44 + original.size());
        const EchoFound echoed = findEcho(Bytes(file.begin() + 44, file.begin() + 44 + static_cast<long>(original.size())),
                                          c.channels, c.bits);
        EXPECT_EQ(echoed.firstEcho, c.delayFrames);
        EXPECT_FALSE(echoed.otherChannelSounds);
    }
}

TEST_F(WaveEditTest, VolumeChangesByThePercentageChosenAndAHundredPercentDecreaseIsRefused)
{
    const Bytes original = [] {
        Bytes b(22050, 128);
        // Both extremes, silence's neighbour and values on either side of 128, so that truncation
        // shows in both directions.
        const Bytes head = {255, 0, 129, 192, 100, 1};
        std::copy(head.begin(), head.end(), b.begin());
        return b;
    }();
    openWave(original);
    const Hwnd volume = volumeWindows().volumeSlider;

    choose(cmd::DecreaseWaveFileVolume);
    EXPECT_TRUE(platform::isWindowVisible(volume));
    EXPECT_FALSE(platform::isWindowEnabled(main()));
    // A full decrease is refused only when OK is pressed, and the volume window stays open with
    // the main window still disabled, so another percentage can be chosen without starting again.
    setVolumePercentage(100);
    pressVolumeOk();
    expectOnlyBox("Audio Loss Error",
                  "You may not decrease the volume 100% as a total audio loss of this file will occur.",
                  Icon::Error);
    EXPECT_TRUE(platform::isWindowVisible(volume));
    EXPECT_TRUE(platform::isWindowEnabled(volume));
    EXPECT_FALSE(platform::isWindowEnabled(main()));
    expectLevels(0);
    prompter().clear();

    setVolumePercentage(50);
    pressVolumeOk();
    EXPECT_FALSE(platform::isWindowVisible(volume));
    EXPECT_TRUE(platform::isWindowEnabled(main()));
    expectLevels(1);
    // The distance from 128 is halved and truncated toward zero: 255 is +127, gives 63 and so 191;
    // 129 is +1, gives 0 and so 128; 1 is -127, gives -63 and so 65.
    Bytes halved(22050, 128);
    for (auto [at, value] : {std::pair{0, 191}, {1, 64}, {2, 128}, {3, 160}, {4, 114}, {5, 65}})
        halved[at] = static_cast<std::uint8_t>(value);
    EXPECT_EQ(levelFile(1), waveFileBytes(halved));

    choose(cmd::IncreaseWaveFileVolume);
    EXPECT_EQ(platform::scrollPos(volumeWindows().volumeScrollBar), 0);  // a fresh start
    setVolumePercentage(100);
    pressVolumeOk();
    expectLevels(2);
    // Doubling starts from the halved bytes, not from the original: 191 is +63, gives 126 and so
    // 254, not the 255 of the start. Raising the volume therefore does not reverse lowering it,
    // and only Undo restores the bytes.
    Bytes doubled(22050, 128);
    for (auto [at, value] : {std::pair{0, 254}, {1, 0}, {2, 128}, {3, 192}, {4, 100}, {5, 2}})
        doubled[at] = static_cast<std::uint8_t>(value);
    EXPECT_EQ(levelFile(2), waveFileBytes(doubled));

    // Cancel changes nothing.
    choose(cmd::IncreaseWaveFileVolume);
    setVolumePercentage(30);
    platform::clickControl(volumeWindows().volumeCancelButton);
    EXPECT_FALSE(platform::isWindowVisible(volume));
    EXPECT_TRUE(platform::isWindowEnabled(main()));
    expectLevels(2);

    choose(cmd::UndoLastEdit);
    EXPECT_EQ(buffer(), halved);
    choose(cmd::UndoLastEdit);
    EXPECT_EQ(buffer(), original);
    EXPECT_TRUE(prompter().boxes().empty());
}

// A mapped WaveFile is scaled on its way to the level's file, one read whole in place:
// the same bytes either way, on the same file made larger than one piece of the former.
TEST_F(WaveEditTest, VolumeGivesTheSameBytesMappedOrReadWhole)
{
    Bytes original((std::size_t{64} << 20) + 4097);
    // The first term alone repeats every 256 bytes, so a piece written at a wrong offset that is a
    // multiple of 256 could go unseen. The second term shifts the pattern by one every 65537
    // bytes.
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(i * 37 + i / 65537);
    Bytes scaled = original;
    // The second argument is the percentage of the old volume that remains: an increase of 50 is
    // 150.
    for (std::uint8_t& b : scaled) b = volumeScale(b, 150);
    for (bool mapped : {true, false}) {
        SCOPED_TRACE(mapped ? "mapped" : "read whole");
        if (mapped)
            openWave(original);
        else
            openWaveOpenForWriting(original);
        choose(cmd::IncreaseWaveFileVolume);
        setVolumePercentage(50);
        pressVolumeOk();
        EXPECT_TRUE(levelFile(1) == waveFileBytes(scaled));
        EXPECT_TRUE(buffer() == scaled);
        choose(cmd::UndoLastEdit);
        EXPECT_TRUE(buffer() == original);
    }
}

TEST_F(WaveEditTest, SixteenBitVolumeTruncatesTowardZeroAndClips)
{
    Samples samples(22050 * 2, 0);
    // At one and a half times, 30000 would be 45000 and stops at 32767, and -30000 stops at
    // -32768. The small values show the rounding: -4.5 becomes -4, not -5, and 4.5 becomes 4.
    const Samples head = {20000, 30000, -30000, -3, 3, -32768};
    std::copy(head.begin(), head.end(), samples.begin());
    openWave(bytesOf(samples), 22050, 2, 16);
    choose(cmd::IncreaseWaveFileVolume);
    setVolumePercentage(50);
    pressVolumeOk();
    const Samples scaled = samplesOf(buffer());
    EXPECT_EQ(Samples(scaled.begin(), scaled.begin() + 6),
              (Samples{30000, 32767, -32768, -4, 4, -32768}));
    EXPECT_EQ(samplesOf(levelFile(1)).size(), samples.size() + 22);  // the header's 44 bytes
}

TEST_F(WaveEditTest, TheVolumeWindowStepsAndClipsItsPercentage)
{
    openWave(Bytes(22050, 128));
    choose(cmd::IncreaseWaveFileVolume);
    const Hwnd bar = volumeWindows().volumeScrollBar;
    using platform::ScrollCode;
    struct Step {
        ScrollCode code;
        int expected;
    };
    // Each step starts from the percentage the one before it left, so the order matters. A line is
    // 1 and a page 10, and the line steps at 0 and at 100 show that the value stays within its
    // range.
    for (const Step& s : {Step{ScrollCode::LineLeft, 0}, Step{ScrollCode::PageRight, 10},
                          Step{ScrollCode::LineRight, 11}, Step{ScrollCode::Bottom, 100},
                          Step{ScrollCode::LineRight, 100}, Step{ScrollCode::PageLeft, 90},
                          Step{ScrollCode::Top, 0}}) {
        platform::scrollControl(bar, s.code);
        EXPECT_EQ(volumeState().percentage, s.expected);
        EXPECT_EQ(platform::scrollPos(bar), s.expected);
    }
    platform::clickControl(volumeWindows().volumeCancelButton);
    expectLevels(0);
}

// Opening the volume window drops the indicated position, and its line goes from the view.
TEST_F(WaveEditTest, TheVolumeWindowErasesTheIndicatedLine)
{
    openWave(Bytes(22050, 128));
    const Hwnd expanded = state().windows.expandedView;
    // Press and release at the same point indicate a position rather than mark an area.
    for (auto kind : {platform::MessageKind::LButtonDown, platform::MessageKind::LButtonUp})
        platform::sendMessage(expanded, platform::Message::mouse(kind, {300, 50}));
    // These two must hold first: without a position and its line, the checks after the command
    // would pass with nothing erased.
    ASSERT_TRUE(marksToSetUp().positionIndicated);
    ASSERT_EQ(platform::surfacePixel(expanded, 300, 5), platform::kBlack);

    choose(cmd::IncreaseWaveFileVolume);
    EXPECT_FALSE(marksToSetUp().positionIndicated);
    EXPECT_NE(platform::surfacePixel(expanded, 300, 5), platform::kBlack);
    platform::clickControl(volumeWindows().volumeCancelButton);
}

TEST_F(WaveEditTest, AFourthEditIsRefusedAndLeavesDataAndLevelsAsTheyWere)
{
    openWave(clickAtStart(11025), 11025);
    // Three echoes use up the three levels, each echo working on the result of the last.
    for (int i = 0; i < 3; ++i) choose(cmd::EchoWaveFile);
    expectLevels(3);
    const Bytes third = buffer();
    selectClipArea("DRUM", Bytes(100, 9), 11025);
    for (int command : {cmd::EchoWaveFile, cmd::IncreaseWaveFileVolume, cmd::InsertClipArea}) {
        prompter().clear();
        setBeginMark(100);  // a position, so that Insert ClipArea comes to the level
        choose(command);
        // For the volume command the refusal comes at OK, not when its window opens.
        if (command == cmd::IncreaseWaveFileVolume) pressVolumeOk();
        expectOnlyBox("More Than 3 Edit Levels Not Supported",
                      "You may not exceed 3 levels of editing to this WaveFile.  Please save the "
                      "current edit or discard one or more edits by choosing 'Undo Last WaveFile "
                      "Edit' or 'Save New WaveFile' from the 'Edit' Menu, respectively.",
                      Icon::Error);
        expectLevels(3);
        EXPECT_EQ(buffer(), third);
    }
    EXPECT_TRUE(platform::isWindowEnabled(main()));
}

TEST_F(WaveEditTest, DeleteMarkedAreaRemovesTheFramesBetweenTheMarks)
{
    const Bytes original = test::staircase(22050);
    openWave(original);
    setMarkedArea(1000, 3000);
    choose(cmd::DeleteMarkedArea);
    expectLevels(1);
    Bytes cut = original;
    // The begin mark is in the cut and the end mark is not: frames 1000 to 2999 go, 2000 bytes in
    // 8-bit mono.
    cut.erase(cut.begin() + 1000, cut.begin() + 3000);
    EXPECT_EQ(levelFile(1), waveFileBytes(cut));
    EXPECT_EQ(buffer(), cut);
    EXPECT_EQ(waveToSetUp().dataBytes, 20050u);
    // The length is cut down to tenths of a second while the data keeps all its bytes: 20050 /
    // 22050 is 0.909 s, and 0.9 x 22050 is 19845.
    EXPECT_EQ(waveToSetUp().lengthInSamples, 19845u);  // 0.9 s, what the views now span
    EXPECT_FALSE(marksToSetUp().markedArea);
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(platform::tempFileName("ARDEKO", 6)));

    choose(cmd::UndoLastEdit);
    EXPECT_EQ(buffer(), original);
    expectLevels(0);
}

// Every edit leaves the position cursor at the start of the Compressed View, drawn over the
// fresh waveform, and no Marked Area band.
TEST_F(WaveEditTest, EveryEditAndItsUndoLeaveThePositionCursorDrawn)
{
    const Hwnd compressed = state().windows.compressedView;
    const auto expectCursorAtStart = [&](const char* after) {
        EXPECT_EQ(platform::surfacePixel(compressed, 29, 5), platform::kBlack) << after;
        EXPECT_EQ(platform::surfacePixel(compressed, 30, 5), platform::kBlack) << after;
        EXPECT_EQ(platform::surfacePixel(compressed, 200, 5), (platform::Rgb{255, 255, 191})) << after;
    };
    openWave(test::staircase(22050));
    setMarkedArea(1000, 12000);
    choose(cmd::DeleteMarkedArea);
    expectLevels(1);
    expectCursorAtStart("Delete Marked Area");

    choose(cmd::EchoWaveFile);
    expectLevels(2);
    expectCursorAtStart("Echo");

    // Takes back the echo only, so the delete below it is still in force when the cursor is
    // checked.
    choose(cmd::UndoLastEdit);
    expectCursorAtStart("Undo");
}

TEST_F(WaveEditTest, ADeleteTheDeviceCannotDoLeavesTheWaveFileAndTheLevels)
{
    const Bytes original = test::staircase(22050);
    const std::string path = openWaveOpenForWriting(original);
    std::filesystem::remove(path);  // gone from under the program, which could not keep it
    setMarkedArea(1000, 3000);
    choose(cmd::DeleteMarkedArea);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "Audio Error");
    expectLevels(0);
    EXPECT_EQ(buffer(), original);
    // A failed delete keeps the marks, as the area is still there to be worked on.
    EXPECT_TRUE(marksToSetUp().markedArea);
    EXPECT_FALSE(std::filesystem::exists(platform::tempFileName("ARDEKO", 6)));
    EXPECT_EQ(state().activity.busyDepth, 0);
}

TEST_F(WaveEditTest, ADeleteThatLeavesTooLittleToEditIsRefusedAfterItsCut)
{
    const Bytes original = test::staircase(2205);  // 0.2 s at 11025; 0.06 s would be left
    openWave(original, 11025);
    // The refusal comes after the cut has been made, so the length, the marks and the level's file
    // have to be put back or removed along with the data.
    const std::uint32_t length = waveToSetUp().lengthInSamples;
    setMarkedArea(0, 1500);
    choose(cmd::DeleteMarkedArea);
    expectOnlyBox("WaveFile Too Small",
                  "This WaveFile is too small for Ardeko to play or edit.  Please choose another "
                  "file.",
                  Icon::Information);
    expectLevels(0);
    EXPECT_EQ(buffer(), original);
    EXPECT_EQ(waveToSetUp().lengthInSamples, length);
    EXPECT_TRUE(marksToSetUp().markedArea);
    EXPECT_FALSE(std::filesystem::exists(levelPath(1)));
    EXPECT_EQ(state().activity.busyDepth, 0);
}

TEST_F(WaveEditTest, DeleteShowsTheWaitWindowForAResultFileOfAMillionBytes)
{
    openWave(Bytes(1000100, 128));
    // A cut of 146 leaves 999,954 bytes, an even count without a pad byte, and a file of 999,998.
    // The case without the window runs first, because the message can still be read after the
    // window is hidden.
    ASSERT_EQ(currentWaitMessage(), WaitMessage::None);
    // 44 header bytes and 999,955 data bytes with their pad byte make 1,000,000.
    for (const auto& [cut, shown] : {std::pair{146u, false}, {145u, true}}) {
        SCOPED_TRACE(cut);
        setMarkedArea(0, cut);
        choose(cmd::DeleteMarkedArea);
        expectLevels(1);
        EXPECT_EQ(currentWaitMessage(), shown ? WaitMessage::ModifiedWaveFile : WaitMessage::None);
        EXPECT_FALSE(platform::isWindowVisible(waitWindows().waitWindow));
        choose(cmd::UndoLastEdit);
    }
}

TEST_F(WaveEditTest, DeleteOfSixteenBitStereoCutsWholeFrames)
{
    const Bytes original = test::staircase(22050 * 4);
    openWave(original, 22050, 2, 16);
    setMarkedArea(100, 150);
    choose(cmd::DeleteMarkedArea);
    Bytes cut = original;
    // A frame is two channels of two bytes, so marks 100 and 150 are bytes 400 and 600.
    cut.erase(cut.begin() + 400, cut.begin() + 600);
    EXPECT_EQ(levelFile(1), waveFileBytes(cut, 22050, 2, 16));
}

TEST_F(WaveEditTest, DeleteKeepsThePartFrameAfterTheLastWholeFrame)
{
    // 8-bit stereo of 11,025 bytes ends in a lone byte, 16-bit stereo of 20,002 bytes in a
    // lone sample: neither is sound, but both are the file's and every other edit keeps them.
    struct Case {
        std::size_t bytes;
        std::uint16_t bits;
        std::uint32_t begin, end;
        std::size_t cutFrom, cutTo;  // bytes
    };
    // Marks count frames and the cut counts bytes: frame 100 of 8-bit stereo is byte 200, of
    // 16-bit stereo byte 400. The lone tail is 1 byte in the first case (11025 = 5512 x 2 + 1) and
    // 2 in the second (20002 = 5000 x 4 + 2).
    for (const Case c : {Case{11025, 8, 100, 101, 200, 202}, Case{20002, 16, 100, 150, 400, 600}}) {
        SCOPED_TRACE(c.bits);
        const Bytes original = test::staircase(c.bytes);
        openWave(original, 11025, 2, c.bits);
        setMarkedArea(c.begin, c.end);
        choose(cmd::DeleteMarkedArea);
        EXPECT_TRUE(prompter().boxes().empty());
        expectLevels(1);
        Bytes cut = original;
        cut.erase(cut.begin() + static_cast<long>(c.cutFrom), cut.begin() + static_cast<long>(c.cutTo));
        EXPECT_EQ(levelFile(1), waveFileBytes(cut, 11025, 2, c.bits));
        EXPECT_EQ(buffer(), cut);
        EXPECT_EQ(waveToSetUp().dataBytes, cut.size());
        choose(cmd::UndoLastEdit);
        EXPECT_EQ(buffer(), original);
    }
}

TEST_F(WaveEditTest, MixWaveFileAveragesFromThePositionAndStopsAtTheEnd)
{
    // Stereo into stereo at position 1,000 starts at byte 2,000; the source runs past the end.
    const Bytes original(22050 * 2, 100);
    openWave(original, 22050, 2);
    const std::string mixFile = dir_.file("other.wav");
    test::writeFile(mixFile, waveFileBytes(Bytes(44100, 200), 22050, 2));
    setBeginMark(1000);
    prompter().chooseFile(mixFile);
    choose(cmd::MixWaveFile);
    expectLevels(1);
    Bytes mixed = original;
    // Each mixed byte is the average of both, (100 + 200) / 2 = 150. The source has 44100 bytes,
    // but only 42100 fit after byte 2000; the rest is dropped and the wave does not grow.
    std::fill(mixed.begin() + 2000, mixed.end(), 150);
    EXPECT_EQ(levelFile(1), waveFileBytes(mixed, 22050, 2));
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(waveToSetUp().dataBytes, original.size());

    choose(cmd::UndoLastEdit);
    EXPECT_EQ(buffer(), original);
}

TEST_F(WaveEditTest, AQuarterRateSourceLandsOnEveryFourthByte)
{
    openWave(Bytes(44100, 100), 44100);
    const std::string mixFile = dir_.file("slow.wav");
    test::writeFile(mixFile, waveFileBytes(Bytes(2205, 200), 11025));
    setBeginMark(0);
    prompter().chooseFile(mixFile);
    choose(cmd::MixWaveFile);
    const Bytes mixed = buffer();
    // One source byte covers four steps of the faster wave, and the three between are left at 100,
    // not filled in. The 2205 source bytes end at 4 x 2205 = 8820, after which nothing changes.
    for (std::size_t i = 0; i < mixed.size(); ++i)
        ASSERT_EQ(mixed[i], i % 4 == 0 && i < 4 * 2205 ? 150 : 100) << i;
}

TEST_F(WaveEditTest, AMixFileLargerThanOneReadIsMixedWholeAtItsSteps)
{
    // A half-rate source of 1.2 MB (more than one read) on every second byte of 2.4 MB.
    openWave(Bytes(2400000, 100), 44100);
    const Bytes source = test::staircase(1200000);
    const std::string mixFile = dir_.file("long.wav");
    test::writeFile(mixFile, waveFileBytes(source, 22050));
    setBeginMark(0);
    prompter().chooseFile(mixFile);
    choose(cmd::MixWaveFile);
    expectLevels(1);
    const Bytes mixed = buffer();
    // Source byte k lands on byte 2k, and the average truncates: 100 and 7 give 53. A step lost
    // where one read ends and the next begins would shift every later byte.
    for (std::size_t i = 0; i < mixed.size(); ++i)
        ASSERT_EQ(mixed[i], i % 2 ? 100 : (100 + source[i / 2]) / 2) << i;
}

// The views are told just the frames a mix changed: from the position to where the
// source, at its steps, ran out or the file ended.
std::vector<ChangeNotice> samplesChanged;

TEST_F(WaveEditTest, AMixAnnouncesJustTheFramesItChanged)
{
    // The end is one past the last frame touched. The first case gives 500 + 1000 = 1500. The
    // second gives 100 + 4 x 2205 = 8920, the steps after the last source frame included. The
    // third would reach 1000 + 22050 but stops at the wave's 22050 frames.
    const struct {
        const char* what;
        std::uint32_t rate, channels, sourceRate, position;
        std::size_t bytes, sourceBytes;
        std::uint32_t to;
    } cases[] = {
        {"inside the file", 22050, 1, 22050, 500, 22050, 1000, 1500},
        {"a quarter rate source on every fourth frame", 44100, 1, 11025, 100, 44100, 2205, 100 + 4 * 2205},
        {"stereo past the end", 22050, 2, 22050, 1000, 44100, 44100, 22050},
    };
    // The handler captures nothing and adds to the vector at namespace scope.
    respondTo(Change::SamplesChanged, [](const ChangeNotice& n) { samplesChanged.push_back(n); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openWave(Bytes(c.bytes, 100), c.rate, c.channels);
        const std::string mixFile = dir_.file("mix.wav");
        test::writeFile(mixFile, waveFileBytes(Bytes(c.sourceBytes, 200), c.sourceRate, c.channels));
        setBeginMark(c.position);
        // Emptied after the wave is opened and marked, so that only notices of the mix are
        // counted.
        samplesChanged.clear();
        prompter().chooseFile(mixFile);
        choose(cmd::MixWaveFile);
        ASSERT_EQ(samplesChanged.size(), 1u);
        EXPECT_EQ(samplesChanged[0].from, c.position);
        EXPECT_EQ(samplesChanged[0].to, c.to);
        choose(cmd::UndoLastEdit);
    }
}

TEST_F(WaveEditTest, MixWaveFileRefusalsChangeNothing)
{
    const Bytes original = test::staircase(22050);
    openWave(original);
    const std::string stereo = dir_.file("stereo.wav");
    test::writeFile(stereo, waveFileBytes(Bytes(4410, 7), 22050, 2));

    struct Case {
        const char* name;
        // Run just before the command, not when the table is built, because each case needs its
        // own marks in place of those the last case left.
        std::function<void()> setUp;
        const char* caption;
        const char* text;
    };
    // The order of the checks shows in the set-ups: the first two are refused without a file being
    // chosen, and the stereo file needs a position before its channels are looked at.
    const std::vector<Case> cases = {
        {"a Marked Area", [] { setMarkedArea(10, 20); }, "Marked Area On Screen",
         "You may not mix another WaveFile when there is a marked area in the Expanded View.  "
         "Please finish the operation with the currently marked area before proceeding."},
        {"no position", [] { marksToSetUp() = Marks{}; }, "Mixing Position Not Indicated",
         "You have not marked the desired position to start the mix in the Expanded View.  Please "
         "mark the position."},
        {"a stereo file", [&] { setBeginMark(5); prompter().chooseFile(stereo); },
         "Mono/Stereo Mix Not Supported",
         "The selected mixing file is a stereo WaveFile and may not be mixed into the currently "
         "open mono WaveFile.  Please choose another file to mix."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        c.setUp();
        choose(cmd::MixWaveFile);
        expectOnlyBox(c.caption, c.text, Icon::Information);
        expectLevels(0);
        EXPECT_EQ(buffer(), original);
        EXPECT_TRUE(platform::isWindowEnabled(main()));
        EXPECT_EQ(state().activity.busyDepth, 0);
    }
    prompter().clear();
    // The position from the last case still stands, so the command gets as far as the file dialog.
    // Cancelling there is no error and shows no box.
    prompter().cancelFileDialog();
    choose(cmd::MixWaveFile);
    EXPECT_TRUE(prompter().boxes().empty());
    expectLevels(0);
}

}  // namespace
}  // namespace ardeko
