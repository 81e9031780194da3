// The running program with a real WaveFile opened through File > Open, the transport
// buttons pressed as a user would, and the waits that let a play run its course.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/windows/types.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace ardeko::test {

class PlaybackTest : public AppTest {
protected:
    // Starts the program; the sound output is taken as able to play (start-up asks it).
    void SetUp() override;
    // Closes a device that a failed test left playing.
    void TearDown() override;

    // Writes data as a WAVE file and opens it; returns its path.
    std::string openWave(const std::vector<std::uint8_t>& data, std::uint32_t rate = 22050,
                         std::uint16_t channels = 1, std::uint16_t bits = 8);
    // The same while the test holds the file open for writing, as another program might:
    // the program can then only read it whole, and what it plays comes from the file.
    std::string openWaveOpenForWriting(const std::vector<std::uint8_t>& data);
    // A click on a button of the running program, refused like a user's when it is disabled.
    void press(platform::Hwnd button);
    // A click in the Compressed View, which moves the position cursor.
    void clickCompressedView(int x);
    // Indicates the columns in the Expanded View and marks them with Mrk B Clip and
    // Mrk E Clip.
    void markArea(int beginX, int endX);

    // Lets the message loop run until no play is pending: the playing flag clear and the
    // device closed. Then a little longer, so that a late second notification would show.
    void waitUntilIdle();
    // Lets the message loop run until the condition holds.
    void waitFor(const std::function<bool()>& done, int timeoutMs = 10000);

    // The main window, the Compressed View, the Expanded View, the Attributes window and
    // the ClipFile Window, enabled or not.
    std::vector<bool> playWindowsEnabled() const;

    TempDir dir_;

private:
    // Opens the file with File > Open; nothing may be refused.
    void openFile(const std::string& path);
    int writer_ = -1;
};

}  // namespace ardeko::test
