// The byte arithmetic and the edit transaction, with Edit Levels made by a real in-place
// edit of the test's own that goes through BeginEdit and CommitEdit as every edit does.
#include "edit/edit_transaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/byte_arithmetic.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/windows/menu.h"
#include "platform/files/safe_write.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "resources/menu.h"
#include "storage/edit_levels.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Answer;
using platform::Icon;
using Bytes = std::vector<std::uint8_t>;

TEST(ByteArithmetic, VolumeScaleAtItsEdges)
{
    struct Volume {
        std::uint8_t v;
        int percent;
        std::uint8_t result;
    };
    // The expected values scale the distance from the midpoint 128, drop the fraction toward 128
    // and stop at 0 and 255. So 180 at 150 percent is 128 + 52 * 1.5 = 206, and 255 at 200 percent
    // would be 382 and is held at 255. 127 at 150 percent is 1.5 below the midpoint, which is cut
    // to 1 and stays 127; rounding down would give 126.
    for (const Volume c : {Volume{255, 200, 255}, Volume{0, 200, 0}, Volume{127, 150, 127},
                           Volume{200, 0, 128}, Volume{129, 150, 129}, Volume{100, 50, 114},
                           Volume{180, 150, 206}, Volume{128, 200, 128}}) {
        EXPECT_EQ(volumeScale(c.v, c.percent), c.result) << int{c.v} << " at " << c.percent;
    }
}

// Starts the program afresh for each test and edits through raiseEveryByte, whose result is easy
// to predict: raised() computes the same bytes independently, so the buffer, level files and saved
// file can be compared exactly.
class EditTransactionTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // program that did not start.
        ASSERT_TRUE(startup_->run);
        path_ = dir_.file("song.wav");
    }

    void TearDown() override
    {
        // remove_all also takes away a directory, which the failed-commit test puts at a level's
        // name and would leave there if it stopped early.
        for (unsigned level = 1; level <= 3; ++level)
            std::filesystem::remove_all(platform::tempFileName("ARDEKO", level));
        AppTest::TearDown();
    }

    void open(const Bytes& data, std::uint32_t rate = 22050, std::uint16_t channels = 1)
    {
        test::writeFile(path_, test::waveFileBytes(data, rate, channels));
        // The answer is scripted before the command that asks for it. The boxes are cleared at the
        // end, so a test counts only those its own steps bring up.
        prompter().chooseFile(path_);
        platform::chooseMenuItem(main(), cmd::OpenWaveFile);
        ASSERT_TRUE(waveToSetUp().isOpen());
        prompter().clear();
    }

    static Hwnd main() { return state().windows.main; }

    static Bytes buffer()
    {
        const WaveBuffer& b = waveToSetUp().buffer;
        return Bytes(b.data(), b.data() + b.size());
    }

    // The test's own edit, in place as volume and echo are: every byte rises by step.
    static bool raiseEveryByte(std::uint8_t step)
    {
        // A refused edit returns here, before the buffer is touched. Past this point the bytes are
        // changed in place, and nothing in this function puts them back when CommitEdit fails; the
        // failed-commit test expects the old bytes, so restoring them is left to the transaction.
        if (!BeginEdit()) return false;
        // Both scopes end at the return whether or not the commit succeeded, and the tests check
        // that busyDepth is 0 again afterwards.
        BusyCursorScope busy;
        WaitWindowScope wait;
        WaveBuffer& b = waveToSetUp().buffer;
        std::uint8_t* data = b.writableData();
        // The sum wraps at 256, so 255 raised by 1 is 0; raised() wraps in the same way.
        for (std::size_t i = 0; i < b.size(); ++i) data[i] = static_cast<std::uint8_t>(data[i] + step);
        const bool committed = CommitEdit(b.data(), waveToSetUp().dataBytes, waveToSetUp().samplingRate);
        if (committed) RepaintAfterEdit();
        return committed;
    }

    static Bytes raised(const Bytes& data, int step)
    {
        Bytes out = data;
        for (auto& b : out) b = static_cast<std::uint8_t>(b + step);
        return out;
    }

    static void expectAltered(bool altered)
    {
        EXPECT_EQ(editsToSetUp().unaltered, !altered);
        EXPECT_EQ(platform::isMenuItemEnabled(main(), cmd::UndoLastEdit), altered);
        EXPECT_EQ(platform::isMenuItemEnabled(main(), cmd::SaveNewWaveFile), altered);
    }

    test::TempDir dir_;
    std::string path_;
};

TEST_F(EditTransactionTest, ChannelOffsetsOfTheCurrentWaveFile)
{
    // 100,000 bytes at 11025: 9.0 s, so the length in samples is 99,225; offsets stay
    // frames, not frames scaled by the data over that length.
    open(test::staircase(100000), 11025);
    ASSERT_EQ(waveToSetUp().lengthInSamples, 99225u);
    // Scaling by the data over the length would give 50000 * 100000 / 99225, about 50390, instead
    // of 50000.
    EXPECT_EQ(channelOffset(50000), 50000u);
    EXPECT_EQ(channelOffset(0), 0u);

    open(test::staircase(44100), 22050, 2);
    // With two channels a frame takes two bytes here, so frame 1000 starts at byte 2000.
    EXPECT_EQ(channelOffset(1000), 2000u);
}

TEST_F(EditTransactionTest, IndicatedPositionPrefersTheBeginMarkAndStopsAtTheLength)
{
    open(test::staircase(22050));
    Marks& m = marksToSetUp();
    m.positionIndicated = true;
    m.indicatedColumn = 0;
    EXPECT_EQ(IndicatedPosition(), 0u);
    m.indicatedColumn = 633;
    EXPECT_EQ(IndicatedPosition(), 633u * 4u);  // the view draws every fourth byte
    // Column 633 would now stand for 22050 + 2532 = 24582, past the end of the one-second file, so
    // the length is expected instead.
    waveToSetUp().expandedStartOffset = 22050;  // the view at the file's end
    EXPECT_EQ(IndicatedPosition(), waveToSetUp().lengthInSamples);
    // positionIndicated is still set, so this shows that the begin mark wins over the indicated
    // column when both exist.
    m.beginMarked = true;
    m.beginMark = 1234;
    EXPECT_EQ(IndicatedPosition(), 1234u);
}

TEST_F(EditTransactionTest, ThreeEditsAreHeldTheFourthIsRefusedAndUndoRestoresEachState)
{
    const Bytes original = test::staircase(22050);
    open(original);
    expectAltered(false);
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(raiseEveryByte(1));
        EXPECT_EQ(editsToSetUp().count, level);
        // The target file is a whole WAVE file of the data after the edit, not before it: level 2
        // holds the original raised by 2.
        EXPECT_EQ(test::readFile(editTargetFile()), test::waveFileBytes(raised(original, level)));
        expectAltered(true);
    }
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(state().activity.busyDepth, 0);

    EXPECT_FALSE(raiseEveryByte(1));
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "More Than 3 Edit Levels Not Supported");
    EXPECT_EQ(prompter().lastBox().icon, Icon::Error);
    EXPECT_EQ(editsToSetUp().count, 3);
    EXPECT_EQ(buffer(), raised(original, 3));
    EXPECT_EQ(state().activity.busyDepth, 0);

    // Each Undo goes back one state: the buffer is the original raised by 2, then by 1, then the
    // original itself.
    for (int left = 2; left >= 0; --left) {
        SCOPED_TRACE(left);
        platform::chooseMenuItem(main(), cmd::UndoLastEdit);
        EXPECT_EQ(editsToSetUp().count, left);
        EXPECT_EQ(buffer(), raised(original, left));
        expectAltered(left != 0);
    }
    // Neither the edits nor the undos have written to the WaveFile itself. The box count below is
    // still 1, from the refused fourth edit, so Undo showed none.
    EXPECT_EQ(test::readFile(path_), test::waveFileBytes(original));
    EXPECT_EQ(prompter().boxes().size(), 1u);
}

TEST_F(EditTransactionTest, SaveNewWritesTheEditedBytesOverTheWaveFile)
{
    const Bytes original = test::staircase(22050);
    open(original);
    // Two edits of 5 tell the levels apart: saving the first level by mistake would give 5 where
    // 10 is expected.
    ASSERT_TRUE(raiseEveryByte(5));
    ASSERT_TRUE(raiseEveryByte(5));
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::SaveNewWaveFile);
    EXPECT_EQ(prompter().lastBox().caption, "New WaveFile Saved");
    EXPECT_EQ(test::readFile(path_), test::waveFileBytes(raised(original, 10)));
    EXPECT_EQ(editsToSetUp().count, 0);
    expectAltered(false);
    EXPECT_FALSE(std::filesystem::exists(platform::tempFileName("ARDEKO", 1)));
    EXPECT_FALSE(std::filesystem::exists(platform::tempFileName("ARDEKO", 2)));
}

// A write that fails is a failed edit: the writer's box alone, the data, the level count
// and the menu as before the edit.
TEST_F(EditTransactionTest, AFailedCommitLeavesTheDataTheLevelsAndTheMenuAsBefore)
{
    constexpr const char* kCannotCreate =
        "An error occured while trying to write this WaveFile.  Please make sure the filename "
        "is valid.";
    constexpr const char* kWriteFailed =
        "An error occured while trying to write this WaveFile.  Please try again.";
    using Kind = platform::DiskFault::Kind;
    struct Case {
        const char* what;
        std::optional<platform::DiskFault> fault;  // none: a directory stands at the level's name
        const char* text;
    };
    const Case cases[] = {
        {"a directory at the level's name", std::nullopt, kCannotCreate},
        {"the temporary directory refuses new files", platform::DiskFault{Kind::ReadOnlyDirectory}, kCannotCreate},
        {"the disk is full", platform::DiskFault{Kind::NoSpace, 100}, kWriteFailed},
    };
    const Bytes original = test::staircase(22050);
    open(original);
    // It runs 0, 1, 2 over the three cases, so the failures fall on levels 1, 2 and 3, and the
    // state to be kept is unedited only in the first.
    int held = 0;  // each case fails at the level the ones before it left
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = platform::tempFileName("ARDEKO", static_cast<unsigned>(held + 1));
        // The name is freed first, so that the case's own obstacle is the only thing in the way.
        std::filesystem::remove_all(target);
        if (c.fault) platform::overrideDiskFault(c.fault);
        else std::filesystem::create_directory(target);
        prompter().clear();

        // The failing edit raises by 7 and the successful ones by 1, so any bytes left over from a
        // failure would show in the buffer.
        EXPECT_FALSE(raiseEveryByte(7));
        // The fault is lifted before the checks, because an ASSERT that ends the test early would
        // otherwise leave it in force.
        platform::overrideDiskFault(std::nullopt);
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, "Unknown Error");
        EXPECT_EQ(prompter().lastBox().text, c.text);
        EXPECT_EQ(editsToSetUp().count, held);
        EXPECT_EQ(buffer(), raised(original, held));
        expectAltered(held != 0);
        EXPECT_EQ(waveToSetUp().path, path_);
        EXPECT_EQ(waveToSetUp().displayedName, "song.wav");
        EXPECT_EQ(state().activity.busyDepth, 0);

        // Clears the directory of the first case, which would block the retry below; where nothing
        // is there it does nothing.
        std::filesystem::remove(target);
        ASSERT_TRUE(raiseEveryByte(1));  // the same edit goes through once it can be written
        // The increment is part of the check: held moves on to the new level count, which the next
        // case starts from.
        EXPECT_EQ(editsToSetUp().count, ++held);
    }
}

}  // namespace
}  // namespace ardeko
