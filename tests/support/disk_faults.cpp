/*
 * Lists a directory's entries by bare name, sorted and without descending, so tests can compare
 * its contents.
 */
#include "support/disk_faults.h"

namespace ardeko::test {

std::set<std::string> namesIn(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace ardeko::test
