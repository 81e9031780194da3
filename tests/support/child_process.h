// Runs the current test again in a child process with some environment variables set,
// for what one process can choose only once, such as SDL's audio driver; and runs other
// programs (the real ardeko) as a user's shell would.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ardeko::test {

// variables: "NAME=value". True in the child, which goes on with the test; the parent
// waits for the child, expects it to pass and gets false.
bool continueInChildProcess(const std::vector<std::string>& variables);

// The same for a child that is to be killed where it stands: the child stops itself
// (SIGSTOP) there, and the parent then kills it with SIGKILL, waits for it and gets false.
// A child that ends without stopping fails the test.
bool continueInChildProcessUntilItStops(const std::vector<std::string>& variables);

// An ordinary user to run a test as: permission checks bind for users, never for root.
struct OrdinaryUser {
    uid_t uid = 65534;
    gid_t gid = 65534;
    std::vector<gid_t> groups;  // supplementary
};

// Run by root: as continueInChildProcess, with the child running as that user, its
// temporary, runtime, cache and configuration directories its own. Run by anyone else:
// true at once, and the test goes on here as the user it runs as.
bool continueInChildProcessAs(const OrdinaryUser& user, const std::vector<std::string>& variables = {});

// First of all in main(): a child started by continueInChildProcessAs becomes its user.
void becomeTheChildsUser();

// A program started with arguments in a working directory, with this process's
// environment; its standard output and error are collected.
class ChildProgram {
public:
    ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory = ".");
    ~ChildProgram();  // kills it if it still runs
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Waits for the end while calling idle (this process's message loop, say) every few
    // milliseconds; the exit code, or nullopt when it did not end in time or was killed.
    std::optional<int> waitForExit(int timeoutMs, const std::function<void()>& idle = {});
    const std::string& output() const { return output_; }
    const std::string& errors() const { return errors_; }

private:
    void drain();

    pid_t pid_ = -1;
    int outputPipe_ = -1;
    int errorPipe_ = -1;
    std::string output_;
    std::string errors_;
};

}  // namespace ardeko::test
