/*
 * Locates, parses and rewrites small text files that hold one key and value per line. A caller
 * gets a path from the directory lookup, then passes it to the reader or writer; an empty path
 * means no location was found, and both turn it down before touching the disk. Nothing is cached
 * between calls. Comment lines do not survive a read followed by a write, since the map holds only
 * keys and values.
 */
#include "platform/files/settings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

#include "platform/files/riff.h"
#include "platform/files/safe_write.h"

namespace ardeko::platform {

namespace {

// Settings are a few short lines; anything larger is not ours.
constexpr std::uint64_t kMaxSettingsBytes = 64 * 1024;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

std::string trimmed(const std::string& text)
{
    // A carriage return counts as blank, so lines ending in CRLF parse like those ending in LF.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string configurationDirectory()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    // An unset or relative HOME falls back to the password database, whose answer must be absolute
    // too.
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/.config";
}

}  // namespace

std::string settingsPath(const std::string& name)
{
    const std::string directory = configurationDirectory();
    return directory.empty() ? std::string{} : directory + "/ardeko/" + name;
}

Settings readSettings(const std::string& path)
{
    if (path.empty()) return {};
    // A FIFO or device in the file's place is refused, never waited on.
    const InputFile file(path);
    if (!file.isOpen() || file.size() > kMaxSettingsBytes) return {};
    std::string text(file.size(), '\0');
    if (!readExactly(file.fd(), 0, reinterpret_cast<std::uint8_t*>(text.data()), text.size()) ||
        text.find('\0') != std::string::npos)
        return {};
    // Editors that save UTF-8 may put a byte-order mark first; it is no part of a key.
    if (text.starts_with(kByteOrderMark)) text.erase(0, std::strlen(kByteOrderMark));

    Settings settings;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals));
        // Only the first equals sign splits, so "a = b = c" gives key "a" and value "b = c". A
        // repeated key keeps its last value.
        if (!key.empty()) settings[key] = trimmed(line.substr(equals + 1));
    }
    return settings;
}

bool writeSettings(const std::string& path, const Settings& settings)
{
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) return false;
    std::string text;
    for (const auto& [key, value] : settings) text += key + " = " + value + "\n";
    std::size_t at = 0;
    // Each call resumes where the previous one stopped, so the requests together must not exceed
    // text.size().
    const DataSource source = [&](std::uint8_t* buffer, std::size_t bytes) {
        std::memcpy(buffer, text.data() + at, bytes);
        at += bytes;
        return true;
    };
    return writeFileReplacing(path, text.size(), source) == WriteResult::Written;
}

}  // namespace ardeko::platform
