#include "shell/handed_over_file.h"

#include <optional>
#include <utility>

#include "core/program_state.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/command_handler.h"
#include "storage/wave_file_commands.h"

namespace ardeko {

namespace {

// Neither a play's end nor a box closing announces itself to the shell: look again this
// often while a file waits.
constexpr int kRetryMs = 200;

std::optional<std::string>& waitingFile()
{
    static std::optional<std::string> file;
    return file;
}

}  // namespace

void openWaveFileFromDesktop(const std::string& path)
{
    waitingFile() = path;
    openWaitingHandedOverFile();
}

void openWaitingHandedOverFile()
{
    std::optional<std::string>& waiting = waitingFile();
    const Hwnd main = state().windows.main;
    if (waiting && !commandCouldBeChosenNow(cmd::OpenWaveFile)) {
        platform::setTimer(main, kHandedOverFileTimerId, kRetryMs);
        return;
    }
    platform::killTimer(main, kHandedOverFileTimerId);
    if (!waiting) return;
    const std::string path = std::move(*waiting);
    waiting.reset();
    openWaveFileAt(path);
}

void forgetHandedOverFile()
{
    platform::killTimer(state().windows.main, kHandedOverFileTimerId);
    waitingFile().reset();
}

}  // namespace ardeko
