// State that a window or feature owns, kept in the folder that owns it, with one instance
// for the process; resetProgramState() puts every piece back to its initial value.
#pragma once

namespace ardeko {

// Puts a piece of state back to its initial value on resetProgramState().
void registerStateReset(void (*reset)());
// Runs every registered reset (resetProgramState() does).
void resetOwnedState();

// The one instance of a piece of state that a window or feature owns. The owner wraps it
// in an accessor of its own (`Recorder& recorder() { return ownedState<Recorder>(); }`).
template <class T>
T& ownedState()
{
    static T instance;
    static const bool registered = (registerStateReset([] { instance = T{}; }), true);
    (void)registered;
    return instance;
}

}  // namespace ardeko
