// For tests and benchmarks only: the document's fields to set a case up directly.
#pragma once

#include "storage/wave_document.h"

namespace ardeko {

struct WaveDocumentTestAccess {
    static CurrentWave& wave() { return document().wave_; }
    static Marks& marks() { return document().marks_; }
    static EditLevels& edits() { return document().edits_; }
};

inline CurrentWave& waveToSetUp() { return WaveDocumentTestAccess::wave(); }
inline Marks& marksToSetUp() { return WaveDocumentTestAccess::marks(); }
inline EditLevels& editsToSetUp() { return WaveDocumentTestAccess::edits(); }

}  // namespace ardeko
