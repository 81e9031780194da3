/*
 * Compares names through Qt's case-insensitive comparison and paths through the file system's own
 * identity check, turning file system errors into plain results instead of exceptions.
 */
#include "platform/files/file_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QString>

namespace ardeko::platform {

namespace fs = std::filesystem;

int detail::compareIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
}

bool detail::lessIgnoringCase(const std::string& a, const std::string& b)
{
    const int order = compareIgnoringCase(a, b);
    // The byte order breaks ties, so only identical names are equivalent and a sorted set keeps
    // both spellings.
    return order != 0 ? order < 0 : a < b;
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const bool same = fs::equivalent(a, b, error);
    return error ? a == b : same;
}

std::vector<std::string> filesNamed(const std::string& directory, const std::string& name)
{
    std::error_code error;
    // A dangling link is an entry too: creating a file of its name would follow it.
    if (fs::exists(fs::symlink_status(fs::path(directory) / name, error))) return {name};
    std::vector<std::string> twins;
    // Opening the directory replaces the error left by the lookup above; if that fails, the list
    // stays empty.
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (detail::compareIgnoringCase(candidate, name) == 0) twins.push_back(candidate);
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(twins.begin(), twins.end());
    return twins;
}

}  // namespace ardeko::platform
