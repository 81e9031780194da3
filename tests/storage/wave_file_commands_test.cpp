// Open, Close and Delete WaveFile through the menu, as a user reaches them.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <vector>

#include "core/program_state.h"
#include "core/wait_window.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"
#include "views/expanded_view.h"

namespace ardeko {
namespace {

using platform::Icon;
using test::TempDir;

// Drives the program through its menu with scripted answers and checks the state, the boxes shown
// and the files left on disk. A test first makes a small wave file, then queues the file choice or
// answer the command will ask for, and only then picks the menu item, because the command has
// finished by the time the checks run. The prompter keeps a record across commands, so loops clear
// it before each pass and can count boxes from zero. Between them the tests separate refusals that
// keep the previous WaveFile from failures that leave none open.
constexpr const char* kReadError =
    "An error occured while trying to read this WaveFile.  Please try again.";
// Differs from the text above only in its last sentence. The tests expect this one when the file
// cannot be opened at all, and the other when it opens but its data cannot be reached.
constexpr const char* kOpenError =
    "An error occured while trying to read this WaveFile.  Please try this operation again.";

// Each test gets a freshly started program and its own temporary directory, so no open WaveFile
// carries over from another test.
class OpenCloseTest : public test::AppTest {
protected:
    // The base set-up has to come first. A failed assertion here is fatal, so the test body does
    // not run against a program that never started.
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_->run);
    }

    // The file is the 44-byte header plus the data, so the default tests with 22050 bytes get one
    // second of 8-bit mono in 22094 bytes. An odd data length adds a pad byte at the end.
    std::string makeWave(const std::string& name, std::size_t dataBytes, std::uint32_t rate = 22050,
                         std::uint16_t channels = 1, std::uint16_t bits = 8)
    {
        const std::string path = dir_.file(name);
        test::writeFile(path, test::waveFileBytes(test::staircase(dataBytes), rate, channels, bits));
        return path;
    }

    // The choice is queued before the command because the dialog takes its answer while the
    // command runs. Nothing is asserted here, so the same helper serves files that must be
    // refused.
    void open(const std::string& path)
    {
        prompter().chooseFile(path);
        platform::chooseMenuItem(state().windows.main, cmd::OpenWaveFile);
    }

    // No WaveFile open, and every view says so.
    void expectNoWaveFileOpen()
    {
        EXPECT_FALSE(waveToSetUp().isOpen());
        EXPECT_EQ(waveToSetUp().path, "");
        EXPECT_EQ(waveToSetUp().displayedName, "No File Selected");
        // An open WaveFile of 22050 bytes gives this scroll bar a range of 100, so 0 shows that
        // the view was emptied along with the state.
        EXPECT_EQ(platform::scrollRangeMax(expandedViewWindows().expandedScrollBar), 0);
        EXPECT_FALSE(marksToSetUp().beginMarked);
        EXPECT_FALSE(marksToSetUp().markedArea);
    }

    TempDir dir_;
};

TEST_F(OpenCloseTest, OpensAValidWaveFileWithoutAnyBox)
{
    const std::string path = makeWave("tone.wav", 22050);
    open(path);
    const ProgramState& s = state();
    ASSERT_TRUE(waveToSetUp().isOpen());
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(waveToSetUp().path, path);
    EXPECT_EQ(waveToSetUp().displayedName, "tone.wav");
    EXPECT_EQ(waveToSetUp().dataBytes, 22050u);
    EXPECT_EQ(waveToSetUp().lengthInSamples, 22050u);
    // The whole file counts here, 22094 bytes, while dataBytes above leaves out the header. The
    // data length is even, so there is no pad byte.
    EXPECT_EQ(waveToSetUp().measuredFileSize, 22050 + 44);
    EXPECT_EQ(platform::scrollRangeMax(expandedViewWindows().expandedScrollBar), 100);
    ASSERT_EQ(prompter().dialogs().size(), 1u);
    EXPECT_EQ(prompter().dialogs()[0].caption, "Open WaveFile");
    EXPECT_TRUE(platform::isWindowEnabled(s.windows.main));
    // Back at zero, the busy count shows that the command undid every busy state it entered, as
    // the enabled main window does for its disabling.
    EXPECT_EQ(state().activity.busyDepth, 0);
}

TEST_F(OpenCloseTest, CancelKeepsTheCurrentWaveFile)
{
    const std::string path = makeWave("a.wav", 22050);
    open(path);
    // The cancel is queued for the second dialog only; the first one, inside open, has already
    // used its chosen file.
    prompter().cancelFileDialog();
    platform::chooseMenuItem(state().windows.main, cmd::OpenWaveFile);
    EXPECT_TRUE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().path, path);
    EXPECT_EQ(waveToSetUp().displayedName, "a.wav");
    EXPECT_TRUE(platform::isWindowEnabled(state().windows.main));
}

TEST_F(OpenCloseTest, NetworkOrCdRomDriveIsRefusedAndThePreviousFileStays)
{
    const std::string first = makeWave("a.wav", 22050);
    // Opened before the drive type is overridden, so that there is a WaveFile for the refusal to
    // leave in place.
    open(first);
    for (platform::DriveType type : {platform::DriveType::Remote, platform::DriveType::CdRom}) {
        prompter().clear();
        platform::overrideDriveType(type);
        // The file itself is valid and of the same size as the first, so the drive type is the
        // only ground for refusing it.
        open(makeWave("b.wav", 22050));
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().boxes()[0].caption, "CD-ROM or Network Access Denied");
        EXPECT_EQ(prompter().boxes()[0].text,
                  "You may not access a WaveFile, ClipArea, ClipFile, or Midi File from a CD-ROM "
                  "or a network drive.  Please choose another file from another drive.");
        EXPECT_EQ(prompter().boxes()[0].icon, Icon::Information);
        EXPECT_TRUE(prompter().beepBefore(0));
        EXPECT_EQ(waveToSetUp().path, first);
        EXPECT_TRUE(waveToSetUp().isOpen());
    }
}

// A file the program can map needs address space for it, not memory; one it must read
// whole (here: open for writing elsewhere) needs the memory.
TEST_F(OpenCloseTest, FileLargerThanWhatHoldingItTakesIsRefused)
{
    const std::string path = makeWave("big.wav", 22050);
    const std::uint64_t size = std::filesystem::file_size(path);
    struct Case {
        const char* name;
        bool openForWriting;
        // The measure that decides in this case; the field below is the one that must have no say.
        // The two rows of the table swap them.
        void (*limit)(std::optional<std::uint64_t>);
        void (*ignored)(std::optional<std::uint64_t>);
    };
    const Case cases[] = {
        {"mapped", false, platform::overrideFreeAddressSpace, platform::overrideFreeMemory},
        {"read whole", true, platform::overrideFreeMemory, platform::overrideFreeAddressSpace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held open across both attempts, since a writer elsewhere is what makes the program read
        // the file whole instead of mapping it.
        const int writer = c.openForWriting ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC) : -1;
        c.ignored(1);  // the other measure does not count
        // Exactly the file's size is still too little: 22094 bytes free refuses the 22094-byte
        // file, and 22095 further down lets it open.
        c.limit(size);
        prompter().clear();
        open(path);
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().boxes()[0].caption, "WaveFile Size Exceeds Available Memory");
        EXPECT_EQ(prompter().boxes()[0].icon, Icon::Error);
        EXPECT_TRUE(prompter().beepBefore(0));
        expectNoWaveFileOpen();

        prompter().clear();
        c.limit(size + 1);
        open(path);
        EXPECT_TRUE(prompter().boxes().empty());
        EXPECT_TRUE(waveToSetUp().isOpen());
        // Set only when the file is mapped, so this proves that each case really took the path it
        // is named after.
        EXPECT_EQ(waveToSetUp().opened != nullptr, !c.openForWriting);
        // Closed while the writer still stands, so the file's circumstances do not change under an
        // open WaveFile.
        platform::chooseMenuItem(state().windows.main, cmd::CloseCurrentWaveFile);
        if (writer >= 0) ::close(writer);
        platform::overrideFreeMemory(std::nullopt);
        platform::overrideFreeAddressSpace(std::nullopt);
    }
}

TEST_F(OpenCloseTest, WaitWindowFromTwoMillionBytes)
{
    // The file's size counts: 44 header bytes plus the data (and no pad byte here).
    std::vector<std::uint8_t> under = test::waveFileBytes(test::staircase(1999999 - 44));
    // The data length, 1999955, is odd, so the last byte is padding. Without it the file is
    // 1999999 bytes, one short of the limit; with it the file would reach 2000000 and the wait
    // window would be due.
    under.pop_back();
    test::writeFile(dir_.file("under.wav"), under);
    open(dir_.file("under.wav"));
    ASSERT_TRUE(waveToSetUp().isOpen());
    EXPECT_EQ(currentWaitMessage(), WaitMessage::None);
    // Comes second because the message outlives the window: once Loading has been set, a later
    // check for None would need a reset first.
    open(makeWave("at.wav", 2000000 - 44));
    EXPECT_EQ(currentWaitMessage(), WaitMessage::Loading);
    // The window is already hidden when the command returns, so the message left behind is the
    // evidence that it was used.
    EXPECT_FALSE(platform::isWindowVisible(waitWindows().waitWindow));
    EXPECT_TRUE(waveToSetUp().isOpen());
}

TEST_F(OpenCloseTest, ShorterThanATenthOfASecondIsTooSmall)
{
    // 2204 bytes at 22050 per second has no tenth; 2 bytes at 5 per second has four tenths
    // but no length in samples (a tenth of 5 samples is 0).
    for (auto [bytes, rate] : {std::pair<std::size_t, std::uint32_t>{2204, 22050}, {2, 5}}) {
        SCOPED_TRACE(rate);
        prompter().clear();
        open(makeWave("short.wav", bytes, rate));
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().boxes()[0].caption, "WaveFile Too Small");
        EXPECT_EQ(prompter().boxes()[0].text,
                  "This WaveFile is too small for Ardeko to play or edit.  Please choose another "
                  "file.");
        EXPECT_EQ(prompter().boxes()[0].icon, Icon::Information);
        EXPECT_TRUE(prompter().beepBefore(0));
        expectNoWaveFileOpen();
    }

    prompter().clear();
    // A tenth of a second at 22050 bytes per second is 2205 bytes, one more than the length
    // refused above, so this is the shortest that opens at this rate.
    open(makeWave("enough.wav", 2205));
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(waveToSetUp().lengthTenths, 1);
    EXPECT_EQ(waveToSetUp().lengthInSamples, 2205u);
}

TEST_F(OpenCloseTest, EveryUnusableFileGetsItsMessageAndLeavesNoWaveFileOpen)
{
    // A plain blocking open of a pipe for reading waits until someone writes to it, so a program
    // that did that would hang here and never reach its box.
    const std::string fifo = dir_.file("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    test::writeFile(dir_.file("empty.wav"), {});
    // Twelve bytes, as long as a RIFF header, so it is the content and not the length that makes
    // this file invalid.
    test::writeFile(dir_.file("text.wav"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'});
    std::vector<std::uint8_t> noData = test::waveFileBytes(test::staircase(4000));
    noData.resize(36);  // the header ends before the data chunk
    // The RIFF size counts what follows its first 8 bytes: 36 - 8 = 28, stored low byte first. The
    // upper bytes are cleared because the old size, 4036, also used the second one. The header
    // then agrees with the shortened file, and only the data chunk is lacking.
    noData[4] = 28;
    noData[5] = noData[6] = noData[7] = 0;
    test::writeFile(dir_.file("nodata.wav"), noData);
    std::filesystem::create_directory(dir_.file("folder.wav"));

    struct Case {
        std::string name;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"missing.wav", "Unknown Error", kOpenError},
        {"folder.wav", "Unknown Error", kOpenError},
        {"pipe.wav", "Unknown Error", kOpenError},
        {"empty.wav", "WaveFile Invalid",
         "This is not a valid WaveFile.  Please choose another from the File Menu."},
        {"text.wav", "WaveFile Invalid",
         "This is not a valid WaveFile.  Please choose another from the File Menu."},
        {"nodata.wav", "Unknown Error", kReadError},
    };
    // A file that cannot be opened goes straight to the reader's box, whatever the memory:
    // no memory box and no wait window first.
    const std::string unreadable = dir_.file("unreadable.wav");
    test::writeFile(unreadable, test::waveFileBytes(test::staircase(22050)));
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    // Copied into a vector because the unreadable file joins the list only when the permissions
    // really keep this user out.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (::access(unreadable.c_str(), R_OK) != 0)  // root reads it all the same
        all.push_back({"unreadable.wav", "Unknown Error", kOpenError});
    platform::overrideFreeMemory(1u << 20);
    const std::string good = makeWave("good.wav", 22050);
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        // A good WaveFile is open before each bad one, so the check for none open shows that the
        // failed open closed it.
        open(good);
        // Resets the message to None, so that a Loading seen below could only come from the bad
        // file; hiding then takes the window down again.
        ShowWaitWindow(WaitMessage::None);
        HideWaitWindow();
        prompter().clear();
        open(dir_.file(c.name));
        EXPECT_EQ(currentWaitMessage(), WaitMessage::None);
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().boxes()[0].caption, c.caption);
        EXPECT_EQ(prompter().boxes()[0].text, c.text);
        expectNoWaveFileOpen();
        EXPECT_TRUE(platform::isWindowEnabled(state().windows.main));
        EXPECT_EQ(state().activity.busyDepth, 0);
    }
    EXPECT_TRUE(std::filesystem::exists(good));
}

TEST_F(OpenCloseTest, CloseCurrentWaveFileEmptiesTheViews)
{
    const std::string path = makeWave("a.wav", 22050);
    open(path);
    platform::chooseMenuItem(state().windows.main, cmd::CloseCurrentWaveFile);
    expectNoWaveFileOpen();
    // Nothing was edited, so closing asks no question about saving.
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(OpenCloseTest, DeletingTheCurrentWaveFileClosesIt)
{
    const std::string path = makeWave("a.wav", 22050);
    open(path);
    prompter().chooseFile(path);
    // Deleting asks twice, first for the file and then for confirmation, so both answers must be
    // waiting before the command starts.
    prompter().answer(platform::Answer::Yes);
    platform::chooseMenuItem(state().windows.main, cmd::DeleteWaveFile);

    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().boxes()[0].caption, "Delete " + path);
    EXPECT_EQ(prompter().boxes()[0].text,
              "Warning:  All WaveFile Data Will Be Lost!!  Proceed Anyway?");
    EXPECT_EQ(prompter().boxes()[0].icon, Icon::Error);
    EXPECT_EQ(prompter().boxes()[0].buttons, platform::Buttons::YesNo);
    EXPECT_TRUE(prompter().beepBefore(0));
    EXPECT_FALSE(std::filesystem::exists(path));
    expectNoWaveFileOpen();
    EXPECT_TRUE(platform::isWindowEnabled(state().windows.main));
}

TEST_F(OpenCloseTest, DeletingAnotherFileKeepsTheCurrentOne)
{
    const std::string current = makeWave("a.wav", 22050);
    // Both files are alike but for the name, so the command has to tell them apart by path to know
    // whether to close the open one.
    const std::string other = makeWave("b.wav", 22050);
    open(current);
    prompter().chooseFile(other);
    prompter().answer(platform::Answer::Yes);
    platform::chooseMenuItem(state().windows.main, cmd::DeleteWaveFile);
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_TRUE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().displayedName, "a.wav");
}

TEST_F(OpenCloseTest, AnsweringNoDeletesNothing)
{
    const std::string current = makeWave("a.wav", 22050);
    open(current);
    prompter().chooseFile(current);
    prompter().answer(platform::Answer::No);
    platform::chooseMenuItem(state().windows.main, cmd::DeleteWaveFile);
    EXPECT_TRUE(std::filesystem::exists(current));
    EXPECT_TRUE(waveToSetUp().isOpen());
}

TEST_F(OpenCloseTest, FileCommandsDoNothingWhilePlaying)
{
    open(makeWave("a.wav", 22050));
    // Drops the record of the dialog used by open, so that the empty list below speaks for the
    // commands alone.
    prompter().clear();
    // Only the flag is set and no sound is started, so the commands are held back by the flag
    // itself.
    state().activity.playing = true;
    for (int id : {cmd::OpenWaveFile, cmd::CloseCurrentWaveFile, cmd::DeleteWaveFile, cmd::Exit,
                   cmd::MidiControlPanel, cmd::DeleteMidiFile}) {
        platform::chooseMenuItem(state().windows.main, id);
    }
    EXPECT_TRUE(prompter().events().empty());
    EXPECT_TRUE(waveToSetUp().isOpen());
    // Exit was among the commands chosen, so the main window still has to exist.
    EXPECT_TRUE(platform::isWindow(state().windows.main));
    // Nothing is playing that could end and clear the flag, so the test puts it back before the
    // tear-down.
    state().activity.playing = false;
}

}  // namespace
}  // namespace ardeko
