// The change notice: what model code announces when the current WaveFile or its marks
// change, so that storage, the edits and the recorder need not know the views. Each
// notice carries what changed, so that a view can paint just that; the shell registers
// at start-up what the views (and the ClipFile Window) do for each kind of change.
#pragma once

#include <cstdint>

namespace ardeko {

enum class Change {
    // A Wave Buffer is newly current (L may be 0): the views recompute their geometry for
    // it and show it from its start, with the position cursor at the start.
    Rescaled,
    // A WaveFile is newly in the Wave Buffer and the views' geometry is recomputed (an
    // open, an Edit Level read back, a recording kept).
    Loaded,
    // No WaveFile is open any more.
    Closed,
    // Samples of the Wave Buffer changed in the frames [from, to); its size did not.
    SamplesChanged,
    // Every mark and position went back to nothing after a load, a reload or a close.
    MarksReset,
    // A Marked Area was completed.
    MarksChanged,
    // The indicated position was dropped, and no other indicated (the volume window opens).
    IndicationDropped,
    // Both marks were removed; afterClear says what else the Compressed View repaints.
    MarkedAreaCleared,
    // The view windows are shown again after recording, holding the recording kept.
    RecordingShown,
    // The main window came back from an icon or was maximised: the position cursor is
    // drawn again.
    MainWindowRestored,
    // A play's progress timer is gone (Stop, a step, the play's end): no more of the
    // progress bar is painted.
    PlayStopped,
    // The progress bar goes: all of it, or with barEndOnly its last two columns (a new
    // pass or Play Marked starts).
    ProgressBarErased,
    // The play start sample moved (Rew, FF, Play Marked): the position cursor leaves its
    // old place for the new one, and the next progress bar grows from right of it.
    PlayStartMoved,
    // A play ended and the device is closed: the position cursor is drawn again.
    PlayEnded,
    // A window over the views was hidden: the views paint what it uncovered at once,
    // ahead of what follows. (The last kind: core/change_notice.cpp counts them by it.)
    WindowHidden,
};

// What the Compressed View paints over its progress strip once a cleared Marked Area's
// bands are gone: nothing (a close follows), the position cursor and the last two
// columns of the progress bar (Clear Marked Area), or the whole strip afresh with the
// cursor over it (after a delete, whose reload drew the cursor before).
enum class AfterClear { Nothing, CursorAndBarEnd, WholeStrip };

struct ChangeNotice {
    Change change = Change::Loaded;
    // SamplesChanged: sample frames [from, to).
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    // MarkedAreaCleared only.
    AfterClear afterClear = AfterClear::Nothing;
    // ProgressBarErased only.
    bool barEndOnly = false;
    // PlayStartMoved: the cursor stands just left of the Marked Area's band (Play Marked)
    // rather than on the play start sample's column.
    bool cursorBeforeMarkedArea = false;
    // Closed: the ClipFile list goes with the WaveFile (its unsaved ClipAreas were asked
    // about); otherwise it stays.
    bool clipFileListGoes = false;
};

using ChangeResponse = void (*)(const ChangeNotice& notice);

// Adds a response to a kind of change; a kind's responses run in the order they were added.
void respondTo(Change change, ChangeResponse response);
// Drops every registered response.
void forgetChangeResponses();
// Runs the responses registered for the notice's kind; with none registered nothing happens.
void announce(const ChangeNotice& notice);
// A notice that carries nothing but its kind.
void announce(Change change);

}  // namespace ardeko
