#include "edit/mix.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "clips/clip_storage.h"
#include "storage/byte_arithmetic.h"
#include "core/change_notice.h"
#include "core/file_dialogs.h"
#include "core/modal_guard.h"
#include "core/wave_buffer.h"
#include "edit/edit_transaction.h"
#include "edit/sample_loops.h"
#include "storage/edit_levels.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_file.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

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
bool channelsMatch(const WaveFormat& source, const ChannelRefusals& refusals)
{
    const std::uint32_t channels = document().wave().channels;
    if (source.channels == 2 && channels == 1) {
        ReportMessage(refusals.stereoIntoMonoCaption, refusals.stereoIntoMonoText,
                      platform::Icon::Information, Beep::Yes);
        return false;
    }
    if (source.channels == 1 && channels == 2) {
        ReportMessage(refusals.monoIntoStereoCaption, refusals.monoIntoStereoText,
                      platform::Icon::Information, Beep::Yes);
        return false;
    }
    return true;
}

// The destination unit after the last one a source of `units` units mixed in from unit
// `at` reaches.
std::size_t mixEnd(std::size_t at, std::size_t units, MixSteps steps)
{
    return at + units / steps.source * steps.destination;
}

// Averages the source's samples into the Wave Buffer from destination unit `at`, the source
// converted to the current sample width first, so that samples meet samples. Returns the
// destination unit after the last one the source reached. Throws std::bad_alloc.
std::size_t mixIn(std::size_t at, const SampleBlock& source, MixSteps steps)
{
    const CurrentWave& w = document().wave();
    WaveBuffer converted;
    SampleBlock mixed = source;
    if (source.bits != w.unitBytes() * 8) {
        converted = convertedSamples(source, w.bitsPerSample);
        mixed = samplesOf(converted, w.bitsPerSample);
    }
    MixBytes(samplesOf(document().bufferToChange(), w.bitsPerSample), at, mixed, steps, w.channels);
    return mixEnd(at, mixed.units(), steps);
}

std::size_t mixStart()
{
    return channelOffset(static_cast<std::uint32_t>(document().marks().mixingPosition));
}

// The views repaint for the frames from the mixing position to the frame of unit `end`.
void concludeMix(bool committed, std::size_t end)
{
    if (committed) {
        const CurrentWave& w = document().wave();
        const auto from = static_cast<std::uint32_t>(document().marks().mixingPosition);
        const std::size_t frames = (std::min<std::size_t>(end, w.dataUnits()) + w.channels - 1) / w.channels;
        const auto to = static_cast<std::uint32_t>(
            std::min<std::size_t>(frames, static_cast<std::uint32_t>(w.sampleFrameCount)));
        announce(ChangeNotice{.change = Change::SamplesChanged, .from = from, .to = to});
        document().dropIndication();
    }
}

void commitMix(std::size_t end)
{
    const CurrentWave& w = document().wave();
    concludeMix(CommitEdit(w.buffer.data(), w.dataBytes, w.samplingRate), end);
}

// A read of this many bytes at a time keeps a whole file mixed into a whole file from
// holding a second copy of it; a multiple of every step and sample width.
constexpr std::size_t kMixPieceBytes = std::size_t{1} << 20;

// The mix file, piece by piece, to destination unit `end`. False when a piece could not be
// read or converted (the user has been told); the Wave Buffer may then hold part of the mix.
bool mixFileInPieces(const WaveDataFile& file, std::size_t& end)
{
    const CurrentWave& w = document().wave();
    const WaveFormat& format = file.format();
    const MixSteps steps = mixStepsFor(w.samplingRate, format.samplesPerSecond);
    try {
        WaveBuffer piece(kMixPieceBytes);
        std::size_t at = mixStart();
        for (std::uint32_t offset = 0; offset < file.bytes() && at < w.dataUnits();) {
            const std::size_t n = std::min<std::size_t>(kMixPieceBytes, file.bytes() - offset);
            if (!file.read(offset, piece.writableData(), n)) return false;
            at = mixIn(at, {piece.writableData(), n, format.bitsPerSample == 16 ? 16u : 8u}, steps);
            offset += static_cast<std::uint32_t>(n);
        }
        end = at;
    } catch (const std::bad_alloc&) {
        reportLowOnMemory();
        return false;
    }
    return true;
}

// A mix file held by a snapshot, whose reads cannot fail: mixed on its way from the Wave
// Buffer to the level's file, with no copy of the data held in memory.
void mixStreamed(const WaveDataFile& file)
{
    const CurrentWave& w = document().wave();
    const WaveFormat& format = file.format();
    const std::size_t end = mixEnd(mixStart(), format.bitsPerSample == 16 ? file.bytes() / 2 : file.bytes(),
                                   mixStepsFor(w.samplingRate, format.samplesPerSecond));
    platform::DataSource mixed;
    try {
        mixed = mixedSource(w.buffer, w.bitsPerSample, mixStart(), *file.mapped(), format.bitsPerSample,
                            mixStepsFor(w.samplingRate, format.samplesPerSecond), w.channels);
    } catch (const std::bad_alloc&) {
        reportLowOnMemory();
        AbandonEdit();
        return;
    }
    concludeMix(CommitEditFrom(mixed, w.dataBytes, w.samplingRate), end);
}

}  // namespace

void mixWaveFileCommand()
{
    FileChoice choice;
    disableWindows();
    const bool chosen = mixWaveFileDialog(choice);
    enableWindows();
    if (!chosen || !driveCheck(choice.path)) return;
    if (!BeginEdit()) return;
    BusyCursorScope busy;
    WaitWindowScope wait;
    document().setMixingPosition(static_cast<std::int32_t>(IndicatedPosition()));

    const std::unique_ptr<WaveDataFile> file = openWaveDataFile(choice.path);
    if (file && channelsMatch(file->format(), kMixFileRefusals)) {
        ShowEditWait(std::uint64_t{document().wave().dataBytes} + file->bytes());
        std::size_t end = 0;
        if (file->mapped()) {
            mixStreamed(*file);
        } else if (mixFileInPieces(*file, end)) {
            commitMix(end);
        } else {
            // Part of the mix may be in the Wave Buffer: the state before it comes back.
            const std::string source = editSourceFile();
            AbandonEdit();
            ReloadWaveFileState(source);
        }
    } else {
        AbandonEdit();
    }
}

void mixClipAreaCommand()
{
    BusyCursorScope busy;
    WaitWindowScope wait;
    document().setMixingPosition(static_cast<std::int32_t>(IndicatedPosition()));
    if (!BeginEdit()) return;
    WaveRead clip = ReadClipArea();
    bool mixed = false;
    std::size_t end = 0;
    if (clip && channelsMatch(*clip.format, kMixClipRefusals)) {
        ShowEditWait(document().wave().dataBytes);
        try {
            end = mixIn(mixStart(), samplesOf(clip.buffer, clip.format->bitsPerSample),
                        mixStepsFor(document().wave().samplingRate, clip.format->samplesPerSecond));
            mixed = true;
        } catch (const std::bad_alloc&) {
            reportLowOnMemory();  // before any sample was mixed
        }
    }
    clip.buffer.reset();
    if (mixed)
        commitMix(end);
    else
        AbandonEdit();
}

}  // namespace ardeko
