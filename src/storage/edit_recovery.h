// Edit Levels that outlive a crash: each run notes which WaveFile its Edit Levels belong
// to, and the next start offers the Edit Levels of a run that ended without closing back.
#pragma once

#include <vector>

#include "platform/files/system.h"

namespace ardeko {

// Keeps the note of this run's Edit Levels up to date: which WaveFile they belong to,
// how many there are and when the newest was made; no note while none is held. Called
// whenever the Edit Levels change.
void noteEditLevels();

// For each ended run that held Edit Levels, oldest first, one box naming the WaveFile and
// when: Open makes the newest level the current WaveFile with all its Edit Levels, Keep
// writes it as a WAVE file beside the WaveFile, Discard drops it. Each run is removed
// once answered.
void offerEditsOfEndedRuns(std::vector<platform::EndedRun>& runs);

}  // namespace ardeko
