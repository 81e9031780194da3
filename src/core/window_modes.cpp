/*
 * Switches menu items and groups of windows as the program goes in and out of its modes. Each mode
 * has one table, and greyMenuFor and giveMenuBackAfter walk the same one, so an entry added there
 * is both taken away and returned; comesBack filters only the return. Nothing remembers what was
 * enabled before or which mode is on, so the caller pairs the calls. Handles are read from the
 * shared state at each call.
 */
#include "core/window_modes.h"

#include <algorithm>
#include <initializer_list>
#include <span>

#include "core/program_state.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "resources/menu.h"

namespace ardeko {

namespace {

// Undo and Save New are in the Zoom table alone, so recording leaves them as they are.
constexpr int kGreyedWhileRecording[] = {
    cmd::CloseCurrentWaveFile, cmd::OpenWaveFile,       cmd::DeleteWaveFile,
    cmd::Exit,                 cmd::OpenClipFile,       cmd::NameMarkedArea,
    cmd::SaveClipFile,         cmd::InsertClipArea,     cmd::ClearMarkedArea,
    cmd::DeleteMarkedArea,     cmd::DeleteClipArea,     cmd::DeleteClipFile,
    cmd::CloseClipFile,        cmd::IncreaseClipAreaVolume, cmd::DecreaseClipAreaVolume,
    cmd::UndoMarkBegin,        cmd::MixWaveFile,        cmd::MixClipArea,
    cmd::EchoWaveFile,         cmd::EchoClipArea,       cmd::ZoomMarkedLeft,
    cmd::ZoomMarkedRight,      cmd::IncreaseWaveFileVolume, cmd::DecreaseWaveFileVolume,
    cmd::MidiControlPanel,     cmd::DeleteMidiFile,
};

// What only makes sense beside the WaveFile windows.
constexpr int kGreyedByMidiPanel[] = {
    cmd::OpenWaveFile,        cmd::DeleteWaveFile,         cmd::CloseCurrentWaveFile,
    cmd::SavePreferences,     cmd::Exit,                   cmd::OpenClipFile,
    cmd::NameMarkedArea,      cmd::SaveClipFile,           cmd::InsertClipArea,
    cmd::ClearMarkedArea,     cmd::DeleteMarkedArea,       cmd::DeleteClipArea,
    cmd::DeleteClipFile,      cmd::CloseClipFile,          cmd::IncreaseClipAreaVolume,
    cmd::DecreaseClipAreaVolume, cmd::UndoMarkBegin,       cmd::MixWaveFile,
    cmd::MixClipArea,         cmd::EchoWaveFile,           cmd::EchoClipArea,
    cmd::ZoomMarkedLeft,      cmd::ZoomMarkedRight,        cmd::IncreaseWaveFileVolume,
    cmd::DecreaseWaveFileVolume, cmd::MidiControlPanel,
};

// While a zoom window is up.
constexpr int kGreyedByZoom[] = {
    cmd::OpenWaveFile,      cmd::CloseCurrentWaveFile, cmd::DeleteWaveFile,
    cmd::Exit,              cmd::UndoLastEdit,         cmd::SaveNewWaveFile,
    cmd::MixWaveFile,       cmd::EchoWaveFile,         cmd::IncreaseWaveFileVolume,
    cmd::DecreaseWaveFileVolume, cmd::OpenClipFile,    cmd::CloseClipFile,
    cmd::SaveClipFile,      cmd::DeleteClipFile,       cmd::NameMarkedArea,
    cmd::ClearMarkedArea,   cmd::DeleteClipArea,       cmd::InsertClipArea,
    cmd::DeleteMarkedArea,  cmd::MixClipArea,          cmd::EchoClipArea,
    cmd::IncreaseClipAreaVolume, cmd::DecreaseClipAreaVolume, cmd::UndoMarkBegin,
    cmd::MidiControlPanel,  cmd::DeleteMidiFile,       cmd::HelpContents,
    cmd::AboutArdeko,
};

// The tables have static storage, so the span stays valid after the return.
std::span<const int> itemsGreyedBy(MenuMode mode)
{
    switch (mode) {
    case MenuMode::Recording: return kGreyedWhileRecording;
    case MenuMode::MidiPanel: return kGreyedByMidiPanel;
    case MenuMode::Zoom: return kGreyedByZoom;
    }
    // A value outside the enumerators gives an empty span, and the callers' loops do nothing.
    return {};
}

bool isOneOf(int id, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool comesBack(int id)
{
    // These stay grey here even when an area is marked, as the marks are not looked at.
    if (isOneOf(id, {cmd::ZoomMarkedLeft, cmd::ZoomMarkedRight})) return false;
    // The count is read when the mode ends: at 0 both stay grey, at 1 both are enabled.
    if (isOneOf(id, {cmd::UndoLastEdit, cmd::SaveNewWaveFile})) return state().edits.count >= 1;
    return true;
}

}  // namespace

void greyMenuFor(MenuMode mode)
{
    const Hwnd main = state().windows.main;
    if (!main) return;
    for (int id : itemsGreyedBy(mode)) platform::enableMenuItem(main, id, false);
}

void giveMenuBackAfter(MenuMode mode)
{
    const Hwnd main = state().windows.main;
    if (!main) return;
    // Items are enabled outright, not put back to an earlier state, so one that depends on a
    // condition needs its own case in comesBack.
    for (int id : itemsGreyedBy(mode))
        if (comesBack(id)) platform::enableMenuItem(main, id, true);
}

// Leaving out the Compressed View means it is not touched either way. If it was disabled with the
// others, the enabling call must include it too, or it stays disabled. The Manipulation Controls
// are not in the list and stay usable during a play.
void setPlayWindowsEnabled(bool enable, bool withCompressedView)
{
    const WindowHandles& w = state().windows;
    for (Hwnd h : {w.main, w.expandedView, w.attributes, w.clipFileWindow})
        if (h) platform::enableWindow(h, enable);
    if (withCompressedView && w.compressedView) platform::enableWindow(w.compressedView, enable);
}

void showViewWindows(platform::Show how)
{
    const WindowHandles& w = state().windows;
    for (Hwnd h : {w.compressedView, w.expandedView, w.manipControls, w.attributes, w.clipFileWindow})
        if (h) platform::showWindow(h, how);
}

void EnterRecordMode()
{
    const WindowHandles& w = state().windows;
    showViewWindows(platform::Show::Hide);
    platform::showWindow(w.record, platform::Show::Show);
    platform::showWindow(w.recordWave, platform::Show::Show);
    greyMenuFor(MenuMode::Recording);
}

// Undoes EnterRecordMode in the opposite order, with the menu items given back last.
void LeaveRecordMode()
{
    const WindowHandles& w = state().windows;
    platform::showWindow(w.recordWave, platform::Show::Hide);
    platform::showWindow(w.record, platform::Show::Hide);
    showViewWindows(platform::Show::Show);
    // The whole window is marked for repainting and then painted at once, before the focus moves.
    platform::invalidateRect(w.clipFileWindow, std::nullopt, true);
    platform::updateWindow(w.clipFileWindow);
    platform::setFocus(w.main);
    // Clears the rate and stereo choices, so they do not carry over to the next time the window is
    // shown.
    for (Hwnd button : {w.rate11Button, w.rate44Button, w.stereoCheck})
        platform::setChecked(button, false);
    giveMenuBackAfter(MenuMode::Recording);
}

}  // namespace ardeko
