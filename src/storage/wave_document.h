// The current WaveFile as a document: closing it.
#pragma once

namespace ardeko {

// Frees the current Wave Buffer and leaves every view showing "No File Selected"; the
// ClipFile list goes with the WaveFile. Does nothing when no WaveFile is open.
void closeCurrentWaveFile();

// What a read that was to make a file current does when the file is unusable: removes
// the marks, closes the current WaveFile and repaints every view as empty, whether or not
// a WaveFile was open.
void closeDocument();

}  // namespace ardeko
