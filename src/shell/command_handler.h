// The command handler: every menu command, with its guards, dispatched to the operation
// that owns it.
#pragma once

#include "platform/windows/types.h"

namespace ardeko {

long commandHandler(int commandId);
// True when the user could choose the command now: no box or dialog is up, no mode greys
// its menu item and its preconditions hold (for Open WaveFile: nothing plays).
bool commandCouldBeChosenNow(int commandId);

}  // namespace ardeko
