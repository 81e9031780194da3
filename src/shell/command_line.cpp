/*
 * Turns the arguments into a CommandLine value and prints the replies that need no window.
 * Accepted are no argument, one option, one file, or "--" and a file; anything else becomes Usage.
 */
#include "shell/command_line.h"

#include <cstdio>
#include <filesystem>

namespace ardeko {

namespace {

constexpr const char* kUsage = "Usage: ardeko [FILE | --help | --version]\n";
constexpr const char* kHelp =
    "Ardeko - The Digital Wavorium: a sound editor for RIFF WAVE files.\n"
    "\n"
    "  FILE       the WAVE file to open; when Ardeko runs already, it opens there\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

CommandLine fileToOpen(const std::string& argument)
{
    // The overload with an error code reports failure without throwing. Whether the file exists is
    // not tested here.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    if (error) return {CommandLine::Action::Usage, std::nullopt};
    // With /music as the current directory, "a.wav" becomes "/music/a.wav".
    return {CommandLine::Action::Start, absolute.string()};
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    using Action = CommandLine::Action;
    // The defaults mean Start without a file.
    if (arguments.empty()) return {};
    if (arguments.size() == 1) {
        const std::string& argument = arguments[0];
        if (argument == "--help") return {Action::Help, std::nullopt};
        if (argument == "--version") return {Action::Version, std::nullopt};
        if (!argument.empty() && argument[0] != '-') return fileToOpen(argument);
    }
    // "--" ends the options, for a file whose name begins with '-'.
    if (arguments.size() == 2 && arguments[0] == "--" && !arguments[1].empty())
        return fileToOpen(arguments[1]);
    // An empty argument, an unknown option and a lone "--" all end here.
    return {Action::Usage, std::nullopt};
}

int printForCommandLine(const CommandLine& line)
{
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("Ardeko %s\n", ARDEKO_VERSION);
        return 0;
    case CommandLine::Action::Usage:
    // Listed to complete the switch; main does not pass Start on.
    case CommandLine::Action::Start:
        break;
    }
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace ardeko
