#include "fuzz/fuzz_entries.h"
#include "fuzz/memory_file.h"

#include <memory>

#include "platform/sound/midi_file.h"

namespace ardeko::fuzz {

int midiFileCheck(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so a read past its end is caught.
    const auto copy = std::make_unique<std::uint8_t[]>(size);
    std::copy(data, data + size, copy.get());
    const auto midi = platform::playableMidiData(copy.get(), size);
    if (midi) {
        require(!midi->empty() && midi->size() <= size, "the MIDI data is not made of the file");
        // What the synthesizer is given passes the check again, unchanged.
        require(platform::playableMidiData(midi->data(), midi->size()) == midi,
                "the check does not accept its own answer");
    }
    return 0;
}

}  // namespace ardeko::fuzz
