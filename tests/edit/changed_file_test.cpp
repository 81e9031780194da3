// Another program changes the WaveFile while it is open: what the views draw, what plays,
// what an edit and Undo work on and what Save New writes stay the bytes as opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "edit/edit_fixture.h"
#include "platform/windows/prompter.h"
#include "resources/menu.h"
#include "shell/transport_panel.h"
#include "support/child_process.h"
#include "support/disk_audio_capture.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using test::Bytes;

class ChangedFileTest : public test::EditTest {
protected:
    // What Play plays, the whole WaveFile from its start.
    Bytes played()
    {
        const test::DiskAudioCapture capture(dir_.file("played" + std::to_string(++plays_) + ".fifo"));
        press(transportButtons().playButton);
        waitUntilIdle();
        return capture.bytes();
    }

private:
    int plays_ = 0;
};

void rewriteInPlace(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the copy
    ASSERT_GE(fd, 0);
    const Bytes noise(4096, 0x55);
    for (off_t at = 0; at < 30000; at += 4096) ASSERT_EQ(::pwrite(fd, noise.data(), noise.size(), at), 4096);
    ::close(fd);
}

void truncateToNothing(const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }

void deleteIt(const std::string& path) { ASSERT_TRUE(std::filesystem::remove(path)); }

void renameAnotherOverIt(const std::string& path)
{
    const std::string other = path + ".new";
    test::writeFile(other, test::waveFileBytes(Bytes(30000, 0x40)));
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
}

Bytes without(const Bytes& data, std::size_t from, std::size_t to)
{
    Bytes cut = data;
    cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(from), cut.begin() + static_cast<std::ptrdiff_t>(to));
    return cut;
}

TEST_F(ChangedFileTest, ViewsPlayEditsUndoAndSaveKeepTheBytesAsOpened)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"})) return;
    struct Case {
        const char* name;
        void (*change)(const std::string& path);
        bool copied;  // the change had to wait for a private copy
    };
    const Case cases[] = {
        {"rewritten in place", rewriteInPlace, true},
        {"truncated", truncateToNothing, true},
        {"deleted", deleteIt, false},
        {"replaced by a rename", renameAnotherOverIt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        Bytes original = test::staircase(22050);
        original[0] = 0x90;  // sound from the first byte, for the capture to find
        const std::string path = openWave(original);
        ASSERT_NE(waveToSetUp().opened, nullptr);
        c.change(path);
        EXPECT_EQ(waveToSetUp().opened->copied(), c.copied);
        EXPECT_EQ(buffer(), original);

        EXPECT_EQ(test::copiesAfterSilence(played(), original, 0x80).size(), 1u);

        // The first level is cut from the bytes as opened, and Undo goes back to them.
        setMarkedArea(1000, 3000);
        choose(cmd::DeleteMarkedArea);
        const Bytes cut = without(original, 1000, 3000);
        EXPECT_EQ(buffer(), cut);
        EXPECT_EQ(levelFile(1), test::waveFileBytes(cut));
        choose(cmd::UndoLastEdit);
        EXPECT_EQ(buffer(), original);

        setMarkedArea(1000, 3000);
        choose(cmd::DeleteMarkedArea);
        prompter().answer(platform::Answer::Yes);
        choose(cmd::SaveNewWaveFile);
        EXPECT_EQ(test::readFile(path), test::waveFileBytes(cut));
        // Not as opened; a play ends at the last whole tenth of a second.
        const Bytes playable(cut.begin(), cut.begin() + waveToSetUp().lengthInSamples);
        EXPECT_EQ(test::copiesAfterSilence(played(), playable, 0x80).size(), 1u);
        choose(cmd::CloseCurrentWaveFile);
    }
}

}  // namespace
}  // namespace ardeko
