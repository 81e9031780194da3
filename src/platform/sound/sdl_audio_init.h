// Private to the platform: the one lazy start of SDL's audio subsystem, shared by the
// sound devices and the output format query, the PCM formats they accept, and the way
// SDL's audio thread hands events to the message-loop thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/files/system.h"

namespace ardeko::platform {

// Starts SDL's audio subsystem on first use (without SDL's signal handlers, which would
// swallow SIGINT and SIGTERM). False while SDL cannot start it; a later call tries again.
bool sdlAudioReady();

// Uncompressed PCM, mono or stereo, 8 or 16 bits, at a rate SDL can be asked for.
bool isSupportedPcm(const PcmFormat& format);

// A handler that SDL's thread may ask the message-loop thread to run. It runs only while
// its owner still holds it, so an event that arrives after its stream was closed is
// dropped.
using SharedHandler = std::shared_ptr<const std::function<void()>>;

void runOnMessageThread(const SharedHandler& handler);

}  // namespace ardeko::platform
