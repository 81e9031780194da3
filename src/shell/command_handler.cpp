/*
 * Turns a command id into the operation that carries it out. A command passes up to two gates: its
 * rule in the command table, which ends it without a box from here, and, for inserting and mixing,
 * a check of the marks in the Expanded View, which tells the user why it refuses. The action table
 * then supplies the function to run. A separate query answers whether a command could be chosen
 * now, using the same rule plus the state of the main window and its menu item, and runs nothing.
 */
#include "shell/command_handler.h"

#include <vector>

#include "clips/clip_commands.h"
#include "commands/command_table.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "edit/echo.h"
#include "edit/insert_delete.h"
#include "edit/mix.h"
#include "edit/volume_window.h"
#include "platform/windows/menu.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/about_box.h"
#include "shell/preferences.h"
#include "shell/shell_commands.h"
#include "storage/edit_levels.h"
#include "storage/wave_file_commands.h"
#include "views/expanded_view.h"
#include "views/zoom_windows.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

// Holds pointers only, so the texts must outlive it; the string literals below do.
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
// Shared by both mix commands, whose position guard differs only in the Marked Area text.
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

// What each command runs; when it may run is its row in the command table.
struct CommandAction {
    int id;
    void (*run)();
    // Null means that the command has no position guard and runs as soon as its rule holds.
    const PositionRefusals* refusals = nullptr;
};

const std::vector<CommandAction>& commandActions()
{
    // Built on the first call and kept for the whole run. A new command needs an entry here as
    // well as a rule in the command table: with either one absent, commandHandler() does nothing.
    static const std::vector<CommandAction> actions = {
        {cmd::OpenWaveFile, openWaveFileCommand},
        {cmd::CloseCurrentWaveFile, closeCurrentWaveFileCommand},
        {cmd::DeleteWaveFile, deleteWaveFileCommand},
        {cmd::SavePreferences, savePreferencesCommand},
        {cmd::Exit, exitCommand},
        {cmd::UndoLastEdit, undoLastWaveFileEditCommand},
        {cmd::SaveNewWaveFile, saveNewWaveFileCommand},
        {cmd::MixWaveFile, mixWaveFileCommand, &kMixFileRefusals},
        {cmd::EchoWaveFile, echoCurrentWaveFileCommand},
        {cmd::IncreaseWaveFileVolume, [] { showVolumeWindow(VolumeMode::Increase, false); }},
        {cmd::DecreaseWaveFileVolume, [] { showVolumeWindow(VolumeMode::Decrease, false); }},
        {cmd::ZoomMarkedLeft, zoomMarkedLeftCommand},
        {cmd::ZoomMarkedRight, zoomMarkedRightCommand},
        {cmd::OpenClipFile, openClipFileCommand},
        {cmd::CloseClipFile, closeClipFileCommand},
        {cmd::SaveClipFile, saveClipFileCommand},
        {cmd::DeleteClipFile, deleteClipFileCommand},
        {cmd::NameMarkedArea, nameMarkedAreaCommand},
        {cmd::ClearMarkedArea, clearMarkedAreaCommand},
        {cmd::DeleteMarkedArea, deleteMarkedAreaCommand},
        {cmd::InsertClipArea, insertClipAreaCommand, &kInsertRefusals},
        {cmd::DeleteClipArea, deleteClipAreaCommand},
        {cmd::MixClipArea, mixClipAreaCommand, &kMixClipRefusals},
        {cmd::EchoClipArea, echoClipAreaCommand},
        {cmd::IncreaseClipAreaVolume, [] { showVolumeWindow(VolumeMode::Increase, true); }},
        {cmd::DecreaseClipAreaVolume, [] { showVolumeWindow(VolumeMode::Decrease, true); }},
        {cmd::UndoMarkBegin, UndoBeginMark},
        {cmd::MidiControlPanel, midiControlPanelCommand},
        {cmd::DeleteMidiFile, deleteMidiFileCommand},
        {cmd::HelpContents, helpContentsCommand},
        {cmd::AboutArdeko, aboutArdekoCommand},
    };
    return actions;
}

void refuse(const Refusal& refusal)
{
    // Returns nothing: the caller must stop the command itself.
    ReportMessage(refusal.caption, refusal.text, platform::Icon::Information, Beep::Yes);
}

// True when the position guards let the command go on; otherwise the user has been told.
bool positionReady(const PositionRefusals& refusals)
{
    const Marks& m = document().marks();
    // Tested first, so a user with a Marked Area and no indicated position is told about the area
    // only.
    if (m.markedArea) {
        refuse(refusals.markedAreaOnScreen);
        return false;
    }
    // A begin mark counts as a position too: the refusal comes only when neither flag is set.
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
    // The handle is checked before it is used, as the main window may not exist. A disabled main
    // window means that a box or dialog is up; the menu item is asked last, since a mode can grey
    // it while the window stays enabled.
    if (!platform::isWindow(main) || !platform::isWindowEnabled(main) ||
        !platform::isMenuItemEnabled(main, commandId))
        return false;
    // The position guard is left out, so for an insert or mix command true does not promise that
    // it will run: it may still refuse with a box.
    const CommandRule* rule = commandRule(commandId);
    return rule && preconditionsHold(*rule);
}

// The result is 0 on every path, so a caller cannot learn from it whether the command ran.
long commandHandler(int commandId)
{
    const CommandRule* rule = commandRule(commandId);
    // The rule is tested again at the moment of running, because ids also arrive by message and
    // not just from an enabled menu item. An unknown id ends here as well.
    if (!rule || !preconditionsHold(*rule)) return 0;
    for (const CommandAction& action : commandActions()) {
        if (action.id != commandId) continue;
        // The position is judged after the rule, so a command whose preconditions fail never shows
        // a position box.
        if (action.refusals && !positionReady(*action.refusals)) return 0;
        action.run();
        return 0;
    }
    return 0;
}

}  // namespace ardeko
