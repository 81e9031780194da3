// The fixed window layout: every window class, every tool window at its place on the
// 640 x 480 screen, and every child control with its text and id.
#pragma once

#include "core/control_ids.h"
#include "platform/windows/types.h"

namespace ardeko {

inline constexpr platform::Rgb kMainBackground{64, 64, 64};
inline constexpr const char* kMainCaption = "Ardeko - The Digital Wavorium";

// Registers the main window class; false when it cannot be registered.
bool registerMainClass();
// For each tool window class in table order: register it and, when that succeeds,
// create its window and children and store every handle with its window's state.
void createToolWindows(platform::Hwnd mainWindow);

}  // namespace ardeko
