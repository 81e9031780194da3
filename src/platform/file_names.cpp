/*
 * Decides which directory entries a name may stand for and whether two paths reach one file, on
 * file systems that tell case apart. Lookup failures come back through an error code instead of an
 * exception.
 */
#include "platform/file_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/qt_internal.h"

namespace ardeko::platform {

namespace fs = std::filesystem;

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const bool same = fs::equivalent(a, b, error);
    // equivalent fails when a path does not exist, so "a" and "./a" count as different files while
    // both are missing.
    return error ? a == b : same;
}

std::vector<std::string> filesNamed(const std::string& directory, const std::string& name)
{
    std::error_code error;
    // A dangling link is an entry too: creating a file of its name would follow it.
    if (fs::exists(fs::symlink_status(fs::path(directory) / name, error))) return {name};
    std::vector<std::string> twins;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (detail::compareIgnoringCase(candidate, name) == 0) twins.push_back(candidate);
    }
    std::sort(twins.begin(), twins.end());
    return twins;
}

}  // namespace ardeko::platform
