/*
 * Feeds arbitrary bytes to the WAVE reader in two passes: a plain read, which must leave the
 * program state untouched, and a document load, which fills that state. Each pass resets the state
 * first, so neither sees what the other or an earlier input left. Boxes raised on the way are
 * answered without a user.
 */
#include "fuzz/fuzz_entries.h"
#include "fuzz/memory_file.h"

#include <memory>

#include "core/program_state.h"
#include "platform/windows/prompter.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "storage/wave_document.h"
#include "storage/wave_file.h"
#include "storage/wave_document_testing.h"

namespace ardeko::fuzz {

namespace {

// Answers every box as a user who clicks the default button, and shows nothing.
class SilentPrompter final : public platform::Prompter {
public:
    platform::Answer messageBox(const platform::MessageBoxRequest& request) override
    {
        return request.buttons == platform::Buttons::YesNo ? platform::Answer::No
                                                           : platform::Answer::Ok;
    }
    void beep() override {}
    std::optional<platform::FileDialogResult> fileDialog(const platform::FileDialogRequest&) override
    {
        return std::nullopt;
    }
};

// The format query always accepts PCM, so every input reaches the data chunk.
void prepare()
{
    // The static initialiser runs once per process, on the first input; later inputs keep the same
    // prompter and override.
    static const bool prepared = [] {
        platform::setPrompter(std::make_unique<SilentPrompter>());
        platform::overrideOutputAvailable(true);
        return true;
    }();
    (void)prepared;
}

void readOnce(const MemoryFile& file)
{
    resetProgramState();
    const WaveRead read = ReadWaveFile(file.path());
    if (read) {
        require(read.dataBytes() > 0 && read.format.has_value(), "a read without data or format");
        // A file spends at least 44 bytes on headers: 12 for RIFF, 24 for the format chunk and 8
        // for the data chunk header. A 100-byte file can thus yield at most 56 bytes. The sum is
        // done in 64 bits so that it cannot wrap.
        require(std::uint64_t{read.dataBytes()} + 44 <= file.size(), "more data than the file can hold");
    } else {
        require(read.buffer.empty(), "a failed read handed over a buffer");
    }
    require(!waveToSetUp().isOpen() && waveToSetUp().bitsPerSample == 0 && waveToSetUp().dataBytes == 0,
            "the reader changed the program");
}

void readAsCurrentWaveFile(const MemoryFile& file)
{
    resetProgramState();
    if (loadDocument(file.path())) {
        const CurrentWave& w = waveToSetUp();
        require(w.dataBytes > 0 && w.dataBytes == w.buffer.size(), "the buffer and the data size differ");
        require(w.channels == 1 || w.channels == 2, "a channel count the program cannot hold");
        require(w.bitsPerSample == 8 || w.bitsPerSample == 16, "a sample width the program cannot hold");
    }
}

}  // namespace

int waveReader(const std::uint8_t* data, std::size_t size)
{
    prepare();
    const MemoryFile file(data, size);
    readOnce(file);
    readAsCurrentWaveFile(file);
    resetProgramState();
    return 0;
}

}  // namespace ardeko::fuzz
