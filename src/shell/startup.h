// Start-up and the end of the program.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_open.h"
#include "platform/files/system.h"

namespace ardeko {

struct Startup {
    bool run = false;  // false: end at once with exitCode
    int exitCode = 0;
    std::unique_ptr<platform::InstanceLock> instanceLock;  // held while the program runs
    std::unique_ptr<platform::PathReceiver> pathReceiver;  // files that later starts hand over
    std::vector<platform::EndedRun> endedRuns;  // claimed at start until their edits are offered
};

// Refuses a second instance and a machine without sound output, creates every window and
// shows the main window maximised with the five view windows, then offers back the edits of
// runs that ended without saving them. A file to open (an absolute path) is opened then, or,
// when another instance runs, handed to it.
Startup startArdeko(const std::optional<std::string>& file = std::nullopt);
// Runs the message loop until the main window is destroyed; returns the exit code.
int runMessageLoopAndFinish();
// Both, as the program's entry point does.
int runArdeko(const std::optional<std::string>& file = std::nullopt);

}  // namespace ardeko
