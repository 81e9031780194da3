#include "audio/record_window.h"

#include "core/tool_window.h"

namespace ardeko {

long RECORDPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
