// The command handler: every menu command, with its guards, dispatched to the operation
// that owns it.
#pragma once

#include "platform/types.h"

namespace ardeko {

long CommandHandler(platform::Hwnd window, int commandId);

}  // namespace ardeko
