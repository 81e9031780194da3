#include "edit/volume_window.h"

#include "core/tool_window.h"

namespace ardeko {

long VOLUMEPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
