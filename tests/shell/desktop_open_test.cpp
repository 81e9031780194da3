// Opening files the desktop way: the command line, a second start handing its file to
// the running one, and files dropped on the windows.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/desktop/desktop_open.h"
#include "platform/windows/dialog.h"
#include "platform/windows/menu.h"
#include "platform/windows/prompter.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/command_line.h"
#include "shell/transport_panel.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using test::ChildProgram;

// The tests look this id up in the About box that is up and click it, which closes the box and
// lets the menu choice that raised it return.
constexpr int kAboutOk = 10665;
// Serves two checks: the start of standard output for --help, and the whole of standard error for
// wrong arguments, so the line break at the end counts too.
constexpr const char* kUsage = "Usage: ardeko [FILE | --help | --version]\n";

// The app under test runs inside this process, while a second start is a real child process, and
// the two meet at a Unix socket. What arrives there is handled from this process's message loop,
// so a test has to pump messages before it looks for the effect of a hand-over.
class DesktopOpenTest : public test::AppTest {
protected:
    // The returned path is the one to hand over and to compare with later. The default length
    // plays for about a second, which the test of a hand-over during a play relies on.
    std::string makeWave(const std::string& name, std::size_t dataBytes = 22050)
    {
        const std::string path = dir_.file(name);
        test::writeFile(path, test::waveFileBytes(test::staircase(dataBytes)));
        return path;
    }

    // A second start of the real program with these arguments, run from the test's
    // directory while this process's message loop keeps going; its exit code.
    std::optional<int> secondStart(const std::vector<std::string>& arguments)
    {
        // The child's working directory is the test's own, so a bare "first.wav" means the file
        // that makeWave put there.
        ChildProgram second(ARDEKO_PROGRAM, arguments, dir_.path().string());
        // The callback keeps the running app answering during the wait; a plain wait would stop
        // the loop that the child's hand-over depends on. A result without a value compares
        // unequal to 0, so it fails the callers' checks.
        const std::optional<int> code =
            second.waitForExit(20000, [] { platform::processPendingMessages(); });
        // Work still queued when the child ended is done here, before the caller checks which file
        // is open.
        platform::processPendingMessages();
        EXPECT_EQ(second.errors(), "");
        return code;
    }

    // Must name the same file that the receiver binds, because the tests also plant, inspect,
    // connect to and remove it directly.
    static std::string socketPath() { return platform::runtimeDirectory() + "/ardeko.socket"; }

    // The full path is kept for the file itself, but only its last part is displayed:
    // "/x/tone.wav" shows as "tone.wav".
    void expectOpen(const std::string& path)
    {
        EXPECT_TRUE(waveToSetUp().isOpen());
        EXPECT_EQ(waveToSetUp().path, path);
        EXPECT_EQ(waveToSetUp().displayedName, std::filesystem::path(path).filename().string());
    }

    // As a member of the derived class it is built after the AppTest part and destroyed before it.
    // GoogleTest makes a new fixture object for each test, so no TempDir is shared between tests.
    test::TempDir dir_;
};

TEST(CommandLineTest, HelpVersionAndWrongArgumentsOfTheRealProgram)
{
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string output;  // its start
        std::string errors;
    };
    // Wrong arguments end with 2 and print the usage on standard error only. That covers "-h",
    // which is no short form of --help, and an empty argument, which is not taken as a file name.
    const Case cases[] = {
        {{"--help"}, 0, kUsage, ""},
        {{"--version"}, 0, std::string("Ardeko ") + ARDEKO_VERSION + "\n", ""},
        {{"--bogus"}, 2, "", kUsage},
        {{"-h"}, 2, "", kUsage},
        {{"a.wav", "b.wav"}, 2, "", kUsage},
        {{""}, 2, "", kUsage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0]);
        ChildProgram program(ARDEKO_PROGRAM, c.arguments);
        EXPECT_EQ(program.waitForExit(20000), c.exitCode);
        // Only as many characters as the case gives are compared, so --help may print more after
        // its usage line.
        EXPECT_EQ(program.output().substr(0, c.output.size()), c.output);
        // With an empty expectation the comparison above takes substr(0, 0) and passes for
        // whatever was printed, so silence needs its own check.
        if (c.output.empty()) {
            EXPECT_EQ(program.output(), "");
        }
        EXPECT_EQ(program.errors(), c.errors);
    }
}

TEST(CommandLineTest, AFileIsMadeAbsoluteForWhoeverOpensIt)
{
    // Relative names are resolved against the directory of the process that parses them, which
    // here is the test itself.
    const std::string here = std::filesystem::current_path().string();
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> file;
    };
    // After "--" a leading dash belongs to the file name, but "--" with nothing behind it is an
    // error. No arguments at all is a plain start without a file, and --help is accepted only on
    // its own.
    const Case cases[] = {
        {{}, Action::Start, std::nullopt},
        {{"tone.wav"}, Action::Start, here + "/tone.wav"},
        {{"/music/tone.wav"}, Action::Start, "/music/tone.wav"},
        {{"--", "-dash.wav"}, Action::Start, here + "/-dash.wav"},
        {{"--"}, Action::Usage, std::nullopt},
        {{"--help", "tone.wav"}, Action::Usage, std::nullopt},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.file, c.file);
    }
}

TEST_F(DesktopOpenTest, AFileOnTheCommandLineOpensAtStartUp)
{
    const std::string path = makeWave("tone.wav");
    startApp(path);
    ASSERT_TRUE(startup_->run);
    expectOpen(path);
    EXPECT_TRUE(prompter().boxes().empty());
}

// A file that cannot be read does not stop the start: the user gets one box, and the main window
// comes up with nothing open.
TEST_F(DesktopOpenTest, AMissingFileOnTheCommandLineGetsTheReadersBox)
{
    startApp(dir_.file("missing.wav"));
    ASSERT_TRUE(startup_->run);
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().displayedName, "No File Selected");
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().text,
              "An error occured while trying to read this WaveFile.  Please try this operation "
              "again.");
    EXPECT_TRUE(platform::isWindowVisible(state().windows.main));
}

TEST_F(DesktopOpenTest, ASecondStartHandsItsFileToTheRunningOneAndEnds)
{
    // What a crashed run leaves: a socket file nobody listens on.
    {
        // Closing a bound Unix socket leaves its file behind, and a later bind to the same name
        // fails while it is there. The start below therefore has to get past the stale file to
        // listen.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // copy writes no terminating zero. The address starts out all zero and the last byte is
        // left alone, so the path stays terminated.
        socketPath().copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    startApp();
    ASSERT_TRUE(startup_->pathReceiver->listening());
    struct stat info {};
    ASSERT_EQ(stat(socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask keeps the bits of group and others: 0600 and 0700 give 0, while 0755 would leave
    // 055 and fail.
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is the user's alone";

    makeWave("first.wav");
    EXPECT_EQ(secondStart({"first.wav"}), 0);  // relative to the second start's directory
    expectOpen(dir_.file("first.wav"));

    // This time the argument is an absolute path, and it replaces a file that is already open and
    // unaltered, so no question is asked.
    const std::string second = makeWave("second.wav");
    EXPECT_EQ(secondStart({second}), 0);
    expectOpen(second);
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(DesktopOpenTest, AHandedFileAsksToSaveAnAlteredWaveFileFirst)
{
    const std::string first = makeWave("first.wav");
    startApp(first);
    // The echo alters the open WaveFile without saving it. Everything after rests on that, hence
    // the ASSERT.
    platform::chooseMenuItem(state().windows.main, cmd::EchoWaveFile);
    ASSERT_FALSE(editsToSetUp().unaltered);
    prompter().clear();

    const std::string second = makeWave("second.wav");
    // The answer has to be ready beforehand, because the question comes up inside secondStart,
    // while it pumps messages for the child.
    prompter().answer(platform::Answer::No);
    EXPECT_EQ(secondStart({second}), 0);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().boxes()[0].caption, "Current WaveFile Altered");
    expectOpen(second);
    EXPECT_TRUE(editsToSetUp().unaltered);
    // No discards the echo: the file on disk still holds the bytes it was made with.
    EXPECT_EQ(test::readFile(first), test::waveFileBytes(test::staircase(22050)));
}

TEST_F(DesktopOpenTest, AHandedFileWaitsUntilOpenWaveFileCouldBeChosen)
{
    const std::string files[] = {makeWave("first.wav"), makeWave("second.wav")};
    startApp(files[0]);
    struct Case {
        const char* what;
        void (*enter)();
        void (*leave)();
    };
    // Each case blocks the app in its own way and then undoes exactly that, so the next case
    // starts from a usable app.
    const Case cases[] = {
        {"a mode greys the item",
         [] { platform::enableMenuItem(state().windows.main, cmd::OpenWaveFile, false); },
         [] { platform::enableMenuItem(state().windows.main, cmd::OpenWaveFile, true); }},
        {"the windows are disabled",
         [] { platform::enableWindow(state().windows.main, false); },
         [] { platform::enableWindow(state().windows.main, true); }},
    };
    // Index of the file that is open now. In the first round 0 is handed over and then 1, so file
    // 1 opens and the index becomes 1; the second round hands over 1 and then 0, and ends with
    // file 0.
    int open = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.enter();
        // Of two handed over while busy, the later one opens.
        EXPECT_EQ(secondStart({files[open]}), 0);
        EXPECT_EQ(secondStart({files[1 - open]}), 0);
        // The condition is never true, so this pumps for the full 500 and gives a file opened too
        // early the time to show up.
        platform::pumpMessagesUntil([] { return false; }, 500);
        expectOpen(files[open]);
        c.leave();
        open = 1 - open;
        // Leaving the busy state does not open the file on the spot; the waiting path is taken up
        // later from the message loop.
        EXPECT_TRUE(platform::pumpMessagesUntil([&] { return waveToSetUp().path == files[open]; }, 5000));
        expectOpen(files[open]);
        // Pumps on to catch the earlier of the two files being opened after the later one.
        platform::pumpMessagesUntil([] { return false; }, 500);
        expectOpen(files[open]);
    }
    EXPECT_TRUE(prompter().events().empty());
}

TEST_F(DesktopOpenTest, AFileHandedOverWhilePlayingOpensWhenThePlayEnds)
{
    // Lets the play start whether or not the machine has a sound output.
    platform::overrideOutputAvailable(true);
    const std::string first = makeWave("first.wav");  // a second at 22050 per second
    startApp(first);
    platform::clickControl(transportButtons().playButton);
    ASSERT_TRUE(state().activity.playing);

    const std::string second = makeWave("second.wav");
    EXPECT_EQ(secondStart({second}), 0);  // the second start does not wait for the play
    EXPECT_TRUE(state().activity.playing);
    expectOpen(first);
    // The limit is far longer than the one second of sound, so a slow machine does not fail the
    // test.
    EXPECT_TRUE(platform::pumpMessagesUntil([&] { return waveToSetUp().path == second; }, 10000));
    EXPECT_FALSE(state().activity.playing);
    expectOpen(second);
    EXPECT_TRUE(prompter().events().empty());
}

TEST_F(DesktopOpenTest, AFileHandedOverWhileABoxIsUpAsksAboutUnsavedClipAreasWhenItCloses)
{
    const std::string first = makeWave("first.wav");
    startApp(first);
    const Hwnd list = state().windows.clipList;
    platform::listAddString(list, "DRUM");
    // One entry in the list together with this flag is what makes the ClipAreas count as unsaved.
    state().clipFile.saved = false;

    const std::string second = makeWave("second.wav");
    bool waitedForTheBox = false;
    // Queued before the menu choice, because that call does not return until the box is closed;
    // the lambda runs while the box is up and is also what closes it.
    platform::runWhenIdle([&] {
        const Hwnd about = platform::activeDialog();
        ASSERT_NE(about, 0u);
        EXPECT_EQ(secondStart({second}), 0);
        // Taken while the box is still up, since after the click the file may be acted on at any
        // pumped message.
        waitedForTheBox = waveToSetUp().path == first && prompter().boxes().empty();
        platform::clickControl(platform::dialogItem(about, kAboutOk));
    });
    platform::chooseMenuItem(state().windows.main, cmd::AboutArdeko);
    EXPECT_TRUE(waitedForTheBox);

    // No keeps the list and the WaveFile; the file handed over is not opened later either.
    prompter().answer(platform::Answer::No);
    EXPECT_TRUE(platform::pumpMessagesUntil([&] { return !prompter().boxes().empty(); }, 5000));
    ASSERT_EQ(prompter().boxes().size(), 1u);
    const platform::MessageBoxRequest box = prompter().lastBox();
    EXPECT_EQ(box.caption, "ClipFile Not Saved");
    EXPECT_EQ(box.text,
              "The ClipAreas in the ClipFile Window are not saved in a ClipFile and will be "
              "lost.  Do you wish to continue?");
    EXPECT_EQ(box.icon, platform::Icon::Question);
    EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
    EXPECT_TRUE(prompter().beepBefore(0));
    // A refused file must not stay waiting, or the same question would come up again here and
    // raise the count to 2.
    platform::pumpMessagesUntil([] { return false; }, 500);
    EXPECT_EQ(prompter().boxes().size(), 1u);
    expectOpen(first);
    EXPECT_EQ(platform::listCount(list), 1);

    // Yes lets them go, as File, Open WaveFile would.
    prompter().answer(platform::Answer::Yes);
    EXPECT_EQ(secondStart({second}), 0);
    expectOpen(second);
    // The prompter was not cleared, so the box answered with No is still counted as the first.
    ASSERT_EQ(prompter().boxes().size(), 2u);
    EXPECT_EQ(prompter().lastBox().caption, "ClipFile Not Saved");
}

// Idle senders cannot use up the descriptors, and a receiver that loses its socket (an
// accept that failed, the file removed) listens again, so later starts still get through.
TEST_F(DesktopOpenTest, TheReceiverOutlastsIdleSendersAndALostSocket)
{
    startApp();
    // Iterating the directory opens a descriptor of its own, but it is in each count alike and
    // cancels out in the difference.
    const auto openDescriptors = [] {
        const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
        return static_cast<int>(std::distance(begin(entries), end(entries)));
    };
    // The socket does not block, because the receiver accepts on this same thread: a connect that
    // waited for room in a full queue would never return.
    const auto connectIdle = [] {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketPath().copy(address.sun_path, sizeof address.sun_path - 1);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0) close(fd);
        return -1;
    };

    const int before = openDescriptors();
    std::vector<int> idle;
    // Some attempts may fail, by a full queue or for want of descriptors, and are simply left out.
    // Pumping after each one lets the receiver deal with the senders as they come.
    for (int i = 0; i < 1100; ++i) {
        if (const int fd = connectIdle(); fd >= 0) idle.push_back(fd);
        platform::processPendingMessages();
    }
    // Both ends of each connection live in this process, so the senders' own ends are taken off.
    // With 30 before, 80 senders and 125 now, the receiver holds 15.
    const int heldByTheReceiver = openDescriptors() - before - static_cast<int>(idle.size());
    EXPECT_LE(heldByTheReceiver, 20);
    for (int fd : idle) close(fd);
    platform::pumpMessagesUntil([] { return false; }, 200);
    EXPECT_TRUE(startup_->pathReceiver->listening());
    const std::string first = makeWave("first.wav");
    EXPECT_EQ(secondStart({first}), 0);
    expectOpen(first);

    // An accept that fails for want of descriptors: the sender holds the lowest free one,
    // and none above it may be opened.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The connection completes in the listening queue before anyone accepts it. No messages are
    // pumped until the limit is lowered, so the accept is sure to meet the shortage.
    const int sender = connectIdle();
    ASSERT_GE(sender, 0);
    rlimit scarce = limit;
    // The limit is one more than the highest number allowed. If the sender got 31, the limit is 32
    // and all lower numbers are taken, so the next descriptor is refused.
    scarce.rlim_cur = static_cast<rlim_t>(sender + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &scarce), 0);
    platform::pumpMessagesUntil([] { return false; }, 300);
    // Only noted here and checked once the old limit is back, so that a failure does not leave the
    // process short of descriptors.
    const bool lostUnderTheLimit = !startup_->pathReceiver->listening();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    close(sender);
    EXPECT_TRUE(lostUnderTheLimit) << "a receiver whose accept failed gives its socket up";
    const auto listening = [this] { return startup_->pathReceiver->listening(); };
    EXPECT_TRUE(platform::pumpMessagesUntil(listening, 5000));
    const std::string second = makeWave("second.wav");
    EXPECT_EQ(secondStart({second}), 0);
    expectOpen(second);

    // The socket file removed under the receiver.
    ASSERT_EQ(unlink(socketPath().c_str()), 0);
    // Expected at once, before any message is pumped; the loop is needed only for listening again.
    EXPECT_FALSE(listening());
    EXPECT_TRUE(platform::pumpMessagesUntil(listening, 5000));
    EXPECT_EQ(secondStart({first}), 0);
    expectOpen(first);
}

TEST_F(DesktopOpenTest, ASecondStartWithAFileNobodyTakesSaysAlreadyActive)
{
    // The test holds the instance lock itself but runs no receiver, so the start below finds
    // Ardeko active and nobody to take its file.
    platform::InstanceLock first("ardeko");
    ASSERT_TRUE(first.acquired());
    startApp(makeWave("tone.wav"));
    EXPECT_FALSE(startup_->run);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().boxes()[0].caption, "Ardeko Already Active");
}

// What arrives on the socket is only ever a path to open, and only a whole, sane one.
TEST_F(DesktopOpenTest, TheReceiverDropsWhatIsNotAnAbsolutePath)
{
    startApp();
    const std::string file = makeWave("tone.wav");
    const std::string tooLong = "/" + std::string(platform::kMaxHandedPathBytes + 10, 'a');
    // Adding the character '\0' appends a real zero byte, the end mark of a path; a "\0" literal
    // would append nothing.
    const std::string messages[] = {
        std::string("tone.wav") + '\0',   // relative: whose directory?
        tooLong,                           // no end in sight
        tooLong + '\0',
        file,                              // never finished
    };
    for (const std::string& message : messages) {
        SCOPED_TRACE(message.substr(0, 20));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketPath().copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The loop that reads this does not run during the call, so the message has to fit the
        // socket's buffer. MSG_NOSIGNAL turns a closed peer into an error instead of a signal that
        // ends the test.
        ASSERT_EQ(send(fd, message.data(), message.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(message.size()));
        // Ends the input without the zero byte while this side can still read. The other messages
        // leave the connection open, so there the receiver has to hang up of its own accord.
        if (message == file) shutdown(fd, SHUT_WR);
        // The receiver hangs up without an answer.
        std::string answer;
        EXPECT_TRUE(platform::pumpMessagesUntil(
            [&] {
                char byte[64];
                const ssize_t got = recv(fd, byte, sizeof byte, MSG_DONTWAIT);
                if (got > 0) answer.append(byte, static_cast<std::size_t>(got));
                // Zero is an orderly close, and an error such as a reset counts as hanging up too.
                // EAGAIN only means that the connection is still open with nothing to read.
                return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            },
            10000));
        close(fd);
        platform::processPendingMessages();
        EXPECT_EQ(answer, "");
        EXPECT_FALSE(waveToSetUp().isOpen());
    }
    EXPECT_TRUE(prompter().events().empty());
}

TEST_F(DesktopOpenTest, AFileDroppedOnAnyWindowOpensAndIsTakenAsACopy)
{
    using platform::DropAction;
    startApp();
    const WindowHandles& w = state().windows;
    const std::string first = makeWave("first.wav");
    const std::string second = makeWave("second.wav");
    // A source told "moved" would delete the user's file.
    EXPECT_EQ(platform::dropFiles(w.expandedView, {100, 50}, {first, second}, DropAction::Move),
              DropAction::Copy);
    // The drop is answered first and the file opened from the message loop, so the check has to
    // come after pumping.
    platform::processPendingMessages();
    expectOpen(first);  // one WaveFile at a time: the first of the drop

    EXPECT_EQ(platform::dropFiles(w.clipList, {5, 5}, {second}, DropAction::Link), DropAction::Copy);
    platform::processPendingMessages();
    expectOpen(second);
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(DesktopOpenTest, ADropThatWouldNotOpenIsRefused)
{
    using platform::DropAction;
    startApp();
    const Hwnd view = state().windows.expandedView;
    // A directory exists but is no file to open, and the next path does not exist at all; both are
    // turned down in the answer to the drop, without a box.
    EXPECT_EQ(platform::dropFiles(view, {100, 50}, {dir_.path().string()}), DropAction::Refused);
    EXPECT_EQ(platform::dropFiles(view, {100, 50}, {dir_.file("gone.wav")}), DropAction::Refused);
    platform::processPendingMessages();
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_TRUE(prompter().events().empty());
}

}  // namespace
}  // namespace ardeko
