/*
 * Drives the running program through its own messages for playback tests. SetUp starts it with the
 * sound output forced available; a test then opens a WAVE file by the menu, marks areas with
 * clicks and buttons, and waits until the play has ended. The waits pump the message loop
 * themselves, so the program goes on working while the test waits.
 */
#include "support/playback_fixture.h"

#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "core/program_state.h"
#include "audio/wave_device.h"
#include "platform/windows/controls.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/transport_panel.h"
#include "storage/wave_document_testing.h"

namespace ardeko::test {

void PlaybackTest::SetUp()
{
    AppTest::SetUp();
    platform::overrideOutputAvailable(true);
    startApp();
    ASSERT_TRUE(startup_ && startup_->run);
}

void PlaybackTest::TearDown()
{
    // Runs also after a failed SetUp or test, and comes before the windows are taken down.
    CloseWaveDevice();
    if (writer_ >= 0) ::close(writer_);
    AppTest::TearDown();
}

std::string PlaybackTest::openWave(const std::vector<std::uint8_t>& data, std::uint32_t rate,
                                   std::uint16_t channels, std::uint16_t bits)
{
    const std::string path = dir_.file("played.wav");
    writeFile(path, waveFileBytes(data, rate, channels, bits));
    openFile(path);
    return path;
}

void PlaybackTest::openFile(const std::string& path)
{
    // The prompter must hold the answer before the menu command asks for a file.
    prompter().chooseFile(path);
    platform::chooseMenuItem(state().windows.main, cmd::OpenWaveFile);
    platform::processPendingMessages();
    EXPECT_TRUE(waveToSetUp().isOpen());
    EXPECT_TRUE(prompter().boxes().empty());
}

std::string PlaybackTest::openWaveOpenForWriting(const std::vector<std::uint8_t>& data)
{
    const std::string path = dir_.file("played.wav");
    writeFile(path, waveFileBytes(data, 22050, 1, 8));
    // A second call would otherwise lose the earlier descriptor, as TearDown closes just the one
    // in writer_.
    if (writer_ >= 0) ::close(writer_);
    writer_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(writer_, 0);
    openFile(path);
    EXPECT_EQ(waveToSetUp().opened, nullptr);
    return path;
}

void PlaybackTest::press(platform::Hwnd button) { platform::clickControl(button); }

void PlaybackTest::clickCompressedView(int x)
{
    platform::sendMessage(state().windows.compressedView,
                          platform::Message::mouse(platform::MessageKind::LButtonDown, {x, 10}));
}

void PlaybackTest::markArea(int beginX, int endX)
{
    const WindowHandles& w = state().windows;
    for (const auto& [x, button] : {std::pair{beginX, transportButtons().markBeginButton},
                                    std::pair{endX, transportButtons().markEndButton}}) {
        // The click picks the column and the button then marks it, so each column needs its button
        // pressed before the next click.
        platform::sendMessage(w.expandedView, platform::Message::mouse(platform::MessageKind::LButtonDown, {x, 50}));
        platform::sendMessage(w.expandedView, platform::Message::mouse(platform::MessageKind::LButtonUp, {x, 50}));
        press(button);
    }
    EXPECT_TRUE(marksToSetUp().markedArea);
}

void PlaybackTest::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    EXPECT_TRUE(platform::pumpMessagesUntil(done, timeoutMs)) << "timed out";
}

void PlaybackTest::waitUntilIdle()
{
    waitFor([] { return !state().activity.playing && state().activity.mciDevice == 0; });
    // The condition never holds, so this pumps for the full 100 ms; its false result is expected
    // and not checked.
    platform::pumpMessagesUntil([] { return false; }, 100);
}

std::vector<bool> PlaybackTest::playWindowsEnabled() const
{
    const WindowHandles& w = state().windows;
    std::vector<bool> enabled;
    // The results keep this order: index 0 is the main window, index 4 the ClipFile Window.
    for (platform::Hwnd h : {w.main, w.compressedView, w.expandedView, w.attributes, w.clipFileWindow})
        enabled.push_back(platform::isWindowEnabled(h));
    return enabled;
}

}  // namespace ardeko::test
