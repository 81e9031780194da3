// When each menu command may run: one row a command giving the states it needs now and the
// window modes that take it away. The command handler refuses a command by its row and the
// window modes grey and give back its menu item by the same row, so a new command is
// placed in every mode the moment it gets its row.
#pragma once

#include <span>

namespace ardeko {

// What a command needs now, checked in this order before it runs. A failed precondition
// does nothing and shows nothing.
enum Precondition : unsigned {
    NoPrecondition = 0,
    WaveFileOpen = 1u << 0,       // a WaveFile is open
    NotPlaying = 1u << 1,         // the playing flag is clear
    ClipWindowVisible = 1u << 2,  // the ClipFile Window is visible
    ClipSelected = 1u << 3,       // the ClipFile list has a selected entry
    MarkedAreaDone = 1u << 4,     // a complete Marked Area exists
    WaveFileAltered = 1u << 5,    // the unaltered flag is clear
    BeginMarkOnly = 1u << 6,      // the begin mark is set and the Marked Area flag is clear
};

// The windows that take menu items away while they are up.
enum class MenuMode { Recording, MidiPanel, Zoom };
enum ModeSet : unsigned {
    NoMode = 0,
    InRecording = 1u << 0,
    InMidiPanel = 1u << 1,
    InZoom = 1u << 2,
    InEveryMode = InRecording | InMidiPanel | InZoom,
};

// A menu item that is offered only while a state of its own holds: grey at start, and
// given back after a mode only when that state holds.
enum class OwnState {
    None,
    EditLevel,   // an Edit Level is held
    MarkedArea,  // a WaveFile is open with a complete Marked Area
};

struct CommandRule {
    int id;
    unsigned preconditions;  // Precondition bits
    unsigned greyedIn;       // ModeSet bits
    OwnState ownState;
};

std::span<const CommandRule> commandRules();
// The row of a menu command; nullptr for an id that is not one.
const CommandRule* commandRule(int id);

// Whether every precondition of the row holds now.
bool preconditionsHold(const CommandRule& rule);
// Whether the state the item follows holds now (true for an item with none).
bool ownStateHolds(const CommandRule& rule);

}  // namespace ardeko
