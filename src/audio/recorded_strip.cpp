#include "audio/recorded_strip.h"

#include "core/tool_window.h"

namespace ardeko {

long RECORDWAVEPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
