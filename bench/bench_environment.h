// What a benchmark that runs the whole program needs before it starts: Qt's offscreen
// platform and SDL's dummy driver unless the caller chose others, and a private runtime
// directory, so the instance lock never meets a running program's, with a private cache
// directory on disk inside it for the temporary files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace ardeko::bench {

class BenchEnvironment {
public:
    BenchEnvironment()
    {
        setDefault("QT_QPA_PLATFORM", "offscreen");
        setDefault("SDL_AUDIODRIVER", "dummy");
        std::string dir = (std::filesystem::temp_directory_path() / "ardeko-bench-XXXXXX").string();
        if (!mkdtemp(dir.data())) return;
        chmod(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
        runtimeDir_ = dir;
    }
    ~BenchEnvironment()
    {
        std::error_code ignored;
        if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_, ignored);
    }
    BenchEnvironment(const BenchEnvironment&) = delete;
    BenchEnvironment& operator=(const BenchEnvironment&) = delete;

    bool ready() const { return !runtimeDir_.empty(); }
    const std::string& runtimeDir() const { return runtimeDir_; }

private:
    static void setDefault(const char* name, const char* value)
    {
        if (!std::getenv(name)) setenv(name, value, 1);
    }
    std::string runtimeDir_;
};

}  // namespace ardeko::bench
