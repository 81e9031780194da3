#include "storage/wave_document.h"

#include "core/program_state.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/menu.h"
#include "views/zoom_windows.h"

namespace ardeko {

namespace {
void repaint(Hwnd window, std::optional<Rect> area)
{
    if (!window) return;
    platform::invalidateRect(window, area, true);
    platform::updateWindow(window);
}

}  // namespace

void RepaintWaveViews()
{
    const WindowHandles& w = state().windows;
    repaint(w.compressedView, kCompressedWaveArea);
    repaint(w.expandedView, kExpandedDrawingArea);
}

void ResetExpandedScroll()
{
    const WindowHandles& w = state().windows;
    if (w.expandedScrollBar) platform::setScrollRange(w.expandedScrollBar, 0, 0);
    if (w.expandedView) {
        platform::sendMessage(w.expandedView,
                              platform::Message::scroll(platform::ScrollCode::Top, w.expandedScrollBar));
    }
}

void RepaintAttributes() { repaint(state().windows.attributes, std::nullopt); }

void CloseCurrentWaveFile()
{
    ProgramState& s = state();
    if (!s.wave.isOpen()) return;
    s.wave.buffer.reset();
    ResetViewState();
    UpdateZoomMenuItems();
    s.wave.path.clear();
    s.wave.displayedName = kNoFileSelected;
    RepaintWaveViews();
    ResetExpandedScroll();
    RepaintAttributes();
    const WindowHandles& w = s.windows;
    if (w.clipList && platform::listCount(w.clipList) != 0 && w.main) {
        platform::sendMessage(w.main, platform::Message::command(cmd::CloseClipFile));
    }
}

void closeDocument()
{
    ProgramState& s = state();
    if (s.marks.beginMarked) {
        s.marks.scrollStepCount = 0;
        ClearMarkedAreaState();
        UpdateZoomMenuItems();
    }
    CloseCurrentWaveFile();
    s.wave.path.clear();
    s.wave.buffer.reset();
    s.wave.displayedName = kNoFileSelected;
    RepaintWaveViews();
    ResetExpandedScroll();
    RepaintAttributes();
}

}  // namespace ardeko
