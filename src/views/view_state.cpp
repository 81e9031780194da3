#include "views/view_state.h"

#include "core/program_state.h"

namespace ardeko {

ViewState& viewState() { return ownedState<ViewState>(); }

}  // namespace ardeko
