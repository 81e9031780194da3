/*
 * Finds the user's settings file, parses it into key and value pairs, and writes such pairs back
 * as one `key = value` line each. An empty path means no configuration directory was found:
 * settingsPath returns it, readSettings then gives no settings and writeSettings gives false.
 * Nothing is kept between calls.
 */
#include "platform/settings.h"

#include <cstdlib>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ardeko::platform {

namespace {

// Settings are a few short lines; anything larger is not ours.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string configurationDirectory()
{
    // Only an absolute path counts; a relative one would move with the working directory.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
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
    QFile file(QString::fromStdString(path));
    if (path.empty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxSettingsBytes) return {};
    // One byte over the limit is asked for, so a file that grew after the size check is still
    // refused.
    const QByteArray bytes = file.read(kMaxSettingsBytes + 1);
    if (bytes.size() > kMaxSettingsBytes || bytes.contains('\0')) return {};

    Settings settings;
    std::istringstream lines(bytes.toStdString());
    for (std::string line; std::getline(lines, line);) {
        // The first `=` splits the line, so `a = b = c` gives key `a` and value `b = c`; a
        // repeated key keeps its last value.
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals));
        if (!key.empty()) settings[key] = trimmed(line.substr(equals + 1));
    }
    return settings;
}

bool writeSettings(const std::string& path, const Settings& settings)
{
    if (path.empty()) return false;
    const QString target = QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) return false;
    std::string text;
    for (const auto& [key, value] : settings) text += key + " = " + value + "\n";
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = QByteArray::fromStdString(text);
    // QSaveFile replaces the target only on commit, so a short write leaves the old file in place.
    return file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace ardeko::platform
