// Two running programs and a killed one: each running program's Edit Levels stay its own,
// and the next start offers a killed run's Edit Levels back.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "edit/edit_fixture.h"
#include "platform/files/system.h"
#include "resources/menu.h"
#include "support/child_process.h"
#include "support/disk_faults.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko::test {
namespace {

namespace fs = std::filesystem;
using platform::Answer;

constexpr const char* kParentDir = "ARDEKO_TEST_PARENT_DIR";
constexpr const char* kParentCache = "ARDEKO_TEST_PARENT_CACHE";

// The data of a WAVE file as the writer makes it (the 44-byte header first).
Bytes dataOf(const Bytes& waveFile) { return Bytes(waveFile.begin() + 44, waveFile.end()); }

class CrashRecoveryTest : public EditTest {
protected:
    void openFile(const std::string& path)
    {
        prompter().chooseFile(path);
        choose(cmd::OpenWaveFile);
        ASSERT_TRUE(waveToSetUp().isOpen());
    }
    static void raiseVolume(int percent)
    {
        choose(cmd::IncreaseWaveFileVolume);
        setVolumePercentage(percent);
        pressVolumeOk();
    }
    // The cache directory as the parent has it; in a child, the one to share.
    static std::string parentCache()
    {
        const char* shared = std::getenv(kParentCache);
        return shared ? shared : std::getenv("XDG_CACHE_HOME");
    }
    // Starts the program again in the parent's cache directory (a child's runtime directory
    // is its own), as a start from another terminal or session would.
    void startInTheParentsCache()
    {
        useCacheDirectory(parentCache());
        restartApp();
        ASSERT_TRUE(startup_->run);
    }
    std::vector<std::string> childVariables() const
    {
        return {std::string(kParentDir) + "=" + dir_.path().string(),
                std::string(kParentCache) + "=" + parentCache()};
    }
    static std::string inParentDir(const std::string& name) { return std::string(std::getenv(kParentDir)) + "/" + name; }

    // The data of an Edit Level file of another run.
    static Bytes otherRunsLevel(int level)
    {
        for (const std::string& file : filesOfOtherRuns())
            if (fs::path(file).filename() == fs::path(levelPath(level)).filename())
                return dataOf(readFile((fs::path(platform::tempDirectory()).parent_path() / file).string()));
        ADD_FAILURE() << "no level " << level << " of another run";
        return {};
    }

    const Bytes original_ = [] {
        Bytes b(22050, 128);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(128 + (i % 40) - 20);
        return b;
    }();
};

TEST_F(CrashRecoveryTest, TwoRunningProgramsWithOneCacheEachUndoTheirOwnEdits)
{
    if (std::getenv(kParentDir)) {
        // The second program: its own runtime directory, so its lock does not see the first.
        startInTheParentsCache();
        EXPECT_TRUE(prompter().boxes().empty()) << "the running first program's edits were offered";
        const Bytes other(33075, 60);
        writeFile(inParentDir("b.wav"), waveFileBytes(other));
        openFile(inParentDir("b.wav"));
        raiseVolume(50);
        const Bytes once = buffer();
        raiseVolume(50);
        choose(cmd::UndoLastEdit);
        EXPECT_EQ(buffer(), once);
        choose(cmd::UndoLastEdit);
        EXPECT_EQ(buffer(), other);
        return;
    }
    writeFile(dir_.file("a.wav"), waveFileBytes(original_));
    openFile(dir_.file("a.wav"));
    raiseVolume(30);
    const Bytes once = buffer();
    raiseVolume(30);
    const std::set<std::string> ours = namesIn(platform::tempDirectory());

    continueInChildProcess(childVariables());

    EXPECT_EQ(namesIn(platform::tempDirectory()), ours);
    EXPECT_EQ(filesOfOtherRuns(), std::set<std::string>{}) << "the second program ended and left nothing";
    choose(cmd::UndoLastEdit);
    EXPECT_EQ(buffer(), once);
    EXPECT_EQ(waveToSetUp().displayedName, "a.wav");
    choose(cmd::UndoLastEdit);
    EXPECT_EQ(buffer(), original_);
}

// The child opens the WaveFile at kSong, changes the volume three times and is killed.
constexpr const char* kSong = "ARDEKO_TEST_SONG";

class KilledRunTest : public CrashRecoveryTest {
protected:
    // In the parent: the killed run's levels are read, `afterKill` runs, then the program
    // starts again with the answers scripted.
    void killAfterThreeVolumeChangesAndStartAgain(const std::string& song, const std::vector<Answer>& answers,
                                                  const std::function<void()>& afterKill = {})
    {
        if (const char* path = std::getenv(kSong)) {
            useCacheDirectory(parentCache());
            openFile(path);
            for (int percent : {10, 20, 30}) raiseVolume(percent);
            ::raise(SIGSTOP);
            std::fprintf(stderr, "not killed\n");
            std::_Exit(1);
        }
        std::vector<std::string> variables = childVariables();
        variables.push_back(std::string(kSong) + "=" + song);
        continueInChildProcessUntilItStops(variables);
        for (int level = 1; level <= 3; ++level) levels_[level - 1] = otherRunsLevel(level);
        if (afterKill) afterKill();
        for (Answer answer : answers) prompter().answer(answer);
        restartApp();
        ASSERT_TRUE(startup_->run);
    }

    Bytes levels_[3];
};

// The three answers to the offer of a killed run's edits.
class OfferedEditsTest : public KilledRunTest, public ::testing::WithParamInterface<Answer> {
protected:
    const std::string song_ = dir_.file("song.wav");
};

TEST_P(OfferedEditsTest, AKilledRunsEditsAreOfferedOnceAtTheNextStart)
{
    writeFile(song_, waveFileBytes(original_));
    killAfterThreeVolumeChangesAndStartAgain(song_, {GetParam()});
    if (HasFatalFailure()) return;
    ASSERT_NE(levels_[2], levels_[1]);
    ASSERT_NE(levels_[0], original_);

    ASSERT_GE(prompter().boxes().size(), 1u);
    const platform::MessageBoxRequest& offer = prompter().boxes()[0];
    EXPECT_EQ(offer.caption, "Unsaved Edits Found");
    const std::string intro = "Ardeko ended without saving the edits of the WaveFile " + song_ +
                              ": 3 Edit Levels, the newest made on ";
    const std::string answers = ".\n\nOpen: open the WaveFile with these edits, to undo or save them.\n"
                                "Keep as WaveFile: write the newest edit to a new WaveFile beside it.\n"
                                "Discard: delete the edits.";
    ASSERT_TRUE(offer.text.starts_with(intro) && offer.text.ends_with(answers)) << offer.text;
    // The time of the newest edit: "2027-01-02 at 20:45", today.
    const std::string when = offer.text.substr(intro.size(), offer.text.size() - intro.size() - answers.size());
    const std::time_t now = std::time(nullptr);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    EXPECT_TRUE(when.starts_with(std::string(today) + " at ") && when.size() == 19) << when;
    EXPECT_EQ(offer.icon, platform::Icon::Question);
    EXPECT_EQ(offer.buttons, platform::Buttons::Choices);
    EXPECT_EQ(offer.choices, (std::vector<std::string>{"Open", "Keep as WaveFile", "Discard"}));
    EXPECT_TRUE(prompter().beepBefore(0));

    const std::string kept = dir_.file("song (recovered).wav");
    switch (GetParam()) {
    case Answer::First:  // open: the newest level shown, every level to undo
        EXPECT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(waveToSetUp().path, song_);
        EXPECT_EQ(waveToSetUp().displayedName, "song.wav");
        EXPECT_EQ(buffer(), levels_[2]);
        expectLevels(3);
        for (int level = 2; level >= 1; --level) {
            choose(cmd::UndoLastEdit);
            EXPECT_EQ(buffer(), levels_[level - 1]);
        }
        choose(cmd::UndoLastEdit);
        EXPECT_EQ(buffer(), original_);
        expectLevels(0);
        break;
    case Answer::Second:  // kept beside the WaveFile, which stays as it was
        ASSERT_EQ(prompter().boxes().size(), 2u);
        EXPECT_EQ(prompter().boxes()[1].caption, "Edits Kept");
        EXPECT_EQ(prompter().boxes()[1].text, "The edits of " + song_ + " are kept in " + kept + ".");
        EXPECT_EQ(prompter().boxes()[1].icon, platform::Icon::Information);
        EXPECT_EQ(dataOf(readFile(kept)), levels_[2]);
        EXPECT_FALSE(waveToSetUp().isOpen());
        break;
    default:  // discarded
        EXPECT_EQ(prompter().boxes().size(), 1u);
        EXPECT_FALSE(waveToSetUp().isOpen());
        break;
    }
    EXPECT_EQ(readFile(song_), waveFileBytes(original_));
    EXPECT_EQ(fs::exists(kept), GetParam() == Answer::Second);
    EXPECT_EQ(filesOfOtherRuns(), std::set<std::string>{});

    // Once answered, never offered again.
    prompter().clear();
    restartApp();
    EXPECT_TRUE(prompter().boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, OfferedEditsTest,
                         ::testing::Values(Answer::First, Answer::Second, Answer::Third),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return info.param == Answer::First    ? std::string("Open")
                                    : info.param == Answer::Second ? std::string("Keep")
                                                                   : std::string("Discard");
                         });

// Keeping the edits beside a WaveFile whose directory has gone fails and asks again, so
// nothing is lost until another answer is carried out.
TEST_F(KilledRunTest, EditsThatCannotBeKeptBesideTheirWaveFileAreOfferedAgain)
{
    const fs::path gone = dir_.path() / "gone";
    fs::create_directory(gone);
    const std::string song = (gone / "song.wav").string();
    writeFile(song, waveFileBytes(original_));
    killAfterThreeVolumeChangesAndStartAgain(song, {Answer::Second, Answer::Ok, Answer::First},
                                             [&] { fs::remove_all(gone); });
    if (HasFatalFailure()) return;
    ASSERT_EQ(prompter().boxes().size(), 3u);
    EXPECT_EQ(prompter().boxes()[0].caption, "Unsaved Edits Found");
    EXPECT_EQ(prompter().boxes()[1].caption, "Edits Not Kept");
    EXPECT_EQ(prompter().boxes()[1].text,
              "The edits could not be written beside " + song +
                  ".  Please make sure its directory exists and can be written to, or choose another answer.");
    EXPECT_EQ(prompter().boxes()[1].icon, platform::Icon::Error);
    EXPECT_TRUE(prompter().beepBefore(1));
    EXPECT_EQ(prompter().boxes()[2].text, prompter().boxes()[0].text);
    // Opened, the edits can still be saved where the user chooses to put the WaveFile back.
    EXPECT_EQ(buffer(), levels_[2]);
    expectLevels(3);
    EXPECT_EQ(filesOfOtherRuns(), std::set<std::string>{});
}

}  // namespace
}  // namespace ardeko::test
