// The desktop session's message bus, before anything connects to it. Without an address
// in DBUS_SESSION_BUS_ADDRESS and without a bus at $XDG_RUNTIME_DIR/bus, libdbus starts a
// bus for the display by running dbus-launch, forking the whole program to do so; Qt's
// accessibility bridge and SDL's audio each try at start-up.
#pragma once

namespace ardeko::platform {

// First thing in main, before any thread: where no dbus-launch is installed, that start
// can only fail, so libdbus is told at once that there is no session bus (two forks and
// some 2.5 ms less at every start under a bare X server). A session bus that can be found
// or started is left to be used.
void skipSessionBusLaunchThatCannotSucceed();

}  // namespace ardeko::platform
