/*
 * Parses the arguments, then either prints and leaves or sets up the platform and runs the program
 * with the optional file.
 */
#include <string>
#include <vector>

#include "platform/desktop/session_bus.h"
#include "platform/sound/audio.h"
#include "platform/windows/window.h"
#include "shell/command_line.h"
#include "shell/startup.h"

int main(int argc, char** argv)
{
    const ardeko::CommandLine line =
        ardeko::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // --help and --version need no display.
    if (line.action != ardeko::CommandLine::Action::Start)
        return ardeko::printForCommandLine(line);
    ardeko::platform::skipSessionBusLaunchThatCannotSucceed();
    ardeko::platform::startSoundAhead();
    // A local of main, so it outlives runArdeko() and is destroyed after that returns.
    ardeko::platform::Application application;
    return ardeko::runArdeko(line.file);
}
