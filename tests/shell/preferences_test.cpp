// File > Save Preferences and the preferences that start-up reads, in a configuration
// directory of the test's own.
#include "shell/preferences.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/record_window.h"
#include "core/program_state.h"
#include "platform/sound/audio.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/files/safe_write.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/transport_panel.h"
#include "support/disk_faults.h"
#include "support/playback_fixture.h"

namespace ardeko {
namespace {

// Drives Save Preferences and the start-up that reads the file back, with XDG_CONFIG_HOME pointing
// into the test's own directory. One test goes the whole way round: it makes a choice in the
// Record window, saves, compares the bytes and restarts. Another plants a file, or something that
// is no file, and reads recordingDefaults() after a restart. The last two make the save fail and
// check the box and what is left on the disk. The test bodies find the program already running, so
// the variable is set before the base SetUp and put back only after the base TearDown.
class PreferencesTest : public test::PlaybackTest {
protected:
    void SetUp() override
    {
        // Copied into a string at once, because the setenv that follows may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        PlaybackTest::SetUp();
    }
    void TearDown() override
    {
        // Takes back the format override that the Record window test installs; it is not held by
        // the fixture and would otherwise outlive the test.
        platform::overrideInputFormats({});
        PlaybackTest::TearDown();
        if (oldConfig_) setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    }

    std::string preferencesFile() const { return dir_.file("config/ardeko/preferences"); }

    // The program ends and starts again, as a user would run it the next day.
    void restart()
    {
        // The window goes first and its last messages are handled while startup_ and the program
        // state still exist. Only then are the classes and the state cleared, so that startApp()
        // registers and fills everything anew.
        platform::destroyWindow(state().windows.main);
        platform::processPendingMessages();
        startup_.reset();
        platform::unregisterAllClasses();
        resetProgramState();
        // Start-up ends with a warning box when there is no sound output, so the output is
        // declared present before the program starts again.
        platform::overrideOutputAvailable(true);
        startApp();
        // A failed ASSERT leaves only this function; the calling test goes on with its own checks.
        ASSERT_TRUE(startup_ && startup_->run);
    }

    void expectDefaults(std::uint32_t rate, int channels, int bits)
    {
        const RecordingDefaults& d = recordingDefaults();
        EXPECT_EQ(d.samplingRate, rate);
        EXPECT_EQ(d.channels, channels);
        EXPECT_EQ(d.bits, bits);
    }

    // Empty when the variable was not set at all, which is not the same as set to an empty string.
    std::optional<std::string> oldConfig_;
};

TEST_F(PreferencesTest, TheRecordWindowsLastChoiceIsSavedAndComesBackAtTheNextStart)
{
    // Every input format is accepted, so the choice of 22 kHz, stereo and 16 bit does not depend
    // on the machine's sound hardware.
    platform::overrideInputFormats([](const platform::PcmFormat&) { return true; });
    const WindowHandles& w = state().windows;
    prompter().chooseFile(dir_.file("rec.wav"));
    press(transportButtons().recordButton);
    platform::setChecked(recordWindows().stereoCheck, true);
    platform::setChecked(recordWindows().bits16Check, true);
    press(recordWindows().rate22Button);
    // Close / Delete throws the recording away, yet the format chosen for it still becomes the
    // default that is saved.
    press(recordWindows().recCloseDeleteButton);
    platform::chooseMenuItem(w.main, cmd::SavePreferences);
    platform::processPendingMessages();
    EXPECT_TRUE(prompter().boxes().empty());
    // The comparison is byte for byte, so the order of the keys, the spaces round the equals sign
    // and the last newline all count.
    const std::string saved = "recording_bits = 16\nrecording_channels = 2\nrecording_rate = 22050\n";
    EXPECT_EQ(test::readFile(preferencesFile()), std::vector<std::uint8_t>(saved.begin(), saved.end()));
    // Nothing but the file itself is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.file("config/ardeko")),
                            std::filesystem::directory_iterator{}),
              1);

    restart();
    expectDefaults(22050, 2, 16);
    prompter().chooseFile(dir_.file("rec2.wav"));
    press(transportButtons().recordButton);
    EXPECT_TRUE(platform::isChecked(recordWindows().rate22Button));
    EXPECT_TRUE(platform::isChecked(recordWindows().stereoCheck));
    EXPECT_TRUE(platform::isChecked(recordWindows().bits16Check));
    // Two channels of 16 bits make 2 x 16 / 8 = 4 bytes a sample frame, so the choice has reached
    // the recorder and not just the check boxes.
    EXPECT_EQ(recorder().format.blockAlign, 4);
}

TEST_F(PreferencesTest, AMissingOrDamagedFileGivesTheBuiltInDefaultsWithoutABox)
{
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file, or what `make` puts there
        std::uint32_t rate;
        int channels;
        int bits;
        // A plain function pointer: the lambdas in the table can capture nothing and get the path
        // as their argument.
        void (*make)(const std::string& path) = nullptr;
    };
    // The binary row gives its length, 4 bytes up to the first newline and 23 for the line after
    // it, 27 in all; without it the string would end at the NUL.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, 11025, 1, 8},
        // Read as a file, a FIFO without a writer would hold start-up for ever.
        {"a FIFO", std::nullopt, 11025, 1, 8, [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a directory", std::nullopt, 11025, 1, 8, [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a byte-order mark first", "\xEF\xBB\xBFrecording_rate = 22050\nrecording_channels = 2\n", 22050, 2, 8},
        {"empty", "", 11025, 1, 8},
        // Not text: a valid line after a NUL byte is not believed.
        {"binary", std::string("\x01\x02\0\nrecording_rate = 22050\n", 27), 11025, 1, 8},
        {"not key = value", "22050 stereo\n[section]\n", 11025, 1, 8},
        // Each value is taken on its own: one out of range leaves only its own default.
        {"out of range", "recording_rate = 12345\nrecording_channels = 2\nrecording_bits = 12\n", 11025, 2, 8},
        {"not a number", "recording_rate = 22050Hz\nrecording_bits = 16\n", 11025, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes a file, a FIFO or an empty directory alike and does not mind a missing path, so
        // each case finds the name free.
        std::filesystem::remove(preferencesFile());
        std::filesystem::create_directories(dir_.file("config/ardeko"));
        if (c.content) test::writeFile(preferencesFile(), {c.content->begin(), c.content->end()});
        if (c.make) c.make(preferencesFile());
        // Values other than the built-in ones, so that defaults seen after the restart cannot be
        // left over from before it.
        recordingDefaults() = {2, 44100, 16};
        restart();
        expectDefaults(c.rate, c.channels, c.bits);
        EXPECT_TRUE(prompter().boxes().empty());
    }
}

// The preferences are written as every other file is: a failure leaves the old file whole.
TEST_F(PreferencesTest, ASaveOnAFailingDiskKeepsTheOldFileAndIsTold)
{
    std::filesystem::create_directories(dir_.file("config/ardeko"));
    const std::string old = "recording_bits = 16\nrecording_channels = 2\nrecording_rate = 44100\n";
    const std::vector<std::uint8_t> oldBytes(old.begin(), old.end());
    test::writeFile(preferencesFile(), oldBytes);
    // Taken by value, since the loop body shortens the fault of its own copy.
    for (test::DiskFaultCase c : test::kDiskFaults) {
        SCOPED_TRACE(c.name);
        // The preferences are a few dozen bytes: the fault strikes inside them.
        c.fault.afterBytes = std::min<std::uint64_t>(c.fault.afterBytes, 20);
        prompter().clear();
        // Differs from the old file in all three values, so a save that got through would show in
        // the bytes.
        recordingDefaults() = {1, 22050, 8};
        platform::overrideDiskFault(c.fault);
        platform::chooseMenuItem(state().windows.main, cmd::SavePreferences);
        // The save has run inside chooseMenuItem, so the fault can go before the box is looked at
        // and before the test reads the file itself.
        platform::overrideDiskFault(std::nullopt);
        platform::processPendingMessages();
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, "Preferences Not Saved");
        EXPECT_EQ(test::readFile(preferencesFile()), oldBytes);
        // No half-written file may stay beside the old one either.
        EXPECT_EQ(test::namesIn(dir_.file("config/ardeko")), std::set<std::string>{"preferences"});
    }
}

TEST_F(PreferencesTest, APreferencesFileThatCannotBeWrittenIsTold)
{
    // A file where the program's settings directory should be.
    std::filesystem::create_directories(dir_.file("config"));
    // A plain file has the directory's name, so neither the directory nor a file inside it can be
    // made.
    test::writeFile(dir_.file("config/ardeko"), {'x'});
    platform::chooseMenuItem(state().windows.main, cmd::SavePreferences);
    platform::processPendingMessages();
    const platform::MessageBoxRequest box = prompter().lastBox();
    EXPECT_EQ(box.caption, "Preferences Not Saved");
    EXPECT_EQ(box.text, "Ardeko could not save its preferences to " + preferencesFile() +
                            ".  Make sure the directory can be written and the drive has room.");
    EXPECT_EQ(box.icon, platform::Icon::Information);
    EXPECT_TRUE(prompter().beepBefore(0));
    // The file in the way is not replaced or emptied to make room for the directory.
    EXPECT_EQ(test::readFile(dir_.file("config/ardeko")), std::vector<std::uint8_t>{'x'});
}

}  // namespace
}  // namespace ardeko
