#include "shell/view_responses.h"

#include "core/change_notice.h"
#include "views/attributes_window.h"
#include "views/compressed_view.h"
#include "views/expanded_view.h"
#include "views/zoom_windows.h"

namespace ardeko {

namespace {

struct ViewResponse {
    Change change;
    ChangeResponse response;
};

// Each kind's responses in the order they run: a cursor painted before its waveform
// would be erased by it.
constexpr ViewResponse kViewResponses[] = {
    // RecomputeViewGeometry has already shown the waveform from its start.
    {Change::Loaded, updateZoomMenuItems},
    {Change::Loaded, repaintAttributes},

    {Change::Closed, updateZoomMenuItems},
    {Change::Closed, repaintCompressedWaveform},
    {Change::Closed, repaintExpandedWaveform},
    {Change::Closed, resetExpandedScroll},
    {Change::Closed, repaintAttributes},

    {Change::EditedInPlace, repaintCompressedWaveform},
    {Change::EditedInPlace, repaintExpandedWaveform},
    {Change::EditedInPlace, repaintPositionCursor},

    {Change::MarksChanged, updateZoomMenuItems},

    {Change::RecordingShown, repaintCompressedWaveform},
    {Change::RecordingShown, repaintPositionCursor},
};

}  // namespace

void registerViewResponses()
{
    forgetChangeResponses();
    for (const ViewResponse& r : kViewResponses) respondTo(r.change, r.response);
}

}  // namespace ardeko
