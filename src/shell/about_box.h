// The Help menu: the About box with the logo and the product line, and the help contents.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

// Runs the About dialog modally, owned by the window: 1 when it ran, 0 when it could not.
int showAbout(platform::Hwnd owner);
// The About dialog's procedure: paints the logo and the product line; OK ends it.
long ABOUT_OLDDLGPROC(platform::Hwnd dialog, const platform::Message& message);

// About Ardeko: every window but the dialog stays disabled until its OK.
void aboutArdekoCommand();
// Contents: the help file's contents page.
void helpContentsCommand();

}  // namespace ardeko
