/*
 * Answers a few messages with 0 and passes the rest to platform::defWindowProc; the second
 * function filters one request first, then relies on the first for everything else.
 */
#include "core/tool_window.h"

#include "core/program_state.h"

namespace ardeko {

long toolWindowDefault(platform::Hwnd window, const platform::Message& message)
{
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::NcLButtonDown:
        // Returning 0 here keeps the press from the platform's default handling, which would begin
        // a caption drag.
        platform::setFocus(window);
        return 0;
    case MessageKind::SysCommand:
        if (message.id == static_cast<int>(platform::SysCommand::ScreenSave) &&
            state().activity.playing)
            return 0;
        return platform::defWindowProc(window, message);
    case MessageKind::Command:
        return 0;
    default:
        return platform::defWindowProc(window, message);
    }
}

long toolWindowDefaultNoScreenSaver(platform::Hwnd window, const platform::Message& message)
{
    if (message.kind == platform::MessageKind::SysCommand &&
        message.id == static_cast<int>(platform::SysCommand::ScreenSave))
        return 0;
    return toolWindowDefault(window, message);
}

}  // namespace ardeko
