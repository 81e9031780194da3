// The first bytes of a play are the sound's first bytes: a ClipArea from the ClipFile Window,
// Play, Play Marked and Rev Clip, played over and over through SDL's disk driver at full
// speed in a child process, each output checked byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/buffer_playback.h"
#include "core/program_state.h"
#include "edit/edit_fixture.h"
#include "platform/windows/controls.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "shell/transport_panel.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using test::Bytes;

struct Format {
    std::uint32_t rate;
    std::uint16_t channels, bits;
    std::size_t frames;
};

// Every sample names its index: 16-bit samples count 1, 2, 3, ...; 8-bit ones count 1 to
// 251 and again, a period that no SDL buffer length divides. So a byte played twice,
// early or late shifts everything after it.
Bytes countingSound(const Format& f)
{
    const std::size_t units = f.frames * f.channels;
    Bytes bytes;
    for (std::size_t i = 0; i < units; ++i) {
        if (f.bits == 8) {
            bytes.push_back(static_cast<std::uint8_t>(1 + i % 251));
        } else {
            const auto sample = static_cast<std::uint16_t>(i + 1);
            bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
    }
    return bytes;
}

Bytes framesReversed(const Bytes& sound, std::size_t frameBytes)
{
    Bytes reversed;
    for (std::size_t f = sound.size() / frameBytes; f-- > 0;)
        reversed.insert(reversed.end(), sound.begin() + f * frameBytes, sound.begin() + (f + 1) * frameBytes);
    return reversed;
}

class PlayStartTest : public test::EditTest {
protected:
    std::string output() const { return dir_.file("played.raw"); }

    // Checks one play's output: the sound, then silence only. The sound's first byte is no
    // silence, so it must come first. But SDL's thread plays silence until the device is
    // unpaused, and now and then gets a pass in before that: such a lead of silence is
    // counted, not failed, so that the test can bound how often it happens.
    void expectSoundThenSilence(const Bytes& played, const Bytes& sound, std::uint8_t silence)
    {
        const auto isSilence = [&](std::uint8_t b) { return b == silence; };
        const auto start = std::find_if_not(played.begin(), played.end(), isSilence);
        ASSERT_GE(played.end() - start, static_cast<std::ptrdiff_t>(sound.size())) << "the output is too short";
        const auto [wrongPlayed, wrongSound] = std::mismatch(start, played.end(), sound.begin(), sound.end());
        ASSERT_EQ(wrongSound, sound.end()) << "byte " << (wrongSound - sound.begin()) << " of the sound is wrong";
        EXPECT_TRUE(std::all_of(wrongPlayed, played.end(), isSilence)) << "a byte other than silence follows the sound";
        if (start != played.begin()) ++ledBySilence_;
    }

    int ledBySilence_ = 0;
};

TEST_F(PlayStartTest, EveryPlayBeginsWithTheFirstByteAndPlaysEachByteOnce)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"})) return;
    // The disk driver starts its file afresh for every output it opens.
    ::setenv("SDL_DISKAUDIOFILE", output().c_str(), 1);
    // The last is longer than the device's read-ahead ring, so its reads wrap around it.
    const std::vector<Format> formats = {
        {11025, 1, 8, 3000}, {22050, 2, 8, 2500}, {44100, 1, 16, 6000}, {44100, 2, 16, 20000}};
    constexpr int kRounds = 75;  // per format: 300 plays of each kind
    const WindowHandles& w = state().windows;
    ProgramState& s = state();
    const auto deviceIdle = [&] { return !s.activity.playing && s.activity.mciDevice == 0; };

    int plays = 0;
    for (const Format& f : formats) {
        SCOPED_TRACE(::testing::Message() << f.rate << " Hz, " << f.channels << " ch, " << f.bits << " bit");
        const std::size_t frameBytes = f.channels * f.bits / 8u;
        const Bytes sound = countingSound(f);
        openWave(sound, f.rate, f.channels, f.bits);
        // Play plays to the length in whole tenths of a second.
        const Bytes toLength(sound.begin(), sound.begin() + waveToSetUp().lengthInSamples * frameBytes);
        const std::uint32_t begin = 700, end = 1900;
        setMarkedArea(begin, end);
        selectClipArea("COUNT", sound, f.rate, f.channels, f.bits);
        const int clipIndex = platform::listCurSel(w.clipList);

        struct Kind {
            const char* name;
            std::function<void()> start;
            std::function<bool()> done;
            Bytes expected;
        };
        const std::vector<Kind> kinds = {
            {"ClipArea", [&] { platform::doubleClickListItem(w.clipList, clipIndex); },
             [&] { return !s.activity.clipAreaPlaying; }, sound},
            {"Play",
             [&] {
                 marksToSetUp().playStart = 0;
                 press(transportButtons().playButton);
             },
             deviceIdle, toLength},
            {"Play Marked", [&] { press(transportButtons().playMarkedButton); }, deviceIdle,
             Bytes(sound.begin() + begin * frameBytes, sound.begin() + end * frameBytes)},
            {"Rev Clip", [&] { press(transportButtons().revClipButton); },
             [&] { return !s.activity.bufferPlayback && bufferOutput().handle == 0; },
             framesReversed(sound, frameBytes)},
        };
        for (int round = 0; round < kRounds; ++round) {
            for (const Kind& kind : kinds) {
                SCOPED_TRACE(::testing::Message() << kind.name << ", round " << round);
                std::filesystem::remove(output());
                kind.start();
                ASSERT_TRUE(platform::pumpMessagesUntil(kind.done, 10000)) << "the play did not end";
                ASSERT_TRUE(std::filesystem::exists(output())) << "nothing was played";
                ASSERT_NO_FATAL_FAILURE(expectSoundThenSilence(test::readFile(output()), kind.expected,
                                                               f.bits == 8 ? 0x80 : 0x00));
                ++plays;
            }
        }
        EXPECT_TRUE(prompter().boxes().empty());
    }
    // SDL's own race is rare (about 1 play in 300 on a loaded machine); a device unpaused
    // late, or a first callback without data, would lead every play with silence.
    EXPECT_LE(ledBySilence_, plays / 20) << ledBySilence_ << " of " << plays << " plays began with silence";
    RecordProperty("plays_led_by_silence", ledBySilence_);
}

}  // namespace
}  // namespace ardeko
