// The wait window: a static notice shown, and painted at once, before a long load, save
// or edit that blocks the message loop, and hidden by the same operation when it ends.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/window.h"

namespace ardeko {

// Which message set the wait window paints.
enum class WaitMessage { None, Loading, LargeFileWriting, ModifiedWaveFile };

// From this many bytes on, reading back a recording or writing the Delete Marked Area
// scratch file shows the wait window. (Loads and the other edits use 2,000,000 bytes:
// kLoadWaitBytes in storage/open_close.h.)
inline constexpr std::int64_t kWriteWaitBytes = 1000000;

// Sets the message, shows the window and paints it before returning.
void ShowWaitWindow(WaitMessage message);
// Hides the window; the message stays as it was.
void HideWaitWindow();
// The message the window paints now.
WaitMessage CurrentWaitMessage();

long WAITPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
