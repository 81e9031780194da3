/*
 * Holds the shared instance; a reset assigns a fresh value in place, so references stay valid.
 */
#include "core/program_state.h"

namespace ardeko {

namespace {
ProgramState& instance()
{
    static ProgramState s;
    return s;
}
}  // namespace

ProgramState& state() { return instance(); }

void resetProgramState()
{
    instance() = ProgramState{};
    resetOwnedState();
}

}  // namespace ardeko
