#include "audio/loop_play.h"

#include "shell/tool_window.h"

namespace ardeko {

long LOOPPLAYPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
