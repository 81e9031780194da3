#include "edit/mix.h"

#include <new>

#include "clips/clip_storage.h"
#include "clips/file_dialogs.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "edit/byte_arithmetic.h"
#include "edit/edit_transaction.h"
#include "edit/sample_loops.h"
#include "storage/open_close.h"
#include "storage/wave_file.h"

namespace ardeko {

namespace {

struct Source {
    WaveBuffer block;
    std::uint32_t bytes = 0;
    std::uint32_t rate = 0;
    FormatSlot format;
};

struct ChannelRefusals {
    const char* stereoIntoMonoCaption;
    const char* stereoIntoMonoText;
    const char* monoIntoStereoCaption;
    const char* monoIntoStereoText;
};

constexpr ChannelRefusals kMixFileRefusals{
    "Mono/Stereo Mix Not Supported",
    "The selected mixing file is a stereo WaveFile and may not be mixed into the currently "
    "open mono WaveFile.  Please choose another file to mix.",
    "Stereo/Mono Mix Not Supported",
    "The selected mixing file is a mono WaveFile and may not be mixed into the currently open "
    "stereo WaveFile.  Please choose another file to mix."};

constexpr ChannelRefusals kMixClipRefusals{
    "Mono/Stereo Mixing Not Supported",
    "The selected ClipArea is a stereo soundfile and may not be mixed into the currently open "
    "mono WaveFile.  Please choose a mono ClipArea to mix.",
    "Stereo/Mono Mixing Not Supported",
    "The selected ClipArea is a mono soundfile and may not be mixed into the currently open "
    "stereo WaveFile.  Please choose a stereo ClipArea to mix."};

// True when the source's channels match; otherwise the user has been told.
bool channelsMatch(const Source& source, const ChannelRefusals& refusals)
{
    const std::uint32_t channels = state().wave.channels;
    if (source.format.channels == 2 && channels == 1) {
        ReportMessage(refusals.stereoIntoMonoCaption, refusals.stereoIntoMonoText,
                      platform::Icon::Information, Beep::Yes);
        return false;
    }
    if (source.format.channels == 1 && channels == 2) {
        ReportMessage(refusals.monoIntoStereoCaption, refusals.monoIntoStereoText,
                      platform::Icon::Information, Beep::Yes);
        return false;
    }
    return true;
}

// The source in the current WaveFile's sample width, so that samples meet samples.
bool toCurrentWidth(Source& source)
{
    const std::uint32_t bits = state().wave.bitsPerSample;
    if (source.format.bitsPerSample == bits) return true;
    try {
        WaveBuffer converted = ConvertedSamples(samplesOf(source.block, source.format.bitsPerSample), bits);
        source.bytes = static_cast<std::uint32_t>(converted.size());
        source.block = std::move(converted);
    } catch (const std::bad_alloc&) {
        ReportMessage("System Low On Memory",
                      "Your system does not have enough memory to perform this task.  Quit one "
                      "or more active applications to free memory and try again.",
                      platform::Icon::Information, Beep::Yes);
        return false;
    }
    source.format.bitsPerSample = bits;
    return true;
}

// The mix itself and its commit; the wait window is the caller's.
void mixAndCommit(Source& source)
{
    ProgramState& s = state();
    CurrentWave& w = s.wave;
    const std::uint32_t start = ChannelOffset(static_cast<std::uint32_t>(s.marks.mixingPosition));
    MixBytes(samplesOf(w.buffer, w.bitsPerSample), start, samplesOf(source.block, w.bitsPerSample),
             MixStepsFor(w.samplingRate, source.rate));
    source.block.reset();
    if (CommitEdit(w.buffer.data(), w.dataBytes, w.samplingRate)) {
        RepaintAfterEdit();
        s.marks.positionIndicated = false;
    }
}

// Reads path (the mix file) or the selected ClipArea with the read purpose's slot.
bool readSource(ReadPurpose purpose, const std::string& path, Source& source)
{
    ProgramState& s = state();
    bool read = false;
    if (purpose == ReadPurpose::MixFile) {
        s.slots.purpose = purpose;
        read = ReadWaveFile(s.windows.main, path, source.block, source.bytes, source.rate);
        s.slots.purpose = ReadPurpose::CurrentWaveFile;
        source.format = s.slots.mixFile;
    } else {
        read = ReadClipArea(purpose, source.block, source.bytes, source.rate);
        source.format = s.slots.mixedClipArea;
    }
    return read;
}

}  // namespace

void MixWaveFileCommand()
{
    ProgramState& s = state();
    FileChoice choice;
    DisableWindows();
    const bool chosen = MixWaveFileDialog(choice);
    EnableWindows();
    if (!chosen || !DriveCheck(choice.path)) return;
    if (!BeginEdit()) return;
    ShowBusyCursor();
    s.marks.mixingPosition = static_cast<std::int32_t>(IndicatedPosition());

    Source source;
    if (readSource(ReadPurpose::MixFile, choice.path, source) &&
        channelsMatch(source, kMixFileRefusals) && toCurrentWidth(source)) {
        ShowEditWait(std::uint64_t{s.wave.dataBytes} + source.bytes);
        mixAndCommit(source);
    } else {
        AbandonEdit();
    }
    HideBusyCursor();
    HideEditWait();
}

void MixClipAreaCommand()
{
    ProgramState& s = state();
    ShowBusyCursor();
    s.marks.mixingPosition = static_cast<std::int32_t>(IndicatedPosition());
    if (!BeginEdit()) {
        HideBusyCursor();
        return;
    }
    Source source;
    if (readSource(ReadPurpose::MixedClipArea, {}, source) &&
        channelsMatch(source, kMixClipRefusals) && toCurrentWidth(source)) {
        ShowEditWait(s.wave.dataBytes);
        mixAndCommit(source);
    } else {
        AbandonEdit();
    }
    HideBusyCursor();
    HideEditWait();
}

}  // namespace ardeko
