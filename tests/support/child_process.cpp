/*
 * Runs a test in two processes. The parent spawns this same executable with a filter for the
 * current test and a marker in the environment; the child meets the same continueInChildProcess
 * call, finds the marker and goes on, while the parent waits for it and gets false. A root parent
 * can also pass a user's ids in the environment, which becomeTheChildsUser takes on. ChildProgram
 * starts another program instead and gathers what it writes through two pipes, which waitForExit
 * empties while it polls for the end.
 */
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ardeko::test {

namespace {
constexpr const char* kChildMarker = "ARDEKO_TEST_CHILD";
constexpr const char* kChildUser = "ARDEKO_TEST_CHILD_USER";

std::string currentTestName()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "." + test->name();
}

std::string nameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// Starts this test program again, running only the current test, with the variables set.
pid_t startChild(const std::vector<std::string>& variables)
{
    const std::string test = currentTestName();
    std::vector<std::string> environment = variables;
    // The marker holds the test's name, and inChild compares it, so it counts only for the test it
    // was set for.
    environment.push_back(std::string(kChildMarker) + "=" + test);
    for (char** e = environ; *e; ++e) {
        const std::string inherited = *e;
        bool overridden = false;
        // A variable already listed wins over the inherited one: with "TMPDIR=/a" given, the
        // parent's own TMPDIR is left out.
        for (const std::string& v : environment) overridden = overridden || nameOf(v) == nameOf(inherited);
        if (!overridden) environment.push_back(inherited);
    }
    std::vector<char*> envp;
    // These point into the strings, so environment must not grow from here on.
    for (std::string& v : environment) envp.push_back(v.data());
    envp.push_back(nullptr);

    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    std::vector<char*> argv{self.data(), filter.data(), nullptr};
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    return child;
}

bool inChild()
{
    const char* marker = std::getenv(kChildMarker);
    return marker && currentTestName() == marker;
}

// Waits for the child, expects it to have passed; false, for the parent's test to end.
bool waitForPassingChild(pid_t child)
{
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child run of " << currentTestName() << " failed; its output is above";
    return false;
}

}  // namespace

bool continueInChildProcess(const std::vector<std::string>& variables)
{
    if (inChild()) return true;
    return waitForPassingChild(startChild(variables));
}

bool continueInChildProcessAs(const OrdinaryUser& user, const std::vector<std::string>& variables)
{
    // In the child this is true whichever user it now has; a parent that is not root needs no
    // child.
    if (inChild() || geteuid() != 0) return true;
    // The root's own temporary directory is closed to the user.
    std::string home = "/tmp/ardeko-user-XXXXXX";
    if (!mkdtemp(home.data()) || chown(home.c_str(), user.uid, user.gid) != 0) {
        ADD_FAILURE() << "no directory for uid " << user.uid;
        return false;
    }
    std::ostringstream ids;
    // For uid 1000, gid 1000 and groups 4 and 24 this gives "1000:1000:4,24,".
    ids << user.uid << ":" << user.gid << ":";
    for (gid_t group : user.groups) ids << group << ",";
    std::vector<std::string> all = variables;
    all.push_back(std::string(kChildUser) + "=" + ids.str());
    all.push_back("TMPDIR=" + home);
    // The result is false here, as inChild was ruled out above; a failed child has already been
    // reported.
    continueInChildProcess(all);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return false;
}

void becomeTheChildsUser()
{
    const char* ids = std::getenv(kChildUser);
    if (!ids) return;
    unsigned uid = 0, gid = 0;
    char colon = 0;
    std::istringstream in(ids);
    in >> uid >> colon >> gid >> colon;
    std::vector<gid_t> groups;
    for (unsigned group = 0; in >> group; in >> colon) groups.push_back(group);
    // The uid goes last: without root's rights the groups and the gid could no longer be changed.
    if (setgroups(groups.size(), groups.data()) != 0 || setresgid(gid, gid, gid) != 0 ||
        setresuid(uid, uid, uid) != 0) {
        std::perror("cannot become the test's user");
        // Going on as root could let the test pass without its permission checks.
        std::_Exit(1);
    }
}

bool continueInChildProcessUntilItStops(const std::vector<std::string>& variables)
{
    if (inChild()) return true;
    const pid_t child = startChild(variables);
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child too, not just for an ended one.
    EXPECT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status)) << "the child run of " << currentTestName() << " ended before it stopped";
    if (!WIFSTOPPED(status)) return false;
    kill(child, SIGKILL);
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return false;
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& workingDirectory)
{
    int out[2], err[2];
    // The program must not inherit the pipes' own descriptors; the copies that dup2 makes as 1 and
    // 2 lose the flag and survive the exec.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes for " << program;
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    outputPipe_ = out[0];
    errorPipe_ = err[0];
    // With nothing to read, drain must return at once instead of holding up waitForExit.
    fcntl(outputPipe_, F_SETFL, O_NONBLOCK);
    fcntl(errorPipe_, F_SETFL, O_NONBLOCK);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        pid_ = -1;
    }
}

ChildProgram::~ChildProgram()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {outputPipe_, errorPipe_})
        if (fd >= 0) close(fd);
}

void ChildProgram::drain()
{
    char chunk[4096];
    for (auto [fd, text] : {std::pair{outputPipe_, &output_}, std::pair{errorPipe_, &errors_}}) {
        ssize_t got = 0;
        while (fd >= 0 && (got = read(fd, chunk, sizeof chunk)) > 0) text->append(chunk, static_cast<std::size_t>(got));
    }
}

std::optional<int> ChildProgram::waitForExit(int timeoutMs, const std::function<void()>& idle)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0) {
        // Emptied on each round, since a program blocks when it writes to a full pipe and would
        // then never end.
        drain();
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // Picks up what was written between the last drain and the end.
            drain();
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return std::nullopt;
        }
        // pid_ is kept, so the caller may wait again; otherwise the destructor kills the program.
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        if (idle) idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

}  // namespace ardeko::test
