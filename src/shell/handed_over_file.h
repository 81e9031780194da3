// Files the desktop hands to the running program (another start, the file manager, a
// drop) open as File, Open WaveFile opens them, with its questions, as soon as the user
// could choose that command. While something plays, a box or dialog is up or a mode greys
// the item, the file handed over last waits for it.
#pragma once

#include <string>

namespace ardeko {

void openWaveFileFromDesktop(const std::string& path);

// The main window's timer that looks again whether the waiting file can open now.
inline constexpr int kHandedOverFileTimerId = 1;
void openWaitingHandedOverFile();
// The main window is going: nothing waits any more.
void forgetHandedOverFile();

}  // namespace ardeko
