#include "support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ardeko::test {

namespace {
constexpr const char* kChildMarker = "ARDEKO_TEST_CHILD";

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
    environment.push_back(std::string(kChildMarker) + "=" + test);
    for (char** e = environ; *e; ++e) {
        const std::string inherited = *e;
        bool overridden = false;
        for (const std::string& v : environment) overridden = overridden || nameOf(v) == nameOf(inherited);
        if (!overridden) environment.push_back(inherited);
    }
    std::vector<char*> envp;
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
}  // namespace

bool continueInChildProcess(const std::vector<std::string>& variables)
{
    if (inChild()) return true;
    const pid_t child = startChild(variables);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child run of " << currentTestName() << " failed; its output is above";
    return false;
}

bool continueInChildProcessUntilItStops(const std::vector<std::string>& variables)
{
    if (inChild()) return true;
    const pid_t child = startChild(variables);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status)) << "the child run of " << currentTestName() << " ended before it stopped";
    if (!WIFSTOPPED(status)) return false;
    kill(child, SIGKILL);
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return false;
}

}  // namespace ardeko::test
