#include "shell/command_handler.h"

#include "platform/window.h"
#include "resources/menu.h"
#include "shell/program_state.h"

namespace ardeko {

long CommandHandler(platform::Hwnd window, int commandId)
{
    switch (commandId) {
    case cmd::Exit:
        if (state().activity.playing) return 0;
        platform::sendMessage(window, platform::Message::of(platform::MessageKind::Close));
        return 0;
    default:
        return 0;
    }
}

}  // namespace ardeko
