/*
 * Keeps the recording defaults in a small settings file. Loading resets the shared defaults and
 * then takes over each stored value that passes its own check, so a missing or damaged entry costs
 * only that entry. Saving writes the current defaults under the same keys and reports a failure in
 * a box.
 */
#include "shell/preferences.h"

#include <charconv>
#include <optional>
#include <string>

#include "audio/record_window.h"
#include "core/modal_guard.h"
#include "platform/files/settings.h"

namespace ardeko {

namespace {

// The keys are the file's format: renaming one makes values saved earlier fall back to the
// defaults.
constexpr const char* kFileName = "preferences";
constexpr const char* kRateKey = "recording_rate";
constexpr const char* kChannelsKey = "recording_channels";
constexpr const char* kBitsKey = "recording_bits";

// The value of key when it is a whole number that accepts.
template <typename Accepts>
std::optional<unsigned> valueOf(const platform::Settings& settings, const char* key, Accepts accepts)
{
    const auto it = settings.find(key);
    if (it == settings.end()) return std::nullopt;
    const std::string& text = it->second;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "44100 Hz" stops the parse after 44100, short of the end, and
    // is refused. Empty text, a sign, a leading space and a number too large for unsigned fail
    // too.
    if (error != std::errc{} || end != text.data() + text.size() || !accepts(value)) return std::nullopt;
    return value;
}

}  // namespace

void loadPreferences()
{
    RecordingDefaults& d = recordingDefaults();
    // Reset first, so a value refused below leaves the built-in default and not one from before
    // the call.
    d = RecordingDefaults{};
    const platform::Settings settings = platform::readSettings(platform::settingsPath(kFileName));
    if (const auto rate = valueOf(settings, kRateKey,
                                  [](unsigned v) { return v == 11025 || v == 22050 || v == 44100; }))
        d.samplingRate = *rate;
    // The check admits only 1 and 2, so the narrowing cast cannot lose anything.
    if (const auto channels = valueOf(settings, kChannelsKey, [](unsigned v) { return v == 1 || v == 2; }))
        d.channels = static_cast<std::int16_t>(*channels);
    if (const auto bits = valueOf(settings, kBitsKey, [](unsigned v) { return v == 8 || v == 16; }))
        d.bits = static_cast<std::int16_t>(*bits);
}

void savePreferencesCommand()
{
    const RecordingDefaults& d = recordingDefaults();
    const std::string path = platform::settingsPath(kFileName);
    const platform::Settings settings = {
        {kRateKey, std::to_string(d.samplingRate)},
        {kChannelsKey, std::to_string(d.channels)},
        {kBitsKey, std::to_string(d.bits)},
    };
    // Success is silent. The box below copes with an empty path by naming the configuration
    // directory in words.
    if (platform::writeSettings(path, settings)) return;
    ReportMessage("Preferences Not Saved",
                  "Ardeko could not save its preferences to " +
                      (path.empty() ? std::string("your configuration directory") : path) +
                      ".  Make sure the directory can be written and the drive has room.",
                  platform::Icon::Information, Beep::Yes);
}

}  // namespace ardeko
