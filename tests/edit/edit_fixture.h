// The running program with a WaveFile open, for the edits as a user reaches them through
// the menu: the Edit Level files' bytes, Undo, and a ClipArea selected in the ClipFile
// Window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/windows/prompter.h"
#include "support/disk_faults.h"
#include "support/playback_fixture.h"

namespace ardeko::test {

using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::int16_t>;

class EditTest : public PlaybackTest {
protected:
    void TearDown() override;

    static Hwnd main() { return state().windows.main; }
    static void choose(int command);
    // The current Wave Buffer's bytes.
    static Bytes buffer();
    // The WAVE file of Edit Level k.
    static Bytes levelFile(int level);
    static std::string levelPath(int level);
    // Undo, Save New and the level count as an unedited WaveFile has them, or as edited.
    static void expectLevels(int count);

    // A begin mark at a position, as Mrk B Clip leaves it; and a whole Marked Area.
    static void setBeginMark(std::uint32_t position);
    static void setMarkedArea(std::uint32_t begin, std::uint32_t end);

    // Writes a ClipArea file "<name>.cpa" in the test's directory, as the ClipArea directory,
    // and selects it in the ClipFile Window's list as a click would.
    std::string selectClipArea(const std::string& name, const Bytes& data, std::uint32_t rate = 22050,
                               std::uint16_t channels = 1, std::uint16_t bits = 8);

    // The one box shown since the prompter was last cleared, with its beep.
    void expectOnlyBox(const std::string& caption, const std::string& text, platform::Icon icon,
                       platform::Buttons buttons = platform::Buttons::Ok);

    // Adjust Volume: the percentage set on the scroll bar, then OK or Cancel.
    static void setVolumePercentage(int percent);
    static void pressVolumeOk();
};

Bytes bytesOf(const Samples& samples);
Samples samplesOf(const Bytes& bytes);

}  // namespace ardeko::test
