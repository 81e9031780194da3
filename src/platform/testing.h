// Only tests and benchmarks include this header (and the platform files that define what
// it declares): the user's input as the windows would get it, what windows, controls and
// devices hold, and the seams that make memory, disks, drives and devices fail. The
// program itself never calls these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/menu.h"
#include "platform/midi_file.h"
#include "platform/prompter.h"
#include "platform/system.h"
#include "platform/types.h"
#include "platform/window.h"

namespace ardeko::platform {

// --- Windows and the message loop -----------------------------------------------------------

CursorId currentCursor();
bool isClassRegistered(const std::string& name);
// Forgets every class (tests start afresh).
void unregisterAllClasses();
std::string windowClassName(Hwnd window);
// Position and size as created: screen coordinates for tool windows.
Rect windowFrame(Hwnd window);
Hwnd parentWindow(Hwnd window);
bool isTimerRunning(Hwnd window, int id);

// Queues work on the event loop, after what is queued already; it runs in whatever loop
// dispatches next, a modal dialog's included (tests use it to work a dialog).
void runWhenIdle(std::function<void()> work);
// Dispatch what is queued, or keep dispatching until done() or the timeout.
void processPendingMessages();
bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs);

// The main window's title bar and window manager asking to close, minimise, maximise or
// restore it, as a user would; the procedure hears of it when the message loop next runs.
// A dialog's title-bar close is asked for the same way (its procedure hears of that at
// once).
void requestFromWindowManager(Hwnd mainWindow, SysCommand command);

// The user's mouse and keys as the windows get them from Qt. The point is in the window's
// client coordinates and may lie outside its client area; a key goes to the window with
// the keyboard focus.
enum class MouseAction { Press, Move, Release };
void mouseInput(Hwnd window, MouseAction action, Point point);
void keyInput(Key key);

// What the window's retained surface holds, in client coordinates, and the window as it
// would appear on screen (frame and caption included).
Rgb surfacePixel(Hwnd window, int x, int y);
// The surface as it is held: its size and pixels in device pixels, which on a screen at
// twice the density are two per client pixel each way.
Rect surfaceDeviceRect(Hwnd window);
Rgb surfaceDevicePixel(Hwnd window, int x, int y);
// Where the window's client area stands on the screen (a dialog's too).
Point clientScreenOrigin(Hwnd window);
// Copies the whole screen image of the main window into a PNG file.
bool saveScreenshot(Hwnd mainWindow, const std::string& pngPath);

// --- Controls, menus and dialogs ------------------------------------------------------------

// What a user's click or scroll does, delivered the way the user's would be.
void clickControl(Hwnd control);
void doubleClickListItem(Hwnd listBox, int index);
void chooseDropDownItem(Hwnd dropDownList, int index);
// ThumbTrack and ThumbPosition: the thumb dragged to thumbPosition and let go.
void scrollControl(Hwnd scrollBar, ScrollCode code, int thumbPosition = 0);

int scrollPos(Hwnd scrollBar);
void listSetCurSel(Hwnd listBox, int index);
void dropDownReset(Hwnd dropDownList);
void setEditLimit(Hwnd editField, int maxChars);

// The menu as built, and choosing an item as the user would.
std::vector<MenuPopup> menuOf(Hwnd mainWindow);
void chooseMenuItem(Hwnd mainWindow, int id);

// The innermost dialog running now, 0 when none is.
Hwnd activeDialog();

// Replaces the prompter installed at start (tests install one that records every request
// and answers from a script).
void setPrompter(std::unique_ptr<Prompter> prompter);

// Files dragged from the desktop and dropped at a point in the window's client
// coordinates, as the window system delivers them. False when nothing took them.
bool dropFiles(Hwnd window, Point point, const std::vector<std::string>& paths);

// --- The help window ------------------------------------------------------------------------

struct HelpTopic {
    std::string name;   // "contents.html"
    std::string title;  // the page's <title>
    std::string text;   // the page as the reader sees it, as plain text
};

// The topics of the help file at path, in file order; nullopt when it cannot be read or
// is not a help bundle (no header, a malformed topic line, no topic).
std::optional<std::vector<HelpTopic>> readHelpFile(const std::string& path);

// The help window as a user sees it, and working it as a user would.
struct HelpLink {
    std::string text;
    std::string href;  // as written in the page
};
struct HelpWindowView {
    std::string title;        // the window's title
    std::string page;         // topic name shown, or "search" for the search results
    std::string pageTitle;    // the shown page's title
    std::vector<HelpLink> links;  // on the page shown, in page order
    bool backEnabled = false;
    bool enabled = false;
    bool modal = false;
};
// nullopt when the help window is not open (never opened, or closed).
std::optional<HelpWindowView> helpWindowView();
// Clicks the first link with that href on the page shown; false when there is none.
bool clickHelpLink(const std::string& href);
void pressHelpBack();
// Types the words into the search field and presses Return.
void searchHelp(const std::string& words);

// --- Memory, drives and the disk ------------------------------------------------------------

void overrideFreeMemory(std::optional<std::uint64_t> bytes);
void overrideFreeAddressSpace(std::optional<std::uint64_t> bytes);
void overrideDriveType(std::optional<DriveType> type);

// The disk fails as given for every file written until the seam is cleared.
struct DiskFault {
    enum class Kind {
        FailAfterBytes,  // a write that would pass `afterBytes` bytes of one file fails (EIO)
        NoSpace,         // the same, with the disk full (ENOSPC)
        FailFsync,       // flushing a file to disk fails
        FailRename,      // moving a finished file into place fails
        ReadOnlyDirectory,  // the target's directory refuses new files and deletes (EACCES)
        // The process stops itself (SIGSTOP) once `afterBytes` bytes of a file are written,
        // so that a test can kill it there: of any file, or only of one overwritten in place.
        StopAfterBytes,
        StopOverwriteAfterBytes,
    };
    Kind kind = Kind::FailAfterBytes;
    std::uint64_t afterBytes = 0;
};
void overrideDiskFault(std::optional<DiskFault> fault);
// False writes as on a file system that cannot make unnamed files.
void overrideUnnamedFiles(bool available);

// --- Sound ----------------------------------------------------------------------------------

// True answers every valid PCM format without asking the sound output, false refuses
// every format; nullopt asks the sound output again.
void overrideOutputAvailable(std::optional<bool> available);
// While set, queryInputFormat answers from `accepts` instead of asking SDL; an empty
// function ends it.
void overrideInputFormats(std::function<bool(const PcmFormat&)> accepts);

// Frames the current or last play has handed to the output, as an element position, or
// the frames the element holds with what the current recording captured so far.
std::optional<std::uint64_t> playPosition(AudioId device);
// How many times the feeders of all plays so far have woken to refill their read-ahead.
std::uint64_t outputFeederWakeups();

// While set, every running recording finds its sound input gone.
void simulateInputLoss(bool lost);
// The most bytes an element may reach by recording (nullopt: the largest data chunk a
// WAVE file can hold); rounded down to whole frames.
void overrideRecordingSizeLimit(std::optional<std::uint64_t> bytes);
// A recording's memory runs out once it holds this many blocks of 64 KB (nullopt: only
// the system decides).
void failRecordingMemoryAfter(std::optional<std::size_t> blocks);

// While set, the sequencer loads its SoundFont from path instead of the system's General
// MIDI SoundFont; an empty path ends it.
void overrideSoundFontPath(const std::string& path);

// --- MIDI files -----------------------------------------------------------------------------

inline bool isPlayableMidiFile(const std::uint8_t* data, std::size_t size)
{
    return playableMidiData(data, size).has_value();
}

}  // namespace ardeko::platform
