// Runs the current test again in a child process with some environment variables set,
// for what one process can choose only once, such as SDL's audio driver.
#pragma once

#include <string>
#include <vector>

namespace ardeko::test {

// variables: "NAME=value". True in the child, which goes on with the test; the parent
// waits for the child, expects it to pass and gets false.
bool continueInChildProcess(const std::vector<std::string>& variables);

// The same for a child that is to be killed where it stands: the child stops itself
// (SIGSTOP) there, and the parent then kills it with SIGKILL, waits for it and gets false.
// A child that ends without stopping fails the test.
bool continueInChildProcessUntilItStops(const std::vector<std::string>& variables);

}  // namespace ardeko::test
