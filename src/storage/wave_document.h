// The current WaveFile as a document: reading it in and closing it.
#pragma once

#include <string>

namespace ardeko {

// Reads the file as the current WaveFile: its data, size, rate, channels and bits become
// current. A file that is not a WAVE file, or whose format is refused, closes the
// document; a block that cannot be had closes the current WaveFile; a format read before
// the data failed stays current. False after a failure, which has been told.
bool readCurrentWaveFile(const std::string& path);

// Frees the current Wave Buffer and leaves every view showing "No File Selected"; the
// ClipFile list goes with the WaveFile. Does nothing when no WaveFile is open.
void closeCurrentWaveFile();

// What a read that was to make a file current does when the file is unusable: removes
// the marks, closes the current WaveFile and repaints every view as empty, whether or not
// a WaveFile was open. The ClipFile list goes with an open WaveFile, and whenever asked.
void closeDocument(bool clipFileListGoes = false);

}  // namespace ardeko
