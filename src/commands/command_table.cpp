/*
 * Holds the fixed table of menu command rules and tests its rows against the present state of the
 * program. A caller finds a row by command id, or walks the whole table, then asks two separate
 * questions of it: whether its precondition bits hold, and whether the state its menu item follows
 * holds. No answer is kept: flags, marks, edits and window handles are read again when asked, so a
 * result is good only for that moment.
 */
#include "commands/command_table.h"

#include <algorithm>

#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

// The two ClipArea volume rows spell out their bits instead: they leave out ClipWindowVisible, so
// a hidden ClipFile Window does not stop them.
constexpr unsigned kClipCommand = NotPlaying | ClipWindowVisible | ClipSelected;

// preconditionsHold does not look at the last column: ZoomMarkedLeft has NoPrecondition and passes
// there even without a Marked Area, which only ownStateHolds asks about. Keep one row per id,
// since commandRule stops at the first match.
constexpr CommandRule kRules[] = {
    // File
    {cmd::OpenWaveFile, NotPlaying, InEveryMode, OwnState::None},
    {cmd::CloseCurrentWaveFile, NotPlaying, InEveryMode, OwnState::None},
    {cmd::DeleteWaveFile, NotPlaying, InEveryMode, OwnState::None},
    {cmd::SavePreferences, NoPrecondition, InMidiPanel, OwnState::None},
    {cmd::Exit, NotPlaying, InEveryMode, OwnState::None},
    // Edit
    {cmd::UndoLastEdit, NotPlaying, InZoom, OwnState::EditLevel},
    {cmd::SaveNewWaveFile, NotPlaying | WaveFileAltered, InZoom, OwnState::EditLevel},
    {cmd::MixWaveFile, WaveFileOpen | NotPlaying, InEveryMode, OwnState::None},
    {cmd::EchoWaveFile, WaveFileOpen | NotPlaying, InEveryMode, OwnState::None},
    {cmd::IncreaseWaveFileVolume, WaveFileOpen | NotPlaying, InEveryMode, OwnState::None},
    {cmd::DecreaseWaveFileVolume, WaveFileOpen | NotPlaying, InEveryMode, OwnState::None},
    // Zoom
    {cmd::ZoomMarkedLeft, NoPrecondition, InRecording | InMidiPanel, OwnState::MarkedArea},
    {cmd::ZoomMarkedRight, NoPrecondition, InRecording | InMidiPanel, OwnState::MarkedArea},
    // Clips
    {cmd::OpenClipFile, NotPlaying, InEveryMode, OwnState::None},
    {cmd::CloseClipFile, NotPlaying, InEveryMode, OwnState::None},
    {cmd::SaveClipFile, NotPlaying, InEveryMode, OwnState::None},
    {cmd::DeleteClipFile, NotPlaying, InEveryMode, OwnState::None},
    {cmd::NameMarkedArea, MarkedAreaDone | NotPlaying, InEveryMode, OwnState::None},
    {cmd::ClearMarkedArea, WaveFileOpen | NotPlaying | MarkedAreaDone, InEveryMode,
     OwnState::None},
    {cmd::DeleteMarkedArea, MarkedAreaDone | NotPlaying, InEveryMode, OwnState::None},
    {cmd::InsertClipArea, WaveFileOpen | kClipCommand, InEveryMode, OwnState::None},
    {cmd::DeleteClipArea, kClipCommand, InEveryMode, OwnState::None},
    {cmd::MixClipArea, WaveFileOpen | kClipCommand, InEveryMode, OwnState::None},
    {cmd::EchoClipArea, WaveFileOpen | kClipCommand, InEveryMode, OwnState::None},
    {cmd::IncreaseClipAreaVolume, WaveFileOpen | NotPlaying | ClipSelected, InEveryMode,
     OwnState::None},
    {cmd::DecreaseClipAreaVolume, WaveFileOpen | NotPlaying | ClipSelected, InEveryMode,
     OwnState::None},
    {cmd::UndoMarkBegin, WaveFileOpen | NotPlaying | BeginMarkOnly, InEveryMode, OwnState::None},
    // MIDI
    {cmd::MidiControlPanel, NotPlaying, InEveryMode, OwnState::None},
    {cmd::DeleteMidiFile, NotPlaying, InRecording | InZoom, OwnState::None},
    // Help
    {cmd::HelpContents, NotPlaying, InZoom, OwnState::None},
    {cmd::AboutArdeko, NotPlaying, InZoom, OwnState::None},
};

// Takes a single bit: a combination such as WaveFileOpen | NotPlaying (3) matches no case and
// would reach the final true.
bool preconditionHolds(Precondition condition)
{
    const ProgramState& s = state();
    switch (condition) {
    case WaveFileOpen: return document().wave().isOpen();
    case NotPlaying: return !s.activity.playing;
    case ClipWindowVisible: return platform::isWindowVisible(s.windows.clipFileWindow);
    // The handle is tested first so that a list that does not exist counts as nothing selected; -1
    // is a list box's answer for no selection.
    case ClipSelected: return s.windows.clipList && platform::listCurSel(s.windows.clipList) != -1;
    case MarkedAreaDone: return document().marks().markedArea;
    case WaveFileAltered: return !document().edits().unaltered;
    case BeginMarkOnly: return document().marks().beginMarked && !document().marks().markedArea;
    case NoPrecondition: return true;
    }
    return true;
}

}  // namespace

std::span<const CommandRule> commandRules() { return kRules; }

const CommandRule* commandRule(int id)
{
    const auto found = std::find_if(std::begin(kRules), std::end(kRules),
                                    [id](const CommandRule& rule) { return rule.id == id; });
    return found == std::end(kRules) ? nullptr : found;
}

bool preconditionsHold(const CommandRule& rule)
{
    // A new Precondition bit must be added to this list too, or rows that carry it are not tested
    // for it. MixWaveFile carries 1 | 2 = 3, so the first two are tested and ClipWindowVisible (4
    // & 3 = 0) is passed over.
    for (Precondition p : {WaveFileOpen, NotPlaying, ClipWindowVisible, ClipSelected,
                           MarkedAreaDone, WaveFileAltered, BeginMarkOnly}) {
        if ((rule.preconditions & p) && !preconditionHolds(p)) return false;
    }
    return true;
}

bool ownStateHolds(const CommandRule& rule)
{
    switch (rule.ownState) {
    case OwnState::None: return true;
    case OwnState::EditLevel: return document().edits().count >= 1;
    case OwnState::MarkedArea: return document().wave().isOpen() && document().marks().markedArea;
    }
    return true;
}

}  // namespace ardeko
