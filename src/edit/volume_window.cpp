/*
 * Runs the window in which a percentage from 0 to 100 is chosen and then applied. showVolumeWindow
 * records the mode and target in the shared VolumeState and shows the window; VOLUMEPROCAPP passes
 * scrolling to scroll, which changes the percentage and has it repainted. OK goes on to
 * ScaleClipArea or changeWaveFileVolume, which get their factor from volumeFactor(), so the mode
 * has to stay set until the scaling is done.
 */
#include "edit/volume_window.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/change_notice.h"
#include "core/control_ids.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/tool_window.h"
#include "edit/volume_change.h"
#include "platform/windows/canvas.h"
#include "platform/windows/controls.h"
#include "platform/windows/prompter.h"
#include "resources/bitmaps.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::MessageKind;
using platform::ScrollCode;

constexpr Rect kPercentageRect{235, 22, 263, 32};
constexpr platform::Rgb kTextBackground{192, 192, 192};

// Empty until the Create message fills it and again after Destroy, which is why paint tests it
// before drawing.
std::optional<LazyBitmap>& box10()
{
    static std::optional<LazyBitmap> bitmap;
    return bitmap;
}

// The bitmap and label flags work once: showVolumeWindow sets them, and the next paint draws those
// parts and clears them. Repaints caused by scrolling then draw only the number.
void paint(platform::Canvas& canvas)
{
    VolumeState& v = volumeState();
    if (v.bitmap && box10()) canvas.drawBitmap(box10()->get(), 28, 15);
    v.bitmap = false;
    canvas.setTextBackground(kTextBackground);
    canvas.setTextColor(platform::kBlack);
    canvas.setFont(platform::Font::System);
    // scroll invalidates without erasing, so the new digits and the spaces after them must cover
    // the old ones with their own background.
    canvas.setOpaqueText(true);
    if (v.increaseLabel) {
        canvas.text(61, 19, "Percentage To Increase:");
        v.increaseLabel = false;
    } else if (v.decreaseLabel) {
        canvas.text(61, 19, "Percentage To Decrease:");
        v.decreaseLabel = false;
    }
    canvas.text(235, 19, std::to_string(v.percentage));
    // Spaces over the digits a longer value left behind.
    if (v.percentage < 10)
        canvas.text(243, 19, "      ");
    else if (v.percentage < 100)
        canvas.text(250, 19, "   ");
}

// The scroll code arrives in message.id and the thumb's position in message.code.
void scroll(platform::Hwnd window, const platform::Message& message)
{
    VolumeState& v = volumeState();
    int p = v.percentage;
    switch (static_cast<ScrollCode>(message.id)) {
    case ScrollCode::LineLeft: p -= 1; break;
    case ScrollCode::LineRight: p += 1; break;
    case ScrollCode::PageLeft: p -= 10; break;
    case ScrollCode::PageRight: p += 10; break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: p = message.code; break;
    case ScrollCode::Top: p = 0; break;
    case ScrollCode::Bottom: p = 100; break;
    // Ends a scroll without a new value, so nothing is repainted.
    case ScrollCode::EndScroll: return;
    }
    // Steps may overshoot: a page left from 5 gives -5, which is held at 0.
    v.percentage = static_cast<std::int16_t>(std::clamp(p, 0, 100));
    if (const Hwnd bar = volumeWindows().volumeScrollBar) platform::setScrollPos(bar, v.percentage);
    platform::invalidateRect(window, kPercentageRect, false);
    platform::updateWindow(window);
}

void resetMode()
{
    volumeState().mode = VolumeMode::None;
}

void hide(platform::Hwnd window)
{
    enableWindows();
    platform::showWindow(window, platform::Show::Hide);
}

void ok(platform::Hwnd window)
{
    ProgramState& s = state();
    VolumeState& v = volumeState();
    // This choice would make the factor 0 and turn every sample into silence. Mode and percentage
    // are kept, so the user can correct the value.
    if (v.mode == VolumeMode::Decrease && v.percentage == 100) {
        // The guard stays on: the window asks again once the box is gone.
        platform::enableWindow(window, false);
        reportMessageInsideGuard("Audio Loss Error",
                                 "You may not decrease the volume 100% as a total audio loss of "
                                 "this file will occur.",
                                 platform::Icon::Error, Beep::Yes);
        platform::enableWindow(window, true);
        return;
    }
    // Hiding leaves mode, percentage and target alone; the steps below still need them.
    hide(window);
    announce(Change::WindowHidden);
    if (const Hwnd controls = s.windows.manipControls) platform::updateWindow(controls);

    if (v.clipAreaTarget) {
        const platform::Answer answer = ReportMessage(
            "Volume Change Permanent",
            "As a reminder...any volume changes made to ClipAreas are permanent!  Do you wish "
            "to proceed?",
            platform::Icon::Error, Beep::Yes, platform::Buttons::YesNo);
        if (answer == platform::Answer::Yes) {
            ScaleClipArea();
        } else {
            // After a Yes, ScaleClipArea clears mode and target; after any other answer it has to
            // be done here.
            resetMode();
            v.clipAreaTarget = false;
        }
        return;
    }
    changeWaveFileVolume();
    // Must follow the change, which reads the mode through volumeFactor().
    resetMode();
}

}  // namespace

VolumeState& volumeState() { return ownedState<VolumeState>(); }
VolumeWindows& volumeWindows() { return ownedState<VolumeWindows>(); }

// Percent of the original volume: 30 gives 70 in Decrease mode and 130 in any other. Clearing the
// mode too early would therefore turn a decrease into an increase.
int volumeFactor()
{
    const VolumeState& v = volumeState();
    return v.mode == VolumeMode::Decrease ? 100 - v.percentage : 100 + v.percentage;
}

void showVolumeWindow(VolumeMode mode, bool clipAreaTarget)
{
    const Hwnd window = volumeWindows().volumeSlider;
    if (!window) return;
    // Sent while the window is still to be shown, so that each use starts at 0: the Top code sets
    // the percentage and moves the bar along with it.
    platform::sendMessage(window, platform::Message::scroll(ScrollCode::Top, volumeWindows().volumeScrollBar));
    if (document().marks().positionIndicated) {
        document().dropIndication();
        announce(Change::IndicationDropped);
    }
    VolumeState& v = volumeState();
    v.increaseLabel = mode == VolumeMode::Increase;
    v.decreaseLabel = mode == VolumeMode::Decrease;
    v.bitmap = true;
    v.mode = mode;
    v.clipAreaTarget = clipAreaTarget;
    platform::showWindow(window, platform::Show::Show);
    // Showing an already drawn window repaints nothing; the labels may be new.
    platform::invalidateRect(window, std::nullopt, true);
    platform::updateWindow(window);
    // Undone by hide(), which both OK and Cancel go through.
    disableWindows();
}

long VOLUMEPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    switch (message.kind) {
    case MessageKind::Create:
        box10().emplace(BitmapName::Box10);
        return 0;
    case MessageKind::Destroy:
        box10().reset();
        return 0;
    case MessageKind::Paint:
        if (message.canvas) paint(*message.canvas);
        return 0;
    case MessageKind::HScroll:
        scroll(window, message);
        return 0;
    case MessageKind::Command:
        if (message.id == ctl::VolumeOk) {
            ok(window);
        } else if (message.id == ctl::VolumeCancel) {
            // Cancel scales nothing; dropping the mode ends the request.
            hide(window);
            resetMode();
        }
        return 0;
    default:
        return toolWindowDefaultNoScreenSaver(window, message);
    }
}

}  // namespace ardeko
