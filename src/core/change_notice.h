// The change notice: what model code announces when the current WaveFile or its marks
// change, so that storage, the edits and the recorder need not know the views. The shell
// registers at start-up what the views do for each kind of change.
#pragma once

namespace ardeko {

enum class Change {
    // A WaveFile is newly in the Wave Buffer and the views' geometry is recomputed (an
    // open, an Edit Level read back, a recording kept).
    Loaded,
    // No WaveFile is open any more.
    Closed,
    // The samples of the Wave Buffer changed, its size did not.
    EditedInPlace,
    // A Marked Area was completed or cleared.
    MarksChanged,
    // The view windows are shown again after recording, holding the recording kept.
    RecordingShown,
};

using ChangeResponse = void (*)();

// Adds a response to a kind of change; a kind's responses run in the order they were added.
void respondTo(Change change, ChangeResponse response);
// Drops every registered response.
void forgetChangeResponses();
// Runs the responses registered for the change; with none registered nothing happens.
void announce(Change change);

}  // namespace ardeko
