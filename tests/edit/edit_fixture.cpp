/*
 * Works the program from outside, through menu commands, scroll and click events and a list
 * notification, then reads what happened from the program's shared state. The mark setters are the
 * exception: they write that state directly, so a test can place a mark without a window. Box
 * checks read the prompter, which collects the message boxes shown. The two free functions at the
 * end turn 16-bit samples into little-endian bytes and back.
 */
#include "edit/edit_fixture.h"

#include <filesystem>

#include "core/control_ids.h"
#include "edit/volume_window.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko::test {

void EditTest::TearDown()
{
    // A level the test never made is no error: remove only returns false for a missing file.
    for (unsigned level = 1; level <= 3; ++level)
        std::filesystem::remove(platform::tempFileName("ARDEKO", level));
    PlaybackTest::TearDown();
}

void EditTest::choose(int command) { platform::chooseMenuItem(main(), command); }

Bytes EditTest::buffer()
{
    const WaveBuffer& b = waveToSetUp().buffer;
    Bytes bytes(b.size());
    // A failed copy is recorded but does not stop here, as an ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(b.copyOut(0, bytes.data(), bytes.size()));
    return bytes;
}

std::string EditTest::levelPath(int level)
{
    return platform::tempFileName("ARDEKO", static_cast<unsigned>(level));
}

Bytes EditTest::levelFile(int level) { return readFile(levelPath(level)); }

void EditTest::expectLevels(int count)
{
    EXPECT_EQ(editsToSetUp().count, count);
    EXPECT_EQ(editsToSetUp().unaltered, count == 0);
    EXPECT_EQ(platform::isMenuItemEnabled(main(), cmd::UndoLastEdit), count != 0);
    EXPECT_EQ(platform::isMenuItemEnabled(main(), cmd::SaveNewWaveFile), count != 0);
}

void EditTest::setBeginMark(std::uint32_t position)
{
    Marks& m = marksToSetUp();
    m.beginMarked = true;
    m.markedArea = false;
    m.beginMark = position;
}

void EditTest::setMarkedArea(std::uint32_t begin, std::uint32_t end)
{
    // Must come first: setBeginMark clears markedArea, so calling it after the next line would
    // undo the area.
    setBeginMark(begin);
    marksToSetUp().markedArea = true;
    marksToSetUp().endMark = end;
}

std::string EditTest::selectClipArea(const std::string& name, const Bytes& data, std::uint32_t rate,
                                     std::uint16_t channels, std::uint16_t bits)
{
    const std::string path = dir_.file(name + ".cpa");
    writeFile(path, waveFileBytes(data, rate, channels, bits));
    ProgramState& s = state();
    s.clipFile.clipAreaDirectory = dir_.path().string();
    const Hwnd list = s.windows.clipList;
    const int index = platform::listAddString(list, name);
    platform::listSetCurSel(list, index);
    // The SelChange command is sent by hand after the selection is set, and the check below
    // confirms that the window took up the path.
    platform::sendMessage(s.windows.clipFileWindow,
                          platform::Message::command(ctl::ClipList, static_cast<int>(platform::ControlNotify::SelChange), list));
    EXPECT_EQ(s.clipFile.selectedClipAreaPath, path);
    return path;
}

void EditTest::expectOnlyBox(const std::string& caption, const std::string& text, platform::Icon icon,
                             platform::Buttons buttons)
{
    ASSERT_EQ(prompter().boxes().size(), 1u);
    const platform::MessageBoxRequest& box = prompter().boxes()[0];
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, icon);
    EXPECT_EQ(box.buttons, buttons);
    EXPECT_TRUE(prompter().beepBefore(0));
}

void EditTest::setVolumePercentage(int percent)
{
    platform::scrollControl(volumeWindows().volumeScrollBar, platform::ScrollCode::ThumbPosition, percent);
}

void EditTest::pressVolumeOk() { platform::clickControl(volumeWindows().volumeOkButton); }

Bytes bytesOf(const Samples& samples)
{
    Bytes b;
    // Low byte first: -2 is 0xFFFE and becomes FE, FF.
    for (std::int16_t v : samples) {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF));
    }
    return b;
}

Samples samplesOf(const Bytes& b)
{
    Samples s;
    // Comparing i + 1 leaves out an odd last byte and copes with empty input: 5 bytes give 2
    // samples, 0 give none.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        s.push_back(static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)));
    return s;
}

}  // namespace ardeko::test
