#include "audio/record_window.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/change_notice.h"
#include "core/control_ids.h"
#include "core/file_dialogs.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/tool_window.h"
#include "core/wait_window.h"
#include "audio/wave_device.h"
#include "commands/window_modes.h"
#include "platform/sound/audio.h"
#include "platform/windows/canvas.h"
#include "platform/windows/controls.h"
#include "platform/files/file_names.h"
#include "platform/files/riff.h"
#include "resources/bitmaps.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_document.h"
#include "storage/wave_file.h"

namespace ardeko {

namespace {

using platform::AudioError;
using platform::Canvas;
using platform::MessageKind;
using platform::PcmFormat;
using platform::Rgb;

constexpr Rgb kIdleGrey{128, 128, 128};
constexpr Rgb kRecordingRed{255, 0, 0};
constexpr Rgb kPlayingGreen{0, 255, 0};
// Each rectangle starts two pixels inside its bitmap, which paint puts at 96,185 and 176,185.
// Bitmap and rectangle have to move together.
constexpr Rect kLeftIndicator{98, 187, 129, 203};
constexpr Rect kRightIndicator{178, 187, 209, 203};
// These two points also serve as keys: drawReadoutTexts compares a text's position with them to
// know which value was shown. Blanks are drawn at other points and so are not taken for a value.
constexpr platform::Point kSamplesReadout{408, 254};
constexpr platform::Point kElapsedReadout{415, 289};
constexpr int kPlaybackTimerId = 1;  // "timer in use" while the recording plays; no timer runs

// Below a tenth of a second the views have nothing to show.
constexpr const char* kTooSmallText =
    "This recording is too short for Ardeko to play or edit.  Please record it again.";

// The window's pictures while it exists, each drawn at its first paint, and the read-outs
// last drawn.
struct RecordWindowPictures {
    std::optional<LazyBitmap> options, strip, readout, indicator;
    std::optional<LazyBitmap> radio, midrange, cd;
};
RecordWindowPictures& pictures()
{
    // The holder lives until the program ends, but Destroy empties it and Create fills it again.
    static RecordWindowPictures p;
    return p;
}
struct ShownReadouts {
    std::string samples = "0";
    std::string elapsed = "0 : 0 : 0.0";
};
ShownReadouts& shown()
{
    static ShownReadouts s;
    return s;
}

// --- The look -------------------------------------------------------------------------

void setIndicators(Hwnd w, Rgb colour)
{
    // The colour is stored even without a window, because paint takes it from here.
    recorder().indicator = colour;
    if (!w) return;
    platform::invalidateRect(w, kLeftIndicator, false);
    platform::invalidateRect(w, kRightIndicator, false);
    platform::updateWindow(w);
}

void enableRateButtons(bool enable)
{
    const RecordWindows& h = recordWindows();
    for (Hwnd b : {h.rate11Button, h.rate22Button, h.rate44Button})
        if (b) platform::enableWindow(b, enable);
}

void enableMain(bool enable)
{
    if (const Hwnd main = state().windows.main) platform::enableWindow(main, enable);
}

// While the device records or plays, the main window and the rate buttons wait.
void holdForDevice(bool held)
{
    enableMain(!held);
    enableRateButtons(!held);
}

void sendStripToTop()
{
    const RecordWindows& h = recordWindows();
    if (h.recordWave)
        platform::sendMessage(h.recordWave, platform::Message::scroll(platform::ScrollCode::Top,
                                                                      h.recordWaveScrollBar));
}

// Gray indicators, not busy, the rate and command buttons enabled.
void showIdleLook(Hwnd w)
{
    Recorder& r = recorder();
    if (!(r.indicator == kIdleGrey)) setIndicators(w, kIdleGrey);
    r.busy = false;
    enableRateButtons(true);
    const RecordWindows& h = recordWindows();
    for (Hwnd b : {h.recRecordButton, h.recPlayButton, h.recCloseSaveButton, h.recCloseDeleteButton})
        if (b) platform::enableWindow(b, true);
}

void setStripRange(int maximum)
{
    recorder().stripScrollMax = static_cast<std::int16_t>(maximum);
    if (const Hwnd bar = recordWindows().recordWaveScrollBar)
        platform::setScrollRange(bar, 0, maximum);
    sendStripToTop();
}

// --- Read-outs ------------------------------------------------------------------------

struct ReadoutText {
    platform::Point at;
    std::string text;
};

// Nothing is padded: 0 hours, 2 minutes, 5 seconds and 3 tenths give "0 : 2 : 5.3". The text
// therefore gets shorter when the seconds go from 59 to 0, and updateReadouts has to blank the
// leftover.
std::string elapsedText(unsigned hours, unsigned minutes, unsigned seconds, unsigned tenths)
{
    char text[64];
    std::snprintf(text, sizeof text, "%u %s %u %s %u%s%u", hours, ":", minutes, ":", seconds, ".",
                  tenths);
    return text;
}

// Updates the time fields and returns what DrawReadouts draws now, blanks first.
std::vector<ReadoutText> updateReadouts()
{
    ProgramState& s = state();
    const CurrentWave& w = document().wave();
    RecordCounters& c = recordCounters();
    const std::uint64_t rate = w.samplingRate ? w.samplingRate : 1;
    // 64 bits: frames x 100 wraps 32 bits after half an hour at 22050 per second.
    const std::uint64_t tenths = std::uint64_t{static_cast<std::uint32_t>(w.sampleFrameCount)} * 100u / rate / 10u;
    const auto lengthTenths = static_cast<std::uint16_t>(tenths % 10u);
    const auto seconds = static_cast<std::uint16_t>(tenths / 10u);
    c.minutes = static_cast<std::uint16_t>(seconds / 60u);
    c.hours = static_cast<std::uint16_t>(c.minutes / 60u);
    c.seconds = static_cast<std::uint16_t>(seconds % 60u);
    document().setRecordedLength(c.minutes * 60u + c.seconds, lengthTenths);

    Recorder& r = recorder();
    std::vector<ReadoutText> texts;
    if (!r.windowOpen || s.activity.timerInUse != kRecordTimerId) return texts;
    if (r.readoutReset) {
        texts.push_back({kElapsedReadout, elapsedText(0, 0, 0, 0)});
        texts.push_back({kSamplesReadout, "0"});
        r.readoutReset = false;
        return texts;
    }
    if (c.seconds < 10) texts.push_back({{460, 289}, "      "});
    texts.push_back({kElapsedReadout, elapsedText(c.hours, c.minutes, c.seconds, w.lengthTenths)});
    // Every sample the capture holds, not whole tenths of a second of them.
    const std::uint64_t frames = static_cast<std::uint32_t>(w.sampleFrameCount);
    c.samples = static_cast<std::uint32_t>(frames * r.format.channels);
    if (c.samples == 0) texts.push_back({{415, 254}, std::string(19, ' ')});
    texts.push_back({kSamplesReadout, std::to_string(c.samples)});
    return texts;
}

// The read-outs show what the capture holds, however fast it runs.
void countCapturedFrames()
{
    ProgramState& s = state();
    if (const auto frames = platform::playPosition(s.activity.mciDevice))
        document().setRecordedFrames(static_cast<std::int32_t>(*frames));
}

void drawReadoutTexts(Canvas& canvas, const std::vector<ReadoutText>& texts)
{
    canvas.setFont(platform::Font::VariablePitch);
    // The opaque white ground lets new digits cover the old ones when the text goes straight to
    // the window without a repaint. The blanks depend on it too, as transparent spaces would wipe
    // nothing.
    canvas.setOpaqueText(true);
    canvas.setTextBackground(platform::kWhite);
    canvas.setTextColor(platform::kBlack);
    for (const ReadoutText& t : texts) {
        canvas.text(t.at.x, t.at.y, t.text);
        if (t.at == kSamplesReadout) shown().samples = t.text;
        if (t.at == kElapsedReadout) shown().elapsed = t.text;
    }
}

// --- Paint ----------------------------------------------------------------------------

void paint(Canvas& canvas)
{
    const RecordWindowPictures& p = pictures();
    if (p.options) canvas.drawBitmap(p.options->get(), 28, 28);
    if (p.strip) canvas.drawBitmap(p.strip->get(), 23, 235);
    if (p.readout) {
        canvas.drawBitmap(p.readout->get(), 295, 248);
        canvas.drawBitmap(p.readout->get(), 295, 283);
    }
    if (p.indicator) {
        canvas.drawBitmap(p.indicator->get(), 96, 185);
        canvas.drawBitmap(p.indicator->get(), 176, 185);
    }

    canvas.setOpaqueText(false);
    canvas.setTextColor(platform::kBlack);
    canvas.setFont(platform::Font::System);
    canvas.text(28, 10, "Recording Options");
    canvas.text(73, 164, "Record / Play Indicators");
    canvas.text(83, 185, "L");
    canvas.text(162, 185, "R");
    canvas.text(83, 215, "Recorded Waveform");
    canvas.setFont(platform::Font::VariablePitch);
    canvas.text(302, 254, "Samples:");
    canvas.text(302, 289, "Time Elapsed:");

    canvas.setDefaultPen();
    canvas.setBrush(recorder().indicator);
    canvas.rectangle(kLeftIndicator);
    canvas.rectangle(kRightIndicator);
    canvas.setDefaultBrush();

    if (p.radio) canvas.drawBitmap(p.radio->get(), 245, 37);
    if (p.midrange) canvas.drawBitmap(p.midrange->get(), 245, 67);
    if (p.cd) canvas.drawBitmap(p.cd->get(), 245, 97);

    drawReadoutTexts(canvas, updateReadouts());
}

void create(Hwnd w)
{
    Recorder& r = recorder();
    r.indicator = kIdleGrey;
    platform::flashWindow(w);
    r.path.clear();
    const RecordingDefaults& d = recordingDefaults();
    r.chosenRate = d.samplingRate;
    document().clearForRecording(d.samplingRate);
    r.format = recordingFormat(d.samplingRate, d.channels, d.bits);

    RecordWindowPictures& p = pictures();
    p.radio.emplace(BitmapName::RadioIcon);
    p.midrange.emplace(BitmapName::MidrangeIcon);
    p.cd.emplace(BitmapName::CdIcon);
    p.options.emplace(BitmapName::Box3);
    p.strip.emplace(BitmapName::Box12);
    p.readout.emplace(BitmapName::Box5);
    p.indicator.emplace(BitmapName::Box7);
}

// --- Rate buttons ---------------------------------------------------------------------

struct RateRefusal {
    const char* caption;
    const char* text;
};

RateRefusal refusalFor(std::uint32_t rate, bool stereo)
{
    // No mono text is needed for this rate, because rateClicked accepts 11 kHz mono without asking
    // the device. Rates other than this and 22050 fall through to the 44.1 kHz texts.
    if (rate == 11025)
        return {"Recording 11 kHz Stereo Not Supported",
                "The Sound Card in this system does not support recording at 11 kHz stereo."};
    if (rate == 22050)
        return stereo ? RateRefusal{"Recording 22 kHz Stereo Not Supported",
                                    "The Sound Card in this system does not support recording 22 kHz stereo."}
                      : RateRefusal{"Recording 22 kHz Mono Not Supported",
                                    "The Sound Card in this system does not support recording 22 kHz mono."};
    return stereo ? RateRefusal{"Recording 44.1 kHz Stereo Not Supported",
                                "The Sound Card in this system does not support recording 44.1 kHz stereo."}
                  : RateRefusal{"Recording 44.1 kHz Mono Not Supported",
                                "The Sound Card in this system does not support recording 44.1 kHz mono."};
}

void refuseRate(std::uint32_t rate, bool stereo)
{
    const RateRefusal refusal = refusalFor(rate, stereo);
    ReportMessage(refusal.caption, refusal.text, platform::Icon::Warning, Beep::Yes);
}

// The "16 bit" box decides the sample size of the next recording.
int chosenBits()
{
    const Hwnd box = recordWindows().bits16Check;
    return box && platform::isChecked(box) ? 16 : 8;
}

// What the window last chose is what the next Record window starts from, and what Save
// Preferences keeps: the rate and channels of the format, the "16 bit" box as it stands.
void rememberChoice()
{
    RecordingDefaults& d = recordingDefaults();
    const PcmFormat& f = recorder().format;
    d.samplingRate = f.samplesPerSecond;
    d.channels = static_cast<std::int16_t>(f.channels);
    d.bits = static_cast<std::int16_t>(chosenBits());
}

void rateClicked(int id)
{
    Recorder& r = recorder();
    if (r.busy) return;
    const RecordWindows& h = recordWindows();
    std::uint32_t rate = id == ctl::Rate11 ? 11025 : id == ctl::Rate22 ? 22050 : 44100;
    const int bits = chosenBits();
    if (h.stereoCheck && platform::isChecked(h.stereoCheck)) {
        if (QueryInputFormat(recordingFormat(rate, 2, bits)) == 0) {
            r.format = recordingFormat(rate, 2, bits);
        } else {
            refuseRate(rate, true);
            r.format = recordingFormat(rate, 1, bits);
            platform::setChecked(h.stereoCheck, false);
        }
    } else if (rate == 11025 || QueryInputFormat(recordingFormat(rate, 1, bits)) == 0) {
        r.format = recordingFormat(rate, 1, bits);
    } else {
        refuseRate(rate, false);
        r.format = recordingFormat(11025, 1, bits);
        const Hwnd clicked = rate == 22050 ? h.rate22Button : h.rate44Button;
        if (clicked) platform::setChecked(clicked, false);
        if (h.rate11Button) platform::setChecked(h.rate11Button, true);
        rate = 11025;
    }
    r.chosenRate = rate;
    rememberChoice();
}

// --- Record, Stop, Play ---------------------------------------------------------------

void StartRecording(Hwnd w)
{
    ProgramState& s = state();
    const BusyCursorScope busy;
    const bool started = OpenWaveDevice("") &&
                         SetRecordingFormat(s.activity.mciDevice, recorder().format) &&
                         DeviceRecord(w, s.activity.mciDevice);
    if (started) {
        s.activity.timerInUse = kRecordTimerId;
        recorder().busy = true;
        RecordCounters& c = recordCounters();
        c.hours = c.minutes = c.seconds = 0;
        document().setRecordedLength(document().wave().lengthSeconds, 0);
        platform::setTimer(w, kRecordTimerId, kRecordTimerMs);
        setIndicators(w, kRecordingRed);
    } else {
        CloseRecordDevice(w);
    }
}

// Close / Delete and a new recording over it end the held take.
void discardHeldTake()
{
    Recorder& r = recorder();
    if (!r.takeUnsaved) return;
    r.takeUnsaved = false;
    CloseWaveDevice();
}

// The recording starts afresh: no sound held, the read-outs at zero.
void clearForRecording(Hwnd w)
{
    holdForDevice(true);
    releaseWaveBuffers();
    document().clearForRecording(recorder().chosenRate);
    DrawReadouts(w);
}

void recordPressed(Hwnd w)
{
    Recorder& r = recorder();
    if (r.busy) return;
    // A recording kept on disk unread, or held unsaved, is as much a recording as one
    // read back.
    if (document().wave().isOpen() || r.savedUnread || r.takeUnsaved) {
        enableMain(false);
        platform::enableWindow(w, false);
        const platform::Answer answer = reportMessageInsideGuard(
            "WaveFile Contains Sound Data",
            "Current WaveFile Already Contains Sound Data!!  Do You Wish To Overwrite?",
            platform::Icon::Question, Beep::No, platform::Buttons::YesNo, w);
        enableMain(true);
        platform::enableWindow(w, true);
        if (answer != platform::Answer::Yes) return;
        discardHeldTake();
        clearForRecording(w);
        document().setExpandedStartOffset(0);
        setStripRange(0);
    } else {
        clearForRecording(w);
    }
    r.format = recordingFormat(r.format.samplesPerSecond, r.format.channels, chosenBits());
    rememberChoice();
    StartRecording(w);
}

bool pathTaken(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

void StopRecorder()
{
    ProgramState& s = state();
    BusyCursorScope busy;
    if (const platform::AudioError error = platform::stop(s.activity.mciDevice);
        error != platform::AudioError::None) {
        busy.hide();
        ReportAudioError(error);
        return;
    }
    // An empty WaveFile stands at a new path until the device's save replaces it. A file
    // already there stays whole until then: a save that fails must not have emptied it.
    if (s.activity.timerInUse == kRecordTimerId && !pathTaken(recorder().path)) {
        const PcmFormat& f = recorder().format;
        if (WriteWaveFile(recorder().path, nullptr, 0, document().wave().samplingRate,
                          f.channels, f.bitsPerSample))
            recorder().fileWritten = true;
    }
}

void stopPressed(Hwnd w)
{
    if (!recorder().busy) return;
    // This does not clear the busy flag. The other buttons stay without effect until the
    // notification arrives and CloseRecordDevice clears it.
    StopRecorder();
    const BusyCursorScope busy;
    setIndicators(w, kIdleGrey);
    holdForDevice(false);
}

bool playSavedRecording(Hwnd w)
{
    ProgramState& s = state();
    const Recorder& r = recorder();
    std::uint32_t start = r.stripStartOffset / (document().wave().channels ? document().wave().channels : 1);
    if (start > r.recordedLength) start = r.recordedLength - 1;
    return OpenWaveDevice(r.path) && DevicePlayFrom(w, s.activity.mciDevice, start);
}

// The held take plays whole on the device that holds it, which stays open whatever
// happens: it is the only copy.
bool playHeldTake(Hwnd w)
{
    const AudioError error = platform::play(state().activity.mciDevice, 0, std::nullopt, w);
    if (error == AudioError::None) return true;
    ReportAudioError(error);
    return false;
}

void playPressed(Hwnd w)
{
    ProgramState& s = state();
    Recorder& r = recorder();
    if (r.busy || !(document().wave().isOpen() || r.takeUnsaved)) return;
    holdForDevice(true);

    const BusyCursorScope busy;
    if (r.takeUnsaved ? playHeldTake(w) : playSavedRecording(w)) {
        s.activity.timerInUse = kPlaybackTimerId;
        r.busy = true;
        DrawReadouts(w);
        setIndicators(w, kPlayingGreen);
    } else if (r.takeUnsaved) {
        showIdleLook(w);
    } else {
        CloseRecordDevice(w);
    }
}

// --- The end of a recording or a playback ---------------------------------------------

void playbackEnded(Hwnd w, bool lost)
{
    {  // the box of a lost output comes after the busy cursor
        const BusyCursorScope busy;
        enableMain(true);
        if (recorder().takeUnsaved)
            showIdleLook(w);
        else
            CloseRecordDevice(w);
        stopTimer(w);
    }
    if (lost) reportOutputLost();
}

void refuseTooSmall()
{
    ReportMessage("WaveFile Too Small", kTooSmallText, platform::Icon::Information, Beep::Yes);
}

// Reads the saved recording back as the window's sound and sets the strip's range. A
// recording it cannot take stays saved, for Close / Save to keep.
void readBack(Hwnd w)
{
    Recorder& r = recorder();
    document().setMeasuredFileSize(MeasureFileSize(r.path));
    // Stopped before the first frame: only a header was saved, and the reader has no data.
    if (document().wave().measuredFileSize <= static_cast<std::int64_t>(platform::kWaveHeaderBytes)) {
        document().freeBuffer();
        refuseTooSmall();
        return;
    }
    if (static_cast<std::uint64_t>(document().wave().measuredFileSize) >= roomToHold(r.path)) {
        ReportMessage("WaveFile Size Exceeds Available Memory",
                      "The WaveFile you have just recorded is larger than available system "
                      "memory.  Please quit one or more active applications to free memory and "
                      "try recording again.",
                      platform::Icon::Error, Beep::No);
        document().freeBuffer();
        r.savedUnread = true;
        return;
    }
    const WaitWindowScope wait;
    if (document().wave().measuredFileSize >= kWriteWaitBytes) ShowWaitWindow(WaitMessage::LargeFileWriting);
    r.savedUnread = !loadDocument(r.path);
    if (!r.savedUnread) {
        DrawReadouts(w);
        const std::uint32_t rate = document().wave().samplingRate;
        r.recordedLength = rate / 10u * document().wave().lengthTenths + rate * document().wave().lengthSeconds;
        const std::uint64_t hundredths =
            std::uint64_t{document().wave().dataUnits()} * 100u / (rate ? rate : 1) / document().wave().channels;
        setStripRange(hundredths <= 32767 ? static_cast<int>(hundredths) : 32767);
    }
}

constexpr const char* kInputLostText =
    "The sound input stopped working, so the recording ended there.";

// The recording as a length the user can compare with the read-out.
std::string capturedLength()
{
    const CurrentWave& w = document().wave();
    const std::uint64_t tenths =
        std::uint64_t{static_cast<std::uint32_t>(w.sampleFrameCount)} * 10u / (w.samplingRate ? w.samplingRate : 1);
    return std::to_string(tenths / 10u) + "." + std::to_string(tenths % 10u) + " seconds";
}

// After the device's own box on why: the device still holds the take, and this box says
// how to keep it.
void tellTakeNotSaved(const std::string& path, bool inputLost)
{
    std::string text = inputLost ? std::string(kInputLostText) + "  " : std::string();
    text += "The " + capturedLength() + " recorded could not be saved in " + path +
            ".  Nothing is lost: Close / Save asks for another file to save the recording in, "
            "and Close / Delete discards it.";
    ReportMessage("Recording Not Saved", text, platform::Icon::Warning, Beep::Yes);
}

// After a lost input: what was kept, and whether it can be read back now. With the sound
// output gone too (the sound server ended) the reader would refuse the recording's format
// as if the file were at fault, so it is not asked.
bool tellInputLost(const std::string& path)
{
    const bool playable = QueryOutputFormat(recorder().format) == 0;
    std::string text = std::string(kInputLostText) + "  The " + capturedLength() +
                       " recorded until then are saved in " + path + ".";
    if (!playable)
        text += "  The sound output does not work either, so the recording cannot be shown or "
                "played now; open it later with File, Open WaveFile.";
    ReportMessage("Recording Ended", text, platform::Icon::Information, Beep::Yes);
    return playable;
}

void recordingEnded(Hwnd w)
{
    ProgramState& s = state();
    Recorder& r = recorder();
    const BusyCursorScope busy;
    // The last read-out shows all that was captured, also what came after the last tick.
    countCapturedFrames();
    DrawReadouts(w);
    holdForDevice(false);
    stopTimer(w);
    r.savedUnread = false;
    const AudioError why = platform::recordingFailure(s.activity.mciDevice);
    const bool inputLost = why == AudioError::InputLost;
    // A recording that ended by itself says why before what it holds is saved; a lost
    // input is told with what became of the recording.
    if (why != AudioError::None && why != AudioError::UnknownDevice && !inputLost) {
        setIndicators(w, kIdleGrey);
        ReportAudioError(why);
    }
    if (!SaveDevice(s.activity.mciDevice, r.path)) {
        document().freeBuffer();
        r.takeUnsaved = true;
        showIdleLook(w);
        tellTakeNotSaved(r.path, inputLost);
        return;
    }
    CloseRecordDevice(w);
    r.fileWritten = true;
    if (inputLost && !tellInputLost(r.path)) {
        r.savedUnread = true;
        return;
    }
    readBack(w);
}

// --- Close / Save, Close / Delete -----------------------------------------------------

void leaveRecording()
{
    // Done before leaving, since it reads the "16 bit" box of the window being left.
    rememberChoice();
    LeaveRecordMode();
}

// Back to the views with no WaveFile open.
void leaveWithNoWaveFile()
{
    ProgramState& s = state();
    Recorder& r = recorder();
    r.fileWritten = false;
    r.savedUnread = false;
    r.takeUnsaved = false;
    s.activity.recording = false;
    resetViewState();
    r.chosenRate = 0;
    document().setChosenTitle(kNoFileSelected);
    document().setDisplayedName(document().wave().chosenTitle);
    document().setPath({});
    document().forgetOpenedBytes();
    releaseWaveBuffers();
    r.windowOpen = false;
    document().setExpandedStartOffset(0);
    s.activity.timerInUse = 0;
    leaveRecording();
    announce(Change::Closed);
}

// The recording is saved but could not be read back: the window closes and leaves the
// file where it is, for the user to open later.
void closeKeepingUnreadRecording()
{
    // Copied first, because the box is shown after the window has been left and create() clears
    // the recorder's path.
    const std::string path = recorder().path;
    leaveWithNoWaveFile();
    ReportMessage("Recording Kept",
                  "The recording could not be read back, so it is not open.  It is kept in " +
                      path + "; open it with File, Open WaveFile once it can be read.",
                  platform::Icon::Information, Beep::Yes);
}

// Close / Save of a held take: "Record WaveFile As" once more, the take saved in the file
// chosen and read back as after a recording. False while it is still held.
bool saveHeldTake(Hwnd w)
{
    ProgramState& s = state();
    Recorder& r = recorder();
    FileChoice choice;
    const bool chosen = recordWaveFileAsDialog(choice) && driveCheck(choice.path);
    enableWindows();
    if (!chosen) return false;
    if (!SaveDevice(s.activity.mciDevice, choice.path)) {
        tellTakeNotSaved(choice.path, false);
        return false;
    }
    CloseWaveDevice();
    r.takeUnsaved = false;
    // The empty WaveFile that Stop left at the first path holds nothing of the take.
    if (r.fileWritten && !platform::sameFile(r.path, choice.path)) std::remove(r.path.c_str());
    r.path = choice.path;
    r.title = choice.title;
    r.fileWritten = true;
    platform::setWindowText(w, "Record WaveFile - " + r.title);
    readBack(w);
    return true;
}

void closeSavePressed(Hwnd w)
{
    ProgramState& s = state();
    Recorder& r = recorder();
    if (r.busy) return;
    if (r.takeUnsaved && !saveHeldTake(w)) return;
    if (!document().wave().isOpen()) {
        if (r.savedUnread) closeKeepingUnreadRecording();
        return;
    }
    document().deriveLength();
    if (document().wave().lengthInSamples == 0) {
        refuseTooSmall();
        return;
    }
    resetViewState();
    document().setExpandedStartOffset(0);
    r.chosenRate = 0;
    document().setDisplayedName(r.title);
    announce(Change::Rescaled);
    announce(Change::Loaded);
    s.activity.recording = false;
    r.windowOpen = false;
    r.stripStartOffset = 0;
    document().setPath(r.path);
    document().keepOpenedBytes();
    document().setChosenTitle(r.title);
    document().setDisplayedName(r.title);
    leaveRecording();
    announce(Change::RecordingShown);
    HideWaitWindow();
}

void closeDeletePressed()
{
    const Recorder& r = recorder();
    if (r.busy) return;
    discardHeldTake();
    // Only a file this window wrote is a recording; a file that was merely chosen stays.
    if (r.fileWritten && std::remove(r.path.c_str()) != 0 && errno != ENOENT) {
        ReportMessage("Recording Not Deleted",
                      "The recorded WaveFile " + r.path +
                          " could not be deleted.  Make sure its directory can be written.",
                      platform::Icon::Information, Beep::Yes);
    }
    leaveWithNoWaveFile();
}

void command(Hwnd w, int id)
{
    switch (id) {
    case ctl::Rate11:
    case ctl::Rate22:
    case ctl::Rate44: rateClicked(id); break;
    case ctl::RecRecord: recordPressed(w); break;
    case ctl::RecStop: stopPressed(w); break;
    case ctl::RecPlay: playPressed(w); break;
    case ctl::RecCloseSave: closeSavePressed(w); break;
    case ctl::RecCloseDelete: closeDeletePressed(); break;
    default: break;  // the check boxes are read when they matter
    }
}

}  // namespace

RecordingDefaults& recordingDefaults() { return ownedState<RecordingDefaults>(); }
RecordCounters& recordCounters() { return ownedState<RecordCounters>(); }
Recorder& recorder() { return ownedState<Recorder>(); }
RecordWindows& recordWindows() { return ownedState<RecordWindows>(); }

void resetRecordCounters() { recordCounters() = RecordCounters{}; }

void EnterRecordMode()
{
    const RecordWindows& r = recordWindows();
    showViewWindows(platform::Show::Hide);
    platform::showWindow(r.record, platform::Show::Show);
    platform::showWindow(r.recordWave, platform::Show::Show);
    greyMenuFor(MenuMode::Recording);
}

void LeaveRecordMode()
{
    const WindowHandles& w = state().windows;
    const RecordWindows& r = recordWindows();
    platform::showWindow(r.recordWave, platform::Show::Hide);
    platform::showWindow(r.record, platform::Show::Hide);
    showViewWindows(platform::Show::Show);
    platform::invalidateRect(w.clipFileWindow, std::nullopt, true);
    platform::updateWindow(w.clipFileWindow);
    platform::setFocus(w.main);
    for (Hwnd button : {r.rate11Button, r.rate44Button, r.stereoCheck})
        platform::setChecked(button, false);
    giveMenuBackAfter(MenuMode::Recording);
}

long RECORDPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::Create:
        create(window);
        return 0;
    case MessageKind::Destroy:
        pictures() = {};
        return 0;
    case MessageKind::Paint:
        if (message.canvas) paint(*message.canvas);
        return 0;
    case MessageKind::Command:
        command(window, message.id);
        return 0;
    case MessageKind::Timer:
        countCapturedFrames();
        DrawReadouts(window);
        return 0;
    case MessageKind::MciNotify:
        if (state().activity.timerInUse == kPlaybackTimerId)
            playbackEnded(window, outputLost(message));
        else
            recordingEnded(window);
        return 0;
    case MessageKind::SysCommand:
        if (message.id == static_cast<int>(platform::SysCommand::ScreenSave)) return 0;
        return platform::defWindowProc(window, message);
    default:
        return toolWindowDefault(window, message);
    }
}

void prepareRecordWindow(const std::string& path, const std::string& title)
{
    Recorder& r = recorder();
    const RecordWindows& h = recordWindows();
    const RecordingDefaults& d = recordingDefaults();
    r.path = path;
    r.title = title;
    r.fileWritten = false;
    r.savedUnread = false;
    r.takeUnsaved = false;
    r.recordedLength = 0;
    r.stripStartOffset = 0;

    const std::uint32_t rate = d.samplingRate == 11025 || d.samplingRate == 22050 ? d.samplingRate : 44100;
    const std::pair<Hwnd, std::uint32_t> buttons[] = {
        {h.rate11Button, 11025}, {h.rate22Button, 22050}, {h.rate44Button, 44100}};
    for (const auto& [button, buttonRate] : buttons)
        if (button) platform::setChecked(button, buttonRate == rate);
    const bool stereo = d.channels == 2;
    if (h.stereoCheck) platform::setChecked(h.stereoCheck, stereo);
    if (h.bits16Check) platform::setChecked(h.bits16Check, d.bits == 16);
    r.format = recordingFormat(rate, stereo ? 2 : 1, d.bits == 16 ? 16 : 8);
    r.chosenRate = rate;
    if (h.record) platform::setWindowText(h.record, "Record WaveFile - " + title);
    setStripRange(0);
}

void CloseRecordDevice(Hwnd w)
{
    showIdleLook(w);
    CloseWaveDevice();
}

void DrawReadouts(Hwnd w)
{
    // Runs even without a window, so the time fields are kept up while only the drawing is
    // skipped.
    const std::vector<ReadoutText> texts = updateReadouts();
    if (w && !texts.empty()) platform::drawInWindow(w, [&](Canvas& c) { drawReadoutTexts(c, texts); });
}

// These are the texts last drawn, which can lag behind the counters when nothing has been drawn
// since.
std::vector<std::string> recordReadoutTexts() { return {shown().samples, shown().elapsed}; }

int QueryInputFormat(const PcmFormat& format)
{
    return platform::checkInputFormat(format) == platform::AudioError::None ? 0 : 1;
}

PcmFormat recordingFormat(std::uint32_t rate, int channels, int bits)
{
    PcmFormat f;
    f.formatTag = 1;
    f.channels = static_cast<std::uint16_t>(channels);
    f.samplesPerSecond = rate;
    f.bitsPerSample = static_cast<std::uint16_t>(bits);
    // The size of one frame in bytes: 2 channels of 16 bits give 4, which at 44100 makes 176400
    // bytes per second. The next line uses this value, so it has to be set first.
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSecond = rate * f.blockAlign;
    return f;
}

}  // namespace ardeko
