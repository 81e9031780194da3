// Opening, closing and deleting WaveFiles: the File menu's commands and the checks that
// other operations share.
#pragma once

#include <cstdint>
#include <string>

namespace ardeko {

// Loads the chosen WaveFile whole, after the drive, memory and length checks.
void OpenWaveFileCommand();
void CloseCurrentWaveFileCommand();
void DeleteWaveFileCommand();
void ExitCommand();

// False (after telling the user) when the file lies on a CD-ROM or network file system.
bool DriveCheck(const std::string& path);
// Refuses the WaveFile just read as too short to play or edit; leaves no WaveFile open.
void WaveFileTooSmall();

// From this size on (the file's bytes) a load shows the wait window.
inline constexpr std::int64_t kLoadWaitBytes = 2000000;

}  // namespace ardeko
