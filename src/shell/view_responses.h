// What the views (and the windows with read-outs of the marks) do for each kind of change
// the model announces.
#pragma once

namespace ardeko {

// Registers the views' responses afresh (earlier registrations are dropped, so a second
// start-up in the same process does not paint twice).
void registerViewResponses();

}  // namespace ardeko
