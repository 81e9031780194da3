// The program's command line: a WAVE file to open, --help or --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ardeko {

struct CommandLine {
    enum class Action { Start, Help, Version, Usage };
    Action action = Action::Start;
    std::optional<std::string> file;  // absolute: another start may hand it to a running one
};

// The arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
// What --help, --version and a wrong command line print, to standard output or, for a
// wrong one, standard error; returns the exit code (0, or 2 for a wrong command line).
int printForCommandLine(const CommandLine& line);

}  // namespace ardeko
