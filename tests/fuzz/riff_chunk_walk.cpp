/*
 * Runs arbitrary bytes, held in a memory file, through the RIFF chunk scan and then through
 * opening as a waveaudio device, and checks that the two agree. The offsets the scan reports must
 * stay inside the input, and a file the device opens must be one where the scan found a data
 * chunk.
 */
#include "fuzz/fuzz_entries.h"
#include "fuzz/memory_file.h"

#include "platform/sound/audio.h"
#include "platform/files/riff.h"

namespace ardeko::fuzz {

int riffChunkWalk(const std::uint8_t* data, std::size_t size)
{
    const MemoryFile file(data, size);
    const platform::WaveLayout layout = platform::scanWaveFile(file.fd(), file.size());
    if (layout.format) {
        require(layout.isRiffWave, "a format chunk outside a RIFF WAVE file");
        // 20 is the least possible offset: 12 bytes of RIFF header, then 8 of chunk header.
        require(layout.format->offset >= 20 && layout.format->offset <= file.size(),
                "the format chunk starts outside the file");
        if (const auto record = platform::readFormatRecord(file.fd(), file.size(), *layout.format))
            require(layout.format->offset + 16 <= file.size(), "a format record past the end");
    }
    if (layout.data) {
        require(layout.formatComplete, "a data chunk after an incomplete format chunk");
        require(layout.data->offset > layout.format->offset && layout.data->offset <= file.size(),
                "the data chunk starts outside the file");
    }

    const platform::AudioOpenResult device = platform::openWaveElement(file.path());
    if (device.ok()) {
        require(layout.data.has_value(), "the device opened a file without a data chunk");
        platform::setTimeFormatSamples(device.id);
        // The result goes unchecked, as the input may hold fewer than three frames.
        platform::deleteRange(device.id, 1, 3);
        platform::close(device.id);
    }
    return 0;
}

}  // namespace ardeko::fuzz
