/*
 * Builds the program's tool windows from one table and registers the window classes they and the
 * main window need. Each row gives a window's class, look, frame and controls, and the address
 * where its handle is to be stored; createToolWindows walks the rows, and the rest of the program
 * then finds the windows through those stored handles. The main class has to be registered before
 * the main window is created, and the main window has to exist before the tool windows, which take
 * it as their parent.
 */
#include "shell/window_table.h"

#include <string>
#include <vector>

#include "audio/loop_play.h"
#include "audio/midi_panel.h"
#include "audio/record_window.h"
#include "audio/recorded_strip.h"
#include "clips/clipfile_window.h"
#include "core/program_state.h"
#include "core/wait_window.h"
#include "edit/volume_window.h"
#include "platform/windows/controls.h"
#include "shell/main_window.h"
#include "shell/transport_panel.h"
#include "views/attributes_window.h"
#include "views/compressed_view.h"
#include "views/expanded_view.h"
#include "views/zoom_windows.h"

namespace ardeko {

namespace {

using platform::ControlKind;
using platform::kArrowCursor;
using platform::kNoCursor;
// Where a created window's handle is kept: in the shared window handles, or with the
// state of the window's own folder.
struct Handle {
    // Turns a member pointer such as &W::manipControls into the address of that member in the one
    // shared state. Neither constructor is explicit, so a table row can simply write &W::clipList
    // or &R.record.
    Handle(Hwnd WindowHandles::*shared) : at(&(state().windows.*shared)) {}
    // For handles kept outside the shared state: the address is taken as it is, and the struct it
    // points into must outlive the table.
    Handle(Hwnd* own) : at(own) {}
    // Points at the place to fill and owns nothing. It is written when the window is created, not
    // when the row is built.
    Hwnd* at;
};

// One control inside a window. A row must name a place for its handle: Handle has no default
// constructor, so leaving it out does not compile.
struct ChildRow {
    ControlKind kind;
    const char* text;
    // Not unique: the scroll bars and the Record window's two check boxes all have 0, so such a
    // control can be told apart only by its handle.
    int id;
    Rect frame;  // x, y, x + w, y + h
    Handle handle;
};

// A child window of a class of its own, with controls of its own (the recorded strip).
struct ChildWindowRow {
    // Also the name the class is registered under, so it must differ from the class names of the
    // tool rows.
    const char* className;
    platform::WndProc procedure;
    platform::Rgb background;
    Rect frame;
    Handle handle;
    // Plain controls only: a child window cannot hold a further child window, so the nesting ends
    // here.
    std::vector<ChildRow> controls;
};

// One top row of the table: a window class and the single window made from it. The last two
// members are often empty braces, meaning no controls and no child windows.
struct ToolRow {
    const char* className;
    platform::WndProc procedure;
    platform::Rgb background;
    platform::CursorId cursor;
    const char* caption;  // nullptr: the ClipFile Window caption of the Program State
    Rect frame;
    Handle handle;
    std::vector<ChildRow> controls;
    std::vector<ChildWindowRow> childWindows;
};

// Lets the table state sizes while Rect holds edges. For example, at(3, 39, 634, 178) for the
// Expanded View gives {3, 39, 637, 217}, and the controls below it start at y 219, which leaves a
// gap of two. Changing a height therefore means moving the windows beneath it too.
constexpr Rect at(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

// Gives the rows in the order the windows are created. Frames of controls count from their own
// window, not from the main one: the Expanded View's scroll bar is at y 141 in a window that
// itself starts at y 39.
const std::vector<ToolRow>& toolTable()
{
    using W = WindowHandles;
    // These must be references, not copies: the rows take the addresses of their members, and a
    // handle written into a copy would be lost to the rest of the program.
    RecordWindows& R = recordWindows();
    MidiPanelWindows& M = midiPanelWindows();
    VolumeWindows& V = volumeWindows();
    ZoomWindows& Z = zoomWindows();
    TransportButtons& T = transportButtons();
    ExpandedViewWindows& E = expandedViewWindows();
    // Built once, on the first call, and kept until the program ends. The addresses in the rows
    // are those of that first call, so the state structs must stay where they are. Some windows
    // share a place on purpose of layout: Loop Play Statistics has exactly the frame of WaveFile
    // Attributes, and the three zoom windows together span y 39 to 477, over the views.
    static const std::vector<ToolRow> table = {
        {"WaveCompWindow", WAVECOMPPROCAPP, {255, 255, 191}, kArrowCursor,
         "Waveform Data - Compressed View", at(3, 303, 634, 68), &W::compressedView, {}, {}},
        {"WaveDualWindow", WAVEDUALPROCAPP, {255, 255, 191}, kNoCursor,
         "Waveform Data - Expanded View", at(3, 39, 634, 178), &W::expandedView,
         {{ControlKind::HScrollBar, "", 0, at(0, 141, 633, 17), &E.expandedScrollBar}}, {}},
        {"WaveManipWindow", WAVEMANIPPROCAPP, {127, 127, 255}, kArrowCursor,
         "WaveFile Manipulation Controls", at(3, 219, 634, 82), &W::manipControls,
         {{ControlKind::PushButton, "Record", ctl::Record, at(11, 2, 92, 26), &T.recordButton},
          {ControlKind::PushButton, "Play", ctl::Play, at(114, 2, 92, 26), &T.playButton},
          {ControlKind::PushButton, "Stop", ctl::Stop, at(217, 2, 92, 26), &T.stopButton},
          {ControlKind::PushButton, "Rew", ctl::Rew, at(320, 2, 92, 26), &T.rewButton},
          {ControlKind::PushButton, "FF", ctl::FF, at(423, 2, 92, 26), &T.ffButton},
          {ControlKind::PushButton, "Set Start", ctl::SetStart, at(526, 2, 92, 26),
           &T.setStartButton},
          {ControlKind::PushButton, "Rev Clip", ctl::RevClip, at(320, 32, 92, 26),
           &T.revClipButton},
          {ControlKind::PushButton, "Loop Play", ctl::LoopPlay, at(11, 32, 92, 26),
           &T.loopPlayButton},
          {ControlKind::PushButton, "Mrk B Clip", ctl::MarkBegin, at(114, 32, 92, 26),
           &T.markBeginButton},
          {ControlKind::PushButton, "Mrk E Clip", ctl::MarkEnd, at(217, 32, 92, 26),
           &T.markEndButton},
          {ControlKind::PushButton, "Play Marked", ctl::PlayMarked, at(423, 32, 92, 26),
           &T.playMarkedButton},
          {ControlKind::PushButton, "Trans Cursor", ctl::TransCursor, at(526, 32, 92, 26),
           &T.transCursorButton}},
         {}},
        {"WaveAttribWindow", WAVEATTRIBPROCAPP, {255, 255, 255}, kArrowCursor,
         "WaveFile Attributes", at(3, 373, 318, 104), &W::attributes, {}, {}},
        {"ClipAreas", CLIPAREASPROCAPP, {0, 191, 113}, kArrowCursor, nullptr,
         at(323, 373, 314, 104), &W::clipFileWindow,
         {{ControlKind::ListBox, "", ctl::ClipList, at(7, 10, 298, 77), &W::clipList}}, {}},
        {"Loop", LOOPPLAYPROCAPP, {255, 128, 128}, kArrowCursor, "Loop Play Statistics",
         at(3, 373, 318, 104), &loopPlayWindows().loopPlay, {}, {}},
        {"Record", RECORDPROCAPP, {192, 192, 192}, kArrowCursor, "Record WaveFile",
         at(70, 96, 500, 350), &R.record,
         {{ControlKind::AutoRadioButton, "11 kHz - Radio Quality", ctl::Rate11,
           at(35, 42, 200, 20), &R.rate11Button},
          {ControlKind::AutoRadioButton, "22 kHz - Midrange Quality", ctl::Rate22,
           at(35, 72, 200, 20), &R.rate22Button},
          {ControlKind::AutoRadioButton, "44.1 kHz - CD Quality", ctl::Rate44,
           at(35, 102, 200, 20), &R.rate44Button},
          {ControlKind::AutoCheckBox, "Stereo", 0, at(70, 137, 100, 20), &R.stereoCheck},
          {ControlKind::AutoCheckBox, "16 bit", 0, at(180, 137, 70, 20), &R.bits16Check},
          {ControlKind::PushButton, "Record", ctl::RecRecord, at(365, 37, 100, 30),
           &R.recRecordButton},
          {ControlKind::PushButton, "Play", ctl::RecPlay, at(365, 77, 100, 30),
           &R.recPlayButton},
          {ControlKind::PushButton, "Stop", ctl::RecStop, at(365, 117, 100, 30),
           &R.recStopButton},
          {ControlKind::PushButton, "Close / Save", ctl::RecCloseSave, at(365, 157, 100, 30),
           &R.recCloseSaveButton},
          {ControlKind::PushButton, "Close / Delete", ctl::RecCloseDelete,
           at(365, 197, 100, 30), &R.recCloseDeleteButton}},
         {{"RecordWave", RECORDWAVEPROCAPP, {255, 255, 191}, at(25, 237, 252, 79),
           &R.recordWave,
           {{ControlKind::HScrollBar, "", 0, at(0, 60, 252, 19), &R.recordWaveScrollBar}}}}},
        {"Midi", MIDIPROCAPP, {255, 128, 128}, kArrowCursor, "MIDI Control Panel",
         at(118, 130, 402, 280), &M.midiPanel,
         {{ControlKind::PushButton, "Open", ctl::MidiOpen, at(10, 150, 127, 35),
           &M.midiOpenButton},
          {ControlKind::PushButton, "Play", ctl::MidiPlay, at(137, 150, 127, 35),
           &M.midiPlayButton},
          {ControlKind::PushButton, "Delete", ctl::MidiDelete, at(264, 150, 127, 35),
           &M.midiDeleteButton},
          {ControlKind::PushButton, "Stop", ctl::MidiStop, at(74, 200, 127, 35),
           &M.midiStopButton},
          {ControlKind::PushButton, "Close", ctl::MidiClose, at(201, 200, 127, 35),
           &M.midiCloseButton}},
         {}},
        {"VolumeSlider", VOLUMEPROCAPP, {250, 71, 0}, kArrowCursor, "Adjust Volume",
         at(165, 115, 313, 130), &V.volumeSlider,
         {{ControlKind::HScrollBar, "", 0, at(15, 50, 280, 20), &V.volumeScrollBar},
          {ControlKind::PushButton, "OK", ctl::VolumeOk, at(61, 77, 80, 25), &V.volumeOkButton},
          {ControlKind::PushButton, "Cancel", ctl::VolumeCancel, at(171, 77, 80, 25),
           &V.volumeCancelButton}},
         {}},
        {"WaitWindow", WAITPROCAPP, {192, 192, 192}, kArrowCursor, "File Operation in Progress",
         at(150, 63, 345, 120), &waitWindows().waitWindow, {}, {}},
        {"ZoomLeftWindow", ZOOMMARKEDLEFTPROCAPP, {255, 255, 191}, kNoCursor, "Zoom Marked Left",
         at(3, 39, 318, 352), &Z.zoomLeft, {}, {}},
        {"ZoomRightWindow", ZOOMMARKEDRIGHTPROCAPP, {255, 255, 191}, kNoCursor,
         "Zoom Marked Right", at(323, 39, 314, 352), &Z.zoomRight, {}, {}},
        {"ZoomControlsWindow", ZOOMCONTROLSPROCAPP, {127, 127, 255}, kArrowCursor,
         "Zoom Controls", at(3, 393, 634, 84), &Z.zoomControls,
         {{ControlKind::PushButton, "Play Marked", ctl::ZoomPlayMarked, at(27, 15, 125, 35),
           &Z.zoomPlayMarkedButton},
          {ControlKind::PushButton, "Stop", ctl::ZoomStop, at(179, 15, 125, 35),
           &Z.zoomStopButton},
          {ControlKind::PushButton, "OK", ctl::ZoomOk, at(330, 15, 125, 35), &Z.zoomOkButton},
          {ControlKind::PushButton, "Cancel", ctl::ZoomCancel, at(482, 15, 125, 35),
           &Z.zoomCancelButton}},
         {}},
    };
    return table;
}

// Creates the controls in row order and stores each result without testing it, so one that fails
// does not hold up the rest. The parent must be a window that was really created; both callers
// test that first.
void createControls(Hwnd parent, const std::vector<ChildRow>& rows)
{
    for (const ChildRow& row : rows) {
        *row.handle.at =
            platform::createControl(parent, {row.kind, row.text, row.id, row.frame, true});
    }
}

// Does for a window inside a tool window what createToolWindows does for a tool window: class,
// window, handle, controls. The row has no cursor or caption of its own, so the arrow and an empty
// text are used.
void createChildWindow(Hwnd parent, const ChildWindowRow& row)
{
    // Without its class the window cannot be made; the stored handle then keeps the value it had.
    if (!platform::registerClass({row.className, row.procedure, row.background, kArrowCursor}))
        return;
    const Hwnd child = platform::createWindow({row.className, "", platform::WindowKind::Child,
                                               row.frame, parent, false, 0});
    *row.handle.at = child;
    // The strip's scroll bar is placed by the strip's own size: at(0, 60, 252, 19) ends at y 79,
    // the full height of the strip, so the two frames have to change together.
    if (child) createControls(child, row.controls);
}

}  // namespace

// Must succeed before startArdeko creates its main window, which asks for the class by the same
// name, "ardeko". On false the start-up ends there, with no window made.
bool registerMainClass()
{
    return platform::registerClass({"ardeko", WNDPROCAPP, kMainBackground, kArrowCursor});
}

// Goes through the whole table whatever fails on the way and reports nothing back; a window that
// could not be made shows only in its handle, which users of the handles have to test. Calling it
// again would write new handles over the old ones.
void createToolWindows(Hwnd mainWindow)
{
    // Set before the loop, because the ClipAreas row has no caption of its own and reads this one
    // below.
    state().clipFile.caption = "ClipFile Window";
    for (const ToolRow& row : toolTable()) {
        // A failed registration skips this window with its controls and child windows, and the
        // next row is still tried.
        if (!platform::registerClass({row.className, row.procedure, row.background, row.cursor}))
            continue;
        const std::string caption = row.caption ? row.caption : state().clipFile.caption;
        // The handle is stored only after this call returns, so a window procedure that runs
        // during the creation does not find it in the state yet.
        const Hwnd window = platform::createWindow(
            {row.className, caption, platform::WindowKind::Tool, row.frame, mainWindow, false, 0});
        *row.handle.at = window;
        // By now the empty handle of a failed creation has been stored; controls would have no
        // parent, so the row ends here.
        if (!window) continue;
        createControls(window, row.controls);
        for (const ChildWindowRow& child : row.childWindows) createChildWindow(window, child);
    }
}

}  // namespace ardeko
