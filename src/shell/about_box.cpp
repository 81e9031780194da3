/*
 * Runs the About dialog and keeps the rest of the program disabled while it is up. The command
 * disables the windows first, then runs the dialog; the dialog's procedure enables them again on
 * OK, and the command does so itself only when the dialog could not run. Between messages the
 * procedure keeps the client rectangle and the logo in one shared state, filled at InitDialog,
 * read at Paint and partly released at Destroy.
 */
#include "shell/about_box.h"

#include <optional>

#include "audio/midi_panel.h"
#include "audio/record_window.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/windows/canvas.h"
#include "platform/windows/dialog.h"
#include "platform/desktop/help_viewer.h"
#include "resources/bitmaps.h"

namespace ardeko {

namespace {

// Ties the button in the template to the Command branch of the dialog procedure.
constexpr int kOkButton = 10665;
constexpr platform::Rgb kAboutBackground{255, 255, 191};
constexpr platform::Point kLogoAt{30, 27};
constexpr platform::Point kProductLineAt{180, 20};
constexpr const char* kProductLine = "Ardeko - The Digital Wavorium";
constexpr const char* kHelpFile = "ardekhlp.hlp";

const platform::DialogTemplate& aboutTemplate()
{
    // Rectangles are written as left, top, left + width, top + height: the OK button runs from 17
    // to 115 across and from 93 to 109 down.
    static const platform::DialogTemplate dialog{
        "About Ardeko...",
        {60, 60, 60 + 230, 60 + 113},
        {{platform::ControlKind::PushButton, "OK", kOkButton, {17, 93, 17 + 98, 93 + 16}, true}}};
    return dialog;
}

// What the open dialog holds between its messages.
struct AboutState {
    platform::Rect client{};
    std::optional<platform::Bitmap> logo;
};

AboutState& about()
{
    // One instance serves every opening, so InitDialog must refill it each time.
    static AboutState open;
    return open;
}

// The MIDI Control Panel and the Record window are not covered by the modal guard.
void enableMidiPanelAndRecord(bool enable)
{
    // Either window may not exist, and a null handle is skipped.
    for (platform::Hwnd h : {midiPanelWindows().midiPanel, recordWindows().record}) {
        if (h) platform::enableWindow(h, enable);
    }
}

void paintAbout(platform::Canvas& canvas)
{
    // The background goes first because it fills the whole client area. The logo, 129 wide from x
    // = 30, ends at 159, left of the text that starts at 180.
    canvas.setBrush(kAboutBackground);
    canvas.rectangle(about().client);
    canvas.setDefaultBrush();
    if (about().logo) canvas.drawBitmap(*about().logo, kLogoAt.x, kLogoAt.y);
    canvas.setTextColor(platform::kBlack);
    canvas.setOpaqueText(false);
    canvas.setFont(platform::Font::System);
    canvas.text(kProductLineAt.x, kProductLineAt.y, kProductLine);
}

}  // namespace

long ABOUT_OLDDLGPROC(platform::Hwnd dialog, const platform::Message& message)
{
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::InitDialog:
        about().client = platform::clientRect(dialog);
        about().logo = loadBitmap(BitmapName::OvoLogo);
        return 1;
    case MessageKind::Paint:
        paintAbout(*message.canvas);
        return 1;
    case MessageKind::Command:
        if (message.id != kOkButton) return 0;
        // OK undoes both halves of the disabling done in aboutArdekoCommand().
        platform::endDialog(dialog, 0);
        enableWindows();
        enableMidiPanelAndRecord(true);
        return 1;
    case MessageKind::Destroy:
        about().logo.reset();
        return 1;
    default:
        return 0;
    }
}

int showAbout(platform::Hwnd owner)
{
    // OK ends the dialog with 0, which is not -1 and so counts as having run.
    return platform::runDialog(aboutTemplate(), ABOUT_OLDDLGPROC, owner) == -1 ? 0 : 1;
}

void aboutArdekoCommand()
{
    disableWindows();
    enableMidiPanelAndRecord(false);
    // Without a dialog no OK will ever arrive, so the windows must be enabled here.
    if (!showAbout(state().windows.main)) {
        enableWindows();
        enableMidiPanelAndRecord(true);
    }
}

void helpContentsCommand() { platform::showHelpContents(kHelpFile); }

}  // namespace ardeko
