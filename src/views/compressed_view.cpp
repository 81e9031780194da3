#include "views/compressed_view.h"

#include "shell/program_state.h"
#include "shell/tool_window.h"

namespace ardeko {

long WAVECOMPPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    return ToolWindowDefault(window, message);
}

void RepaintPositionCursor()
{
    ProgramState& s = state();
    const Hwnd view = s.windows.compressedView;
    if (!s.wave.isOpen() || s.activity.playing || !view) return;
    s.view.progressPaint = false;
    s.view.cursorPaint = false;
    platform::updateWindow(view);
    s.view.cursorPaint = true;
    platform::invalidateRect(view, s.view.cursorRect, true);
    platform::updateWindow(view);
    s.view.cursorPaint = false;
}

}  // namespace ardeko
