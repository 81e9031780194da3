#include "views/zoom_windows.h"

#include "core/tool_window.h"

namespace ardeko {

long ZOOMMARKEDLEFTPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

long ZOOMMARKEDRIGHTPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

long ZOOMCONTROLSPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
