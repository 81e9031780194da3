// The wait window: a static notice shown, and painted at once, before a long load, save
// or edit that blocks the message loop, and hidden by the same operation when it ends.
#pragma once

#include <cstdint>

#include "platform/windows/types.h"
#include "platform/windows/window.h"

namespace ardeko {

// Which message set the wait window paints.
enum class WaitMessage { None, Loading, LargeFileWriting, ModifiedWaveFile };

// From this many bytes on, reading back a recording or writing the Delete Marked Area
// scratch file shows the wait window. (Loads and the other edits use 2,000,000 bytes:
// kLoadWaitBytes in storage/wave_file_commands.h.)
inline constexpr std::int64_t kWriteWaitBytes = 1000000;

// The window.
struct WaitWindows {
    platform::Hwnd waitWindow = 0;
};

WaitWindows& waitWindows();

// Sets the message, shows the window and paints it before returning.
void ShowWaitWindow(WaitMessage message);
// Hides the window; the message stays as it was.
void HideWaitWindow();
// The wait window hidden again when the scope ends, however it ends: shown at once when
// given a message, or later within the scope (ShowWaitWindow, only past a size). The
// hide comes whether or not it was shown, as hiding a hidden window does nothing. hide()
// takes it down sooner, where what follows must paint without it.
class WaitWindowScope {
public:
    WaitWindowScope() = default;
    explicit WaitWindowScope(WaitMessage message) { ShowWaitWindow(message); }
    ~WaitWindowScope() { hide(); }
    WaitWindowScope(const WaitWindowScope&) = delete;
    WaitWindowScope& operator=(const WaitWindowScope&) = delete;

    void hide()
    {
        if (!open_) return;
        open_ = false;
        HideWaitWindow();
    }

private:
    bool open_ = true;
};

// The message the window paints now.
WaitMessage currentWaitMessage();

long WAITPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
