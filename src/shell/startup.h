// Start-up and the end of the program.
#pragma once

#include <memory>

#include "platform/system.h"

namespace ardeko {

struct Startup {
    bool run = false;  // false: end at once with exitCode
    int exitCode = 0;
    std::unique_ptr<platform::InstanceLock> instanceLock;  // held while the program runs
};

// Refuses a second instance and a machine without sound output, creates every window and
// shows the main window maximised with the five view windows.
Startup StartArdeko();
// Runs the message loop until the main window is destroyed; returns the exit code.
int RunMessageLoopAndFinish();
// Both, as the program's entry point does.
int RunArdeko();

}  // namespace ardeko
