// The transaction every edit of the current WaveFile goes through, and the position and
// wait-window rules the edits share.
//
// An edit runs, in the order its command gives:
//     if (!BeginEdit()) return;                 // a fourth level is refused with its box
//     BusyCursorScope busy; WaitWindowScope wait; ShowEditWait(bytes);
//     ... the result, in place in the Wave Buffer or in a block of its own,
//         read from editSourceFile() when it needs the state before the edit ...
//     if (CommitEdit(result, size, rate))       // writes editTargetFile()
//         RepaintAfterEdit();                   // in place; or refreshWaveFileState()
//                                               // when the size changed in the buffer
//     else ... nothing: the commit has already undone the edit ...
// (the scopes take the wait window and the hourglass down on every way out).
// An edit that fails before its commit calls AbandonEdit (and, when it has changed or
// released the Wave Buffer, ReloadWaveFileState(editSourceFile()) first).
#pragma once

#include <cstdint>
#include <string>

#include "core/modal_guard.h"
#include "core/wait_window.h"
#include "platform/files/safe_write.h"

namespace ardeko {

// The data size (bytes) from which an edit shows the wait window; Delete Marked Area
// uses the smaller one.
inline constexpr std::uint64_t kEditWaitBytes = 2000000;
inline constexpr std::uint64_t kDeleteWaitBytes = 1000000;

// Where an insertion or a mix starts, in units of one channel: the begin mark when one is
// set, else the position under the indicated column, never beyond the length in samples.
// Only for when the begin mark or an indicated position is set.
std::uint32_t IndicatedPosition();

// Shows the wait window with the modified-WaveFile message when bytes reach threshold;
// the edit's WaitWindowScope hides it.
void ShowEditWait(std::uint64_t bytes, std::uint64_t threshold = kEditWaitBytes);

// Opens the next Edit Level. A fourth is refused with "More Than 3 Edit Levels Not
// Supported" and nothing changes.
bool BeginEdit();
// While an edit runs (after BeginEdit): the file holding the state before it (the
// WaveFile itself for the first level, else the level below) and the level's own file.
std::string editSourceFile();
std::string editTargetFile();

// Writes the result as a WaveFile of the current channel count and bit depth and the
// given rate to the level's file, then marks the WaveFile altered (Undo and Save New
// offered). When data is the Wave Buffer's, the buffer becomes a view of that file. When the write fails the writer's box is the only message: the level is
// abandoned, the state before the edit is read back from its file, and false is returned.
bool CommitEdit(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t samplesPerSecond);

// As CommitEdit, for a result handed out in order by a source (bytes in all) rather than
// held in memory; the Wave Buffer then maps the level's file. The source runs on a thread
// of its own, ahead of the writer: it reads only its own data and shows no box.
bool CommitEditFrom(const platform::DataSource& result, std::uint32_t bytes,
                    std::uint32_t samplesPerSecond);

// Takes the level back after an edit that failed before its commit. No file is touched.
void AbandonEdit();

// "System Low On Memory": the memory an edit needs cannot be had.
void reportLowOnMemory();

// For an edit that changes the Wave Buffer in place: copies a mapped buffer into memory.
// When memory runs out the user is told and false is returned (the buffer is as it was).
bool makeWaveBufferWritable();

// After a commit of an edit in place: announces the samples of every frame changed, so
// both views' waveforms and the position cursor are painted afresh.
void RepaintAfterEdit();

}  // namespace ardeko
