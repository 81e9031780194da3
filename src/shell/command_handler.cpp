#include "shell/command_handler.h"

#include <vector>

#include "clips/clip_commands.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "edit/echo.h"
#include "edit/insert_delete.h"
#include "edit/mix.h"
#include "edit/volume_window.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "resources/menu.h"
#include "shell/about_box.h"
#include "shell/preferences.h"
#include "shell/shell_commands.h"
#include "storage/edit_levels.h"
#include "storage/open_close.h"
#include "views/expanded_view.h"
#include "views/zoom_windows.h"

namespace ardeko {

namespace {

// The preconditions a command checks, in this order, before it runs. A failed
// precondition does nothing and shows nothing.
enum Precondition : unsigned {
    None = 0,
    Open = 1u << 0,          // a WaveFile is open
    NotPlaying = 1u << 1,    // the playing flag is clear
    Visible = 1u << 2,       // the ClipFile Window is visible
    Selection = 1u << 3,     // the ClipFile list has a selected entry
    MarkedArea = 1u << 4,    // a complete Marked Area exists
    Altered = 1u << 5,       // the unaltered flag is clear
    BeginOnly = 1u << 6,     // the begin mark is set and the Marked Area flag is clear
};

struct Refusal {
    const char* caption;
    const char* text;
};

// The commands that work at the indicated position refuse, with a box, a Marked Area on
// screen and a position that was never indicated.
struct PositionRefusals {
    Refusal markedAreaOnScreen;
    Refusal notIndicated;
};

constexpr const char* kMarkedAreaOnScreen = "Marked Area On Screen";
constexpr Refusal kMixPositionNotIndicated{
    "Mixing Position Not Indicated",
    "You have not marked the desired position to start the mix in the Expanded View.  Please "
    "mark the position."};

constexpr PositionRefusals kInsertRefusals{
    {kMarkedAreaOnScreen,
     "You may not insert a ClipArea when there is a marked area in the Expanded View.  Please "
     "finish the operation with the currently marked area before proceeding."},
    {"Insertion Position Not Indicated",
     "You have not marked the desired insertion position in the Expanded View.  Please mark "
     "the position."}};
constexpr PositionRefusals kMixFileRefusals{
    {kMarkedAreaOnScreen,
     "You may not mix another WaveFile when there is a marked area in the Expanded View.  "
     "Please finish the operation with the currently marked area before proceeding."},
    kMixPositionNotIndicated};
constexpr PositionRefusals kMixClipRefusals{
    {kMarkedAreaOnScreen,
     "You may not mix a ClipArea when there is a marked area in the Expanded View.  Please "
     "finish the operation with the currently marked area before proceeding."},
    kMixPositionNotIndicated};

struct CommandRow {
    int id;
    unsigned preconditions;
    void (*run)();  // nullptr: the command has no behaviour of its own here
    const PositionRefusals* refusals = nullptr;
};

const std::vector<CommandRow>& commandTable()
{
    static const std::vector<CommandRow> table = {
        {cmd::OpenWaveFile, NotPlaying, openWaveFileCommand},
        {cmd::CloseCurrentWaveFile, NotPlaying, closeCurrentWaveFileCommand},
        {cmd::DeleteWaveFile, NotPlaying, deleteWaveFileCommand},
        {cmd::SavePreferences, None, savePreferencesCommand},
        {cmd::Exit, NotPlaying, exitCommand},
        {cmd::UndoLastEdit, NotPlaying, undoLastWaveFileEditCommand},
        {cmd::SaveNewWaveFile, NotPlaying | Altered, saveNewWaveFileCommand},
        {cmd::MixWaveFile, Open | NotPlaying, mixWaveFileCommand, &kMixFileRefusals},
        {cmd::EchoWaveFile, Open | NotPlaying, echoCurrentWaveFileCommand},
        {cmd::IncreaseWaveFileVolume, Open | NotPlaying,
         [] { showVolumeWindow(VolumeMode::Increase, false); }},
        {cmd::DecreaseWaveFileVolume, Open | NotPlaying,
         [] { showVolumeWindow(VolumeMode::Decrease, false); }},
        {cmd::ZoomMarkedLeft, None, zoomMarkedLeftCommand},
        {cmd::ZoomMarkedRight, None, zoomMarkedRightCommand},
        {cmd::OpenClipFile, NotPlaying, openClipFileCommand},
        {cmd::CloseClipFile, NotPlaying, closeClipFileCommand},
        {cmd::SaveClipFile, NotPlaying, saveClipFileCommand},
        {cmd::DeleteClipFile, NotPlaying, deleteClipFileCommand},
        {cmd::NameMarkedArea, MarkedArea | NotPlaying, nameMarkedAreaCommand},
        {cmd::ClearMarkedArea, Open | NotPlaying | MarkedArea, clearMarkedAreaCommand},
        {cmd::DeleteMarkedArea, MarkedArea | NotPlaying, deleteMarkedAreaCommand},
        {cmd::InsertClipArea, Open | NotPlaying | Visible | Selection, insertClipAreaCommand,
         &kInsertRefusals},
        {cmd::DeleteClipArea, NotPlaying | Visible | Selection, deleteClipAreaCommand},
        {cmd::MixClipArea, Open | NotPlaying | Visible | Selection, mixClipAreaCommand,
         &kMixClipRefusals},
        {cmd::EchoClipArea, Open | NotPlaying | Visible | Selection, echoClipAreaCommand},
        {cmd::IncreaseClipAreaVolume, Open | NotPlaying | Selection,
         [] { showVolumeWindow(VolumeMode::Increase, true); }},
        {cmd::DecreaseClipAreaVolume, Open | NotPlaying | Selection,
         [] { showVolumeWindow(VolumeMode::Decrease, true); }},
        {cmd::UndoMarkBegin, Open | NotPlaying | BeginOnly, UndoBeginMark},
        {cmd::MidiControlPanel, NotPlaying, midiControlPanelCommand},
        {cmd::DeleteMidiFile, NotPlaying, deleteMidiFileCommand},
        {cmd::HelpContents, NotPlaying, helpContentsCommand},
        {cmd::AboutArdeko, NotPlaying, aboutArdekoCommand},
    };
    return table;
}

bool preconditionHolds(Precondition condition)
{
    const ProgramState& s = state();
    switch (condition) {
    case Open: return s.wave.isOpen();
    case NotPlaying: return !s.activity.playing;
    case Visible: return platform::isWindowVisible(s.windows.clipFileWindow);
    case Selection: return s.windows.clipList && platform::listCurSel(s.windows.clipList) != -1;
    case MarkedArea: return s.marks.markedArea;
    case Altered: return !s.edits.unaltered;
    case BeginOnly: return s.marks.beginMarked && !s.marks.markedArea;
    case None: return true;
    }
    return true;
}

bool preconditionsHold(unsigned preconditions)
{
    for (Precondition p : {Open, NotPlaying, Visible, Selection, MarkedArea, Altered, BeginOnly}) {
        if ((preconditions & p) && !preconditionHolds(p)) return false;
    }
    return true;
}

void refuse(const Refusal& refusal)
{
    ReportMessage(refusal.caption, refusal.text, platform::Icon::Information, Beep::Yes);
}

// True when the position guards let the command go on; otherwise the user has been told.
bool positionReady(const PositionRefusals& refusals)
{
    const Marks& m = state().marks;
    if (m.markedArea) {
        refuse(refusals.markedAreaOnScreen);
        return false;
    }
    if (!m.positionIndicated && !m.beginMarked) {
        refuse(refusals.notIndicated);
        return false;
    }
    return true;
}

}  // namespace

bool commandCouldBeChosenNow(int commandId)
{
    const Hwnd main = state().windows.main;
    if (!platform::isWindow(main) || !platform::isWindowEnabled(main) ||
        !platform::isMenuItemEnabled(main, commandId))
        return false;
    for (const CommandRow& row : commandTable())
        if (row.id == commandId) return preconditionsHold(row.preconditions);
    return false;
}

long commandHandler(int commandId)
{
    for (const CommandRow& row : commandTable()) {
        if (row.id != commandId) continue;
        if (!preconditionsHold(row.preconditions)) return 0;
        if (row.refusals && !positionReady(*row.refusals)) return 0;
        if (row.run) row.run();
        return 0;
    }
    return 0;
}

}  // namespace ardeko
