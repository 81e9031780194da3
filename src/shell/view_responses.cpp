#include "shell/view_responses.h"

#include "audio/loop_play.h"
#include "audio/record_window.h"
#include "clips/clip_commands.h"
#include "core/change_notice.h"
#include "views/attributes_window.h"
#include "views/compressed_view.h"
#include "views/expanded_view.h"
#include "views/marking.h"
#include "views/view_geometry.h"
#include "views/zoom_windows.h"

namespace ardeko {

namespace {

struct ViewResponse {
    Change change;
    ChangeResponse response;
};

// The views' functions as responses: most paint the same for every notice of their kind.
template <void (*paint)()>
void ignoringPayload(const ChangeNotice&)
{
    paint();
}

void repaintOverProgressStrip(const ChangeNotice& notice) { repaintAfterMarksCleared(notice.afterClear); }

// Each kind's responses in the order they run: a cursor painted before its waveform
// would be erased by it.
constexpr ViewResponse kViewResponses[] = {
    // The read-outs count from the marks: they go back to zero before the views repaint.
    {Change::MarksReset, ignoringPayload<resetLoopLength>},
    {Change::MarksReset, ignoringPayload<resetRecordCounters>},
    {Change::MarksReset, ignoringPayload<resetCompressedPaintState>},
    {Change::MarksReset, ignoringPayload<resetExpandedPaintState>},

    // The geometry first: every paint after it rests on it.
    {Change::Rescaled, ignoringPayload<RecomputeViewGeometry>},
    {Change::Rescaled, ignoringPayload<showNewWaveform>},
    {Change::Rescaled, ignoringPayload<rangeExpandedScrollAfresh>},

    // Rescaled has already shown the waveform from its start.
    {Change::Loaded, ignoringPayload<updateZoomMenuItems>},
    {Change::Loaded, ignoringPayload<repaintAttributes>},

    {Change::Closed, ignoringPayload<updateZoomMenuItems>},
    {Change::Closed, ignoringPayload<repaintCompressedWaveform>},
    {Change::Closed, ignoringPayload<repaintExpandedWaveform>},
    {Change::Closed, ignoringPayload<resetExpandedScroll>},
    {Change::Closed, ignoringPayload<repaintAttributes>},
    // The ClipFile Window's list goes after the views show no WaveFile.
    {Change::Closed, closeListWithWaveFile},

    // Every waveform column may draw a changed sample, whichever frames changed.
    {Change::SamplesChanged, ignoringPayload<repaintCompressedWaveform>},
    {Change::SamplesChanged, ignoringPayload<repaintExpandedWaveform>},
    {Change::SamplesChanged, ignoringPayload<repaintPositionCursor>},

    {Change::MarksChanged, ignoringPayload<updateZoomMenuItems>},

    {Change::IndicationDropped, ignoringPayload<eraseIndicatedLine>},

    {Change::MarkedAreaCleared, ignoringPayload<eraseMarkedAreaBands>},
    {Change::MarkedAreaCleared, ignoringPayload<updateZoomMenuItems>},
    {Change::MarkedAreaCleared, repaintOverProgressStrip},

    // The views were hidden while the cursor was placed; it is drawn at the start again.
    {Change::RecordingShown, ignoringPayload<showNewWaveform>},

    {Change::PlayStopped, ignoringPayload<stopProgressPaint>},
    {Change::ProgressBarErased, eraseProgressBar},
    {Change::PlayStartMoved, movePositionCursor},
    {Change::PlayEnded, ignoringPayload<repaintPositionCursor>},
    {Change::MainWindowRestored, ignoringPayload<repaintPositionCursor>},

    {Change::WindowHidden, ignoringPayload<paintUncoveredExpandedView>},
};

}  // namespace

void registerViewResponses()
{
    forgetChangeResponses();
    for (const ViewResponse& r : kViewResponses) respondTo(r.change, r.response);
}

}  // namespace ardeko
