#include "storage/wave_document.h"

#include "core/change_notice.h"
#include "core/program_state.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/menu.h"

namespace ardeko {

void closeCurrentWaveFile()
{
    ProgramState& s = state();
    if (!s.wave.isOpen()) return;
    s.wave.buffer.reset();
    s.wave.opened.reset();
    resetViewState();
    s.wave.path.clear();
    s.wave.displayedName = kNoFileSelected;
    announce(Change::Closed);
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
        clearMarkedAreaState();
        announce(Change::MarksChanged);
    }
    closeCurrentWaveFile();
    s.wave.path.clear();
    s.wave.buffer.reset();
    s.wave.opened.reset();
    s.wave.displayedName = kNoFileSelected;
    announce(Change::Closed);
}

}  // namespace ardeko
