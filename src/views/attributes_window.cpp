#include "views/attributes_window.h"

#include "shell/tool_window.h"

namespace ardeko {

long WAVEATTRIBPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
