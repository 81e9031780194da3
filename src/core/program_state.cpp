#include "core/program_state.h"


namespace ardeko {

namespace {
ProgramState& instance()
{
    static ProgramState s;
    return s;
}

std::vector<void (*)()>& stateResets()
{
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

ProgramState& state() { return instance(); }

void registerStateReset(void (*reset)()) { stateResets().push_back(reset); }

void resetProgramState()
{
    instance() = ProgramState{};
    for (void (*reset)() : stateResets()) reset();
}

}  // namespace ardeko
