// The preferences kept between runs: the recording defaults as the Record window last
// chose them, in the user's "ardeko/preferences" settings file.
#pragma once

namespace ardeko {

// Start-up: the built-in recording defaults (11025 per second, mono, 8 bits), then each
// valid value of the file over them. A missing or damaged file, or a value out of range,
// leaves the built-in value, without a word to the user.
void loadPreferences();

// File > Save Preferences: writes the recording defaults; a failure is told in a box.
void savePreferencesCommand();

}  // namespace ardeko
