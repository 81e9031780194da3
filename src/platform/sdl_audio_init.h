// Private to the platform: the one lazy start of SDL's audio subsystem, shared by the
// sound devices and the output format query, and the PCM formats they accept.
#pragma once

#include "platform/system.h"

namespace ardeko::platform {

// Starts SDL's audio subsystem on first use (without SDL's signal handlers, which would
// swallow SIGINT and SIGTERM). False while SDL cannot start it; a later call tries again.
bool sdlAudioReady();

// Uncompressed PCM, mono or stereo, 8 or 16 bits, at a rate SDL can be asked for.
bool isSupportedPcm(const PcmFormat& format);

}  // namespace ardeko::platform
