#include "audio/midi_panel.h"

#include "core/tool_window.h"

namespace ardeko {

long MIDIPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

}  // namespace ardeko
