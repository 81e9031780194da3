#include "clips/clipfile_window.h"

#include "core/tool_window.h"

namespace ardeko {

long CLIPAREASPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
