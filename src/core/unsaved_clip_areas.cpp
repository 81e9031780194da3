/*
 * Asks before unsaved list entries are lost; a missing or empty list, or a saved ClipFile, passes
 * without a prompt.
 */
#include "core/unsaved_clip_areas.h"

#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/prompter.h"

namespace ardeko {

bool unsavedClipAreasMayGo()
{
    const Hwnd list = state().windows.clipList;
    // The null test comes first, so listCount is not called with a null handle.
    if (!list || platform::listCount(list) == 0 || state().clipFile.saved) return true;
    return ReportMessage("ClipFile Not Saved",
                         "The ClipAreas in the ClipFile Window are not saved in a ClipFile and "
                         "will be lost.  Do you wish to continue?",
                         platform::Icon::Question, Beep::Yes,
                         platform::Buttons::YesNo) == platform::Answer::Yes;
}

}  // namespace ardeko
