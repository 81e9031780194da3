#include "audio/record_window.h"

#include "shell/tool_window.h"

namespace ardeko {

long RECORDPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
