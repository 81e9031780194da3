/*
 * Gives the views access to their shared ViewState through ownedState.
 */
#include "views/view_state.h"

#include "core/owned_state.h"

namespace ardeko {

ViewState& viewState() { return ownedState<ViewState>(); }

}  // namespace ardeko
