/*
 * Runs the panel that opens, plays, stops and deletes a MIDI file. Button commands pass through
 * command(), which checks the shared MidiState before it calls an action; StartMidi opens the
 * device and starts the play, and the MciNotify message brings playEnded, which closes the device
 * and enables the main window again. The playing flag decides both which buttons act and what
 * status is painted, so it has to be changed before a redraw.
 */
#include "audio/midi_panel.h"

#include <optional>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "core/control_ids.h"
#include "core/file_dialogs.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/tool_window.h"
#include "audio/wave_device.h"
#include "commands/window_modes.h"
#include "platform/windows/canvas.h"
#include "platform/windows/prompter.h"
#include "platform/sound/sequencer.h"
#include "resources/bitmaps.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::AudioError;
using platform::Canvas;
using platform::Icon;
using platform::MessageKind;
using platform::Rgb;

// These rectangles enclose the starting points of the two changing texts, (90, 25) and (212, 82),
// so redrawLine can refresh one without the rest of the panel.
constexpr Rect kFileNameRect{85, 20, 400, 40};
constexpr Rect kStatusRect{205, 80, 275, 110};
constexpr platform::Point kFileBoxAt{80, 21};
constexpr platform::Point kStatusBoxAt{130, 75};
constexpr platform::Point kFileLineAt{90, 25};
constexpr platform::Point kStatusLabelAt{144, 82};
constexpr platform::Point kStatusAt{212, 82};
constexpr Rgb kPlayingGreen{0, 100, 0};
constexpr Rgb kStoppedRed{255, 0, 0};
constexpr const char* kPlaying = "Playing";
constexpr const char* kStopped = "Stopped";

constexpr const char* kMapperCaption = "MIDI Mapper Configuration Problem";

// Loaded when the panel is created, dropped when it is destroyed.
std::optional<LazyBitmap> fileBox;
std::optional<LazyBitmap> statusBox;

Hwnd panel() { return midiPanelWindows().midiPanel; }

// The panel's dialogs and boxes hold the main window and the panel still.
void enableMainAndPanel(bool enable)
{
    for (Hwnd window : {state().windows.main, panel()})
        if (window) platform::enableWindow(window, enable);
}

// Both windows are enabled afterwards, whatever their state was before. A caller that wants the
// main window disabled must therefore do so after the last box, as play() does.
platform::Answer panelBox(const std::string& caption, const std::string& text, Icon icon,
                          bool beep, platform::Buttons buttons = platform::Buttons::Ok)
{
    enableMainAndPanel(false);
    const platform::Answer answer =
        reportMessageInsideGuard(caption, text, icon, beep ? Beep::Yes : Beep::No, buttons);
    enableMainAndPanel(true);
    return answer;
}

// One line of the panel painted again over its bitmap.
void redrawLine(const Rect& rect)
{
    if (!panel()) return;
    platform::invalidateRect(panel(), rect, false);
    platform::updateWindow(panel());
}
void redrawFileLine() { redrawLine(kFileNameRect); }
void redrawStatusLine() { redrawLine(kStatusRect); }

// Both fields are needed: Play tests noFile, while Delete compares the shown name. The path and
// the title keep their old values.
void forgetFile()
{
    MidiState& midi = midiState();
    midi.fileName = kNoMidiFileSelected;
    midi.noFile = true;
}

long paint(Canvas& canvas)
{
    MidiState& midi = midiState();
    if (fileBox) canvas.drawBitmap(fileBox->get(), kFileBoxAt.x, kFileBoxAt.y);
    if (statusBox) canvas.drawBitmap(statusBox->get(), kStatusBoxAt.x, kStatusBoxAt.y);
    // The text is transparent and the line redraws do not erase, so the bitmaps drawn first are
    // what covers the old text.
    canvas.setOpaqueText(false);
    canvas.setTextColor(platform::kBlack);
    canvas.setFont(platform::Font::System);
    canvas.text(kFileLineAt.x, kFileLineAt.y, "Current Midi File:    " + midi.fileName);
    canvas.text(kStatusLabelAt.x, kStatusLabelAt.y, "STATUS:");
    // The status text is derived from the playing flag on every paint, which overrides whatever
    // was stored in it.
    midi.status = midi.playing ? kPlaying : kStopped;
    canvas.setTextColor(midi.playing ? kPlayingGreen : kStoppedRed);
    canvas.text(kStatusAt.x, kStatusAt.y, midi.status);
    canvas.setTextColor(platform::kBlack);
    return 0;
}

// Cancelling the dialog also drops the file chosen earlier, whereas a path that driveCheck turns
// down leaves that file selected. Every way out enables the main window and the panel again.
void openFile()
{
    MidiState& midi = midiState();
    FileChoice choice;
    if (!openMidiFileDialog(panel(), choice)) {
        forgetFile();
        enableMainAndPanel(true);
        redrawFileLine();
        return;
    }
    if (!driveCheck(choice.path)) {
        enableMainAndPanel(true);
        return;
    }
    midi.filePath = choice.path;
    midi.fileTitle = choice.title;
    midi.fileName = choice.title;
    midi.noFile = false;
    enableMainAndPanel(true);
    redrawFileLine();
}

// The synthesizer plays with the General MIDI instruments only when its SoundFont is
// loaded; anything else would play silence.
bool portIsMapper(platform::AudioId device)
{
    // A device whose port cannot be told gives false without a box; only a port other than the
    // mapper is explained to the user.
    const std::optional<platform::SequencerPort> port = platform::sequencerPort(device);
    if (!port) return false;
    if (*port == platform::SequencerPort::Mapper) return true;
    panelBox(kMapperCaption,
             "The Windows MIDI MAPPER is not currently installed on this system or is configured "
             "incorrectly to play MIDI Files.  Please reconfigure and try again.",
             Icon::Warning, false);
    return false;
}

void play()
{
    MidiState& midi = midiState();
    // StartMidi has set the playing flag by the time it returns 1, so the redraw below paints
    // "Playing". Any failure drops the file, including one caused by the device setup. The main
    // window then stays disabled until playEnded.
    if (StartMidi(panel()) == 1) {
        if (const Hwnd main = state().windows.main) platform::enableWindow(main, false);
        midi.status = kPlaying;
        redrawStatusLine();
    } else {
        forgetFile();
        redrawFileLine();
    }
}

// The device stays open and the main window disabled here; playEnded deals with both when the
// notification arrives. An error from the stop is reported, but the panel still changes to
// stopped.
void stop()
{
    MidiState& midi = midiState();
    if (const AudioError error = platform::stopSequencer(midi.deviceId); error != AudioError::None)
        ReportAudioError(error);
    // Cleared before the redraw, because paint() picks the text and colour from this flag.
    midi.playing = false;
    midi.status = kStopped;
    redrawStatusLine();
}

void deleteFile()
{
    MidiState& midi = midiState();
    const platform::Answer answer =
        panelBox("Delete " + midi.fileTitle,
                 "Warning:  All MIDI File Data Will Be Lost!!  Proceed Anyway?", Icon::Error, true,
                 platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes) return;
    // A file that could not be deleted is still there, and still the panel's.
    if (!platform::deleteFileOrReport(midi.filePath)) return;
    forgetFile();
    redrawFileLine();
}

void closePanel()
{
    closeDocument();
    MidiState& midi = midiState();
    midi.fileName = kNoMidiFileSelected;
    midi.filePath = kNoMidiFileSelected;
    midi.status = kStopped;

    const WindowHandles& w = state().windows;
    // The panel is hidden, not destroyed, so its bitmaps stay loaded for the next time it is
    // shown.
    if (panel()) platform::showWindow(panel(), platform::Show::Hide);
    showViewWindows(platform::Show::Show);
    if (w.clipFileWindow) platform::updateWindow(w.clipFileWindow);
    if (w.main) {
        platform::setFocus(w.main);
        giveMenuBackAfter(MenuMode::MidiPanel);
    }
}

// While a file plays, Stop is the one command that acts; the others are ignored without a message.
long command(int id)
{
    const MidiState& midi = midiState();
    switch (id) {
    case ctl::MidiOpen:
        if (!midi.playing) openFile();
        return 0;
    case ctl::MidiPlay:
        if (!midi.noFile && !midi.playing) play();
        return 0;
    case ctl::MidiStop:
        if (midi.playing) stop();
        return 0;
    case ctl::MidiDelete:
        if (!midi.playing && strcasecmp(midi.fileName.c_str(), kNoMidiFileSelected) != 0) deleteFile();
        return 0;
    case ctl::MidiClose:
        if (!midi.playing) closePanel();
        return 0;
    default:
        return 0;
    }
}

// The play has ended, at the end of the file or after Stop: whatever its code says.
void playEnded()
{
    MidiState& midi = midiState();
    // The device is closed before the main window is enabled, so the user gets that window back
    // with the sequencer already released.
    CloseMidiDevice();
    midi.playing = false;
    if (const Hwnd main = state().windows.main) platform::enableWindow(main, true);
    midi.status = kStopped;
    redrawStatusLine();
}

}  // namespace

MidiState& midiState() { return ownedState<MidiState>(); }
MidiPanelWindows& midiPanelWindows() { return ownedState<MidiPanelWindows>(); }

long MIDIPROCAPP(Hwnd window, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::Create:
        fileBox.emplace(BitmapName::Box8);
        statusBox.emplace(BitmapName::Box9);
        platform::flashWindow(window);
        return 0;
    case MessageKind::Destroy:
        // Does nothing when playEnded has already closed the device, since the id is then 0.
        CloseMidiDevice();  // a file still playing as the program ends
        fileBox.reset();
        statusBox.reset();
        return 0;
    case MessageKind::Paint:
        return message.canvas ? paint(*message.canvas) : 0;
    case MessageKind::Command:
        return command(message.id);
    case MessageKind::MciNotify:
        playEnded();
        return 0;
    default:
        return toolWindowDefaultNoScreenSaver(window, message);
    }
}

// Opens the file, checks the port, sets the time format and starts the play; the first step that
// fails skips those after it. Returns 1 with the playing flag set, or 0 with no device left open
// by this call.
int StartMidi(Hwnd window)
{
    MidiState& midi = midiState();
    const BusyCursorScope busy;
    const platform::AudioOpenResult opened = platform::openSequencer(midi.filePath);
    if (!opened.ok()) {
        panelBox("MIDI File Not Recognized",
                 "The Current MIDI File is not a standard MIDI File or has been corrupted.  Please "
                 "choose another.",
                 Icon::Warning, true);
        // No device was opened, so this path returns without reaching the CloseMidiDevice at the
        // end.
        forgetFile();
        midi.playing = false;
        redrawFileLine();
        return 0;
    }
    // Stored before the checks, because CloseMidiDevice finds the device to close through this
    // field.
    midi.deviceId = opened.id;

    bool started = portIsMapper(midi.deviceId);
    if (started) {
        const AudioError error = platform::setSequencerTimeFormatMilliseconds(midi.deviceId);
        if (error != AudioError::None) ReportAudioError(error);
        started = error == AudioError::None;
    }
    if (started) {
        // The window passed here is the panel, whose procedure handles the MciNotify that ends the
        // play.
        started = platform::playSequencer(midi.deviceId, window) == AudioError::None;
        if (!started)
            panelBox(kMapperCaption,
                     "The current MIDI Mapper Settings in the Windows Control Panel do not match "
                     "those of the current MIDI driver or the MIDI Mapper is not currently "
                     "installed.  Please reconfigure the MIDI Mapper and try again.",
                     Icon::Information, false);
    }
    if (started) {
        midi.playing = true;
        return 1;
    }
    CloseMidiDevice();
    return 0;
}

void forgetMidiFileIfGone()
{
    const MidiState& midi = midiState();
    // With no file chosen the path is not looked at. F_OK asks only whether the file exists, so
    // one that exists but cannot be read stays selected.
    if (midi.noFile || ::access(midi.filePath.c_str(), F_OK) == 0) return;
    forgetFile();
    redrawFileLine();
}

void CloseMidiDevice()
{
    MidiState& midi = midiState();
    // An id of 0 means that no device is open, which lets the end of a play, a failed start and
    // the panel's destruction all call this freely.
    if (midi.deviceId == 0) return;
    if (const AudioError error = platform::closeSequencer(midi.deviceId); error != AudioError::None)
        ReportAudioError(error);
    // Cleared even after a reported error, so the same device is not closed a second time.
    midi.deviceId = 0;
}

}  // namespace ardeko
