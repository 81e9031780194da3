// The File menu's WaveFile commands and their dialogs (Open WaveFile, Close Current
// WaveFile, Delete WaveFile, Exit) and the checks on a file to open that other operations
// share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ardeko {

// Loads the chosen WaveFile whole, after the drive, memory and length checks.
void openWaveFileCommand();
// Open WaveFile for a file chosen outside its dialog (the command line, another start, a
// drop): the same questions (ClipFile Not Saved, the Save Changes Prompt), checks and load.
void openWaveFileAt(const std::string& path);
void closeCurrentWaveFileCommand();
void deleteWaveFileCommand();
void exitCommand();

// The size on disk of a regular file; nullopt for anything that cannot be opened and
// measured (a missing file, a directory, a FIFO or device, no permission).
std::optional<std::int64_t> measureRegularFile(const std::string& path);
// As above, with what cannot be measured counted as the largest 32-bit size.
std::int64_t MeasureFileSize(const std::string& path);

// False (after telling the user) when the file lies on a CD-ROM or network file system.
bool driveCheck(const std::string& path);
// The WaveFile just read is under a tenth of a second, too short to play or edit.
bool waveFileTooShort();
// Refuses the WaveFile just read as too short; leaves no WaveFile open.
void waveFileTooSmall();
// The refusal's message alone.
void reportWaveFileTooSmall();

// From this size on (the file's bytes) a load shows the wait window.
inline constexpr std::int64_t kLoadWaitBytes = 2000000;

}  // namespace ardeko
