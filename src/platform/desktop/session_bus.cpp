/*
 * Checks for a bus address, then a bus socket, then a dbus-launch program, and changes the
 * environment only when all three are missing.
 */
#include "platform/desktop/session_bus.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace ardeko::platform {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    // Set but empty counts as not set.
    return value && *value;
}

bool busSocketInRuntimeDirectory()
{
    if (!isSet("XDG_RUNTIME_DIR")) return false;
    struct stat status {};
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

bool executableOnPath(std::string_view name)
{
    const char* path = std::getenv("PATH");
    if (!path) return false;
    // An empty entry stands for the current directory: "/usr/bin::/bin" tries /usr/bin, then ".",
    // then /bin.
    for (std::string_view rest = path; !rest.empty();) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // Without the npos test, npos + 1 would wrap to 0 and the last entry would be tried
        // forever.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        const std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

void skipSessionBusLaunchThatCannotSucceed()
{
    if (isSet("DBUS_SESSION_BUS_ADDRESS") || busSocketInRuntimeDirectory()) return;
    if (executableOnPath("dbus-launch")) return;
    // An address of a kind libdbus does not know: every connection fails at once.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace ardeko::platform
