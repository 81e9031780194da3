// Every test program starts here: the environment the platform needs when CTest did not
// give it (a run by hand, or discovery), then one Application for the whole run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/window.h"

namespace {
void setDefault(const char* name, const char* value)
{
    if (!std::getenv(name)) setenv(name, value, 1);
}

// A private runtime directory, so the instance lock of one run never meets another's.
void privateRuntimeDir()
{
    std::string dir = (std::filesystem::temp_directory_path() / "ardeko-test-XXXXXX").string();
    if (mkdtemp(dir.data())) {
        chmod(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("TMPDIR", dir.c_str(), 1);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("SDL_AUDIODRIVER", "dummy");
    privateRuntimeDir();
    ::testing::InitGoogleTest(&argc, argv);
    ardeko::platform::Application app;
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(std::getenv("XDG_RUNTIME_DIR"));
    return result;
}
