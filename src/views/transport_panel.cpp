/*
 * Passes each message unchanged to the shared tool window default.
 */
#include "views/transport_panel.h"

#include "shell/tool_window.h"

namespace ardeko {

long WAVEMANIPPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
