// Every test program starts here: the environment the platform needs when CTest did not
// give it (a run by hand, or discovery), then one Application for the whole run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/windows/window.h"
#include "support/child_process.h"

namespace {
void setDefault(const char* name, const char* value)
{
    if (!std::getenv(name)) setenv(name, value, 1);
}

// A private runtime directory, so the instance lock of one run never meets another's, and
// private configuration and cache directories inside it.
// Empty when none could be made (the run then uses the environment's, and keeps it).
std::string privateRuntimeDir()
{
    std::string dir = (std::filesystem::temp_directory_path() / "ardeko-test-XXXXXX").string();
    if (!mkdtemp(dir.data())) return {};
    chmod(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    // Preferences go to a directory of the run's own, never the user's.
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    // Temporary files never reach the user's own cache either.
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    return dir;
}
}  // namespace

int main(int argc, char** argv)
{
    ardeko::test::becomeTheChildsUser();
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("SDL_AUDIODRIVER", "dummy");
    const std::string runtimeDir = privateRuntimeDir();
    // Even then the user's own preferences stay untouched: nothing can be made here.
    if (runtimeDir.empty()) {
        setenv("XDG_CONFIG_HOME", "/dev/null/ardeko-test-config", 1);
        setenv("XDG_CACHE_HOME", "/dev/null/ardeko-test-cache", 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    ardeko::platform::Application app;
    const int result = RUN_ALL_TESTS();
    if (!runtimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir, ignored);
    }
    return result;
}
