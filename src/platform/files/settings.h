// The user's settings kept between runs: small "key = value" text files in the user's
// configuration directory ($XDG_CONFIG_HOME when it is an absolute path, else ~/.config).
#pragma once

#include <map>
#include <string>

namespace ardeko::platform {

using Settings = std::map<std::string, std::string>;

// <configuration directory>/ardeko/<name>; empty when no home directory is known.
std::string settingsPath(const std::string& name);

// The file's keys and values; lines that are not "key = value" are skipped, and so is a
// UTF-8 byte-order mark at the start. Empty when the file is missing, unreadable, not a
// regular file (a FIFO is never waited on), too large to be settings, or not text.
Settings readSettings(const std::string& path);

// Writes the settings as the whole file, creating its directory, through the replacing
// writer of every other file (safe_write.h): a failure leaves the old one as it was.
bool writeSettings(const std::string& path, const Settings& settings);

}  // namespace ardeko::platform
