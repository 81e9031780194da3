#include "views/expanded_view.h"

#include "shell/tool_window.h"

namespace ardeko {

long WAVEDUALPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
