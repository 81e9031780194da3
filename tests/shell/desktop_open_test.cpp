// Opening files the desktop way: the command line, a second start handing its file to
// the running one, and files dropped on the windows.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/program_state.h"
#include "platform/desktop/desktop_open.h"
#include "platform/windows/menu.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/command_line.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace ardeko {
namespace {

using test::ChildProgram;

constexpr const char* kUsage = "Usage: ardeko [FILE | --help | --version]\n";

class DesktopOpenTest : public test::AppTest {
protected:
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
        ChildProgram second(ARDEKO_PROGRAM, arguments, dir_.path().string());
        const std::optional<int> code =
            second.waitForExit(20000, [] { platform::processPendingMessages(); });
        platform::processPendingMessages();
        EXPECT_EQ(second.errors(), "");
        return code;
    }

    static std::string socketPath() { return platform::runtimeDirectory() + "/ardeko.socket"; }

    void expectOpen(const std::string& path)
    {
        EXPECT_TRUE(state().wave.isOpen());
        EXPECT_EQ(state().wave.path, path);
        EXPECT_EQ(state().wave.displayedName, std::filesystem::path(path).filename().string());
    }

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
        EXPECT_EQ(program.output().substr(0, c.output.size()), c.output);
        if (c.output.empty()) {
            EXPECT_EQ(program.output(), "");
        }
        EXPECT_EQ(program.errors(), c.errors);
    }
}

TEST(CommandLineTest, AFileIsMadeAbsoluteForWhoeverOpensIt)
{
    const std::string here = std::filesystem::current_path().string();
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> file;
    };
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

TEST_F(DesktopOpenTest, AMissingFileOnTheCommandLineGetsTheReadersBox)
{
    startApp(dir_.file("missing.wav"));
    ASSERT_TRUE(startup_->run);
    EXPECT_FALSE(state().wave.isOpen());
    EXPECT_EQ(state().wave.displayedName, "No File Selected");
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
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketPath().copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    startApp();
    ASSERT_TRUE(startup_->pathReceiver->listening());
    struct stat info {};
    ASSERT_EQ(stat(socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is the user's alone";

    makeWave("first.wav");
    EXPECT_EQ(secondStart({"first.wav"}), 0);  // relative to the second start's directory
    expectOpen(dir_.file("first.wav"));

    const std::string second = makeWave("second.wav");
    EXPECT_EQ(secondStart({second}), 0);
    expectOpen(second);
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(DesktopOpenTest, AHandedFileAsksToSaveAnAlteredWaveFileFirst)
{
    const std::string first = makeWave("first.wav");
    startApp(first);
    platform::chooseMenuItem(state().windows.main, cmd::EchoWaveFile);
    ASSERT_FALSE(state().edits.unaltered);
    prompter().clear();

    const std::string second = makeWave("second.wav");
    prompter().answer(platform::Answer::No);
    EXPECT_EQ(secondStart({second}), 0);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().boxes()[0].caption, "Current WaveFile Altered");
    expectOpen(second);
    EXPECT_TRUE(state().edits.unaltered);
    EXPECT_EQ(test::readFile(first), test::waveFileBytes(test::staircase(22050)));
}

TEST_F(DesktopOpenTest, AHandedFileIsRefusedWhenOpenWaveFileCouldNotBeChosen)
{
    const std::string first = makeWave("first.wav");
    startApp(first);
    const std::string second = makeWave("second.wav");
    const Hwnd main = state().windows.main;
    struct Case {
        const char* what;
        void (*enter)();
        void (*leave)();
    };
    const Case cases[] = {
        {"playing", [] { state().activity.playing = true; }, [] { state().activity.playing = false; }},
        {"a mode greys the item",
         [] { platform::enableMenuItem(state().windows.main, cmd::OpenWaveFile, false); },
         [] { platform::enableMenuItem(state().windows.main, cmd::OpenWaveFile, true); }},
        {"a box is up", [] { platform::enableWindow(state().windows.main, false); },
         [] { platform::enableWindow(state().windows.main, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.enter();
        EXPECT_EQ(secondStart({second}), 0);
        c.leave();
        expectOpen(first);
        EXPECT_TRUE(prompter().events().empty());
    }
    EXPECT_TRUE(platform::isWindowEnabled(main));
}

TEST_F(DesktopOpenTest, ASecondStartWithAFileNobodyTakesSaysAlreadyActive)
{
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
        ASSERT_EQ(send(fd, message.data(), message.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(message.size()));
        if (message == file) shutdown(fd, SHUT_WR);
        // The receiver hangs up without an answer.
        std::string answer;
        EXPECT_TRUE(platform::pumpMessagesUntil(
            [&] {
                char byte[64];
                const ssize_t got = recv(fd, byte, sizeof byte, MSG_DONTWAIT);
                if (got > 0) answer.append(byte, static_cast<std::size_t>(got));
                return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            },
            10000));
        close(fd);
        platform::processPendingMessages();
        EXPECT_EQ(answer, "");
        EXPECT_FALSE(state().wave.isOpen());
    }
    EXPECT_TRUE(prompter().events().empty());
}

TEST_F(DesktopOpenTest, AFileDroppedOnAnyWindowOpens)
{
    startApp();
    const WindowHandles& w = state().windows;
    const std::string first = makeWave("first.wav");
    const std::string second = makeWave("second.wav");
    ASSERT_TRUE(platform::dropFiles(w.expandedView, {100, 50}, {first, second}));
    platform::processPendingMessages();
    expectOpen(first);  // one WaveFile at a time: the first of the drop

    ASSERT_TRUE(platform::dropFiles(w.clipList, {5, 5}, {second}));
    platform::processPendingMessages();
    expectOpen(second);
    EXPECT_TRUE(prompter().boxes().empty());
}

}  // namespace
}  // namespace ardeko
