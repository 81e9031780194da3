// The command handler: every menu command, with its guards, dispatched to the operation
// that owns it.
#pragma once

#include <string>

#include "platform/windows/types.h"

namespace ardeko {

long commandHandler(int commandId);
// A file that the desktop hands over (another start, a drop) opens as File, Open WaveFile
// would open it, and only when that command could be chosen now: not while something
// plays, a box or dialog is up, or a mode greys the item.
void openWaveFileFromDesktop(const std::string& path);

}  // namespace ardeko
