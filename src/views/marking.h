// Marking: the indicated position and the begin and end marks that enclose the Marked
// Area. The Mrk B Clip and Mrk E Clip buttons call the first two functions as they are;
// the Expanded View calls the rest from its mouse and scroll handling.
//
// Flags (document().marks()): position indicated I, begin mark set B, Marked Area E.
//   nothing marked (0 0 0) --click--> position indicated (1 0 0) --Mrk B Clip-->
//   begin marked (0 1 0) --click--> (1 1 0) --Mrk E Clip--> Marked Area (0 1 1).
// A line step without a begin mark drops the indicated position; drags keep E.
#pragma once

#include <cstdint>
#include <optional>

namespace ardeko {

// Turns the indicated position into the begin mark, refused beyond the end of the file.
// Does nothing unless a WaveFile is open and idle, no begin mark is set and a position
// is indicated.
void markBeginClip();
// Turns the indicated position into the end mark and so completes the Marked Area,
// refused at or before the begin mark. Does nothing unless a WaveFile is open and idle,
// the begin mark is set, the Marked Area is not and a position is indicated.
void markEndClip();

// A press at column x of the Expanded View that passed the view's own checks. With a
// complete Marked Area it starts dragging the mark whose line is within reach (true when
// a drag started); otherwise the indicated line moves to x.
bool pressInExpandedView(std::int16_t x);
// The release at column x that ends a drag: the mark moves there unless it would meet
// or cross the other mark. The caller checks that a drag is active.
void dropDraggedMark(std::int16_t x);

// The zoom windows' OK: each mark given is placed at its position, with its line at that
// position's column, and the Marked Area's size and bands follow. The caller has checked
// begin < end <= L.
void moveMarksTo(std::optional<std::uint32_t> begin, std::optional<std::uint32_t> end);

// The mark lines and the Marked Area band follow the view after it moved.
void followViewStep();

// The indicated position was dropped: its line (the begin mark's side once a begin mark
// is set) is erased at once.
void eraseIndicatedLine();

// The marks are gone: both views erase their Marked Area bands at once, and the bands and
// indicated lines become empty.
void eraseMarkedAreaBands();

}  // namespace ardeko
