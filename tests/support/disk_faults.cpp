/*
 * Lists directory contents and handles the cache directory's runs as the tests need: moving to
 * another cache directory, looking at the runs beside this one, and finishing and removing the
 * ended ones.
 */
#include "support/disk_faults.h"

#include <cstdlib>

#include "platform/files/system.h"

namespace ardeko::test {

std::set<std::string> namesIn(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

void useCacheDirectory(const std::string& path)
{
    setenv("XDG_CACHE_HOME", path.c_str(), 1);
    platform::endRun();
}

std::set<std::string> filesOfOtherRuns()
{
    const std::filesystem::path ours = platform::tempDirectory();
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ours.parent_path())) {
        const std::string run = entry.path().filename().string();
        if (!entry.is_directory() || !run.starts_with("run-") || entry.path() == ours) continue;
        for (const std::string& name : namesIn(entry.path())) files.insert(run + "/" + name);
    }
    return files;
}

bool finishEndedRuns(std::vector<platform::KeptSave>* kept)
{
    bool removed = true;
    for (platform::EndedRun& run : platform::claimEndedRuns()) {
        // Interrupted writes are finished first, as they are found through the run's directory,
        // which goes next.
        for (platform::KeptSave& save : platform::finishInterruptedWrites(run.directory()))
            if (kept) kept->push_back(std::move(save));
        // remove() stands first so that it is called for every run, even after one has failed.
        removed = run.remove() && removed;
    }
    return removed;
}

}  // namespace ardeko::test
