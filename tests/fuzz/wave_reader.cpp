/*
 * Reads one input three times through the two WAVE readers, with a silent prompter in place of
 * message boxes. The prompter and the output override are installed once per process, while the
 * program state is reset before each read and after the last. Each read must either fill the
 * buffer with exactly the reported byte count or fail and leave it empty.
 */
#include "fuzz/fuzz_entries.h"
#include "fuzz/memory_file.h"

#include <memory>

#include "core/program_state.h"
#include "platform/prompter.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "storage/wave_file.h"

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
    // The static initializer runs the lambda on the first call alone, so later inputs reuse the
    // same prompter.
    static const bool prepared = [] {
        platform::setPrompter(std::make_unique<SilentPrompter>());
        platform::overrideOutputAvailable(true);
        return true;
    }();
    (void)prepared;
}

void readOnce(const MemoryFile& file, bool plain, ReadPurpose purpose)
{
    // The reset comes before the purpose is set, since it would otherwise wipe it.
    resetProgramState();
    state().slots.purpose = purpose;
    WaveBuffer buffer;
    std::uint32_t bytes = 0, rate = 0;
    const bool read = plain ? ReadWaveFilePlain(file.path(), buffer, bytes, rate)
                            : ReadWaveFile(file.path(), buffer, bytes, rate);
    if (read) {
        require(bytes > 0 && bytes == buffer.size(), "the buffer and the data size differ");
        // The smallest header takes 44 bytes: 12 for RIFF, 24 for the format chunk, 8 for the data
        // chunk header.
        require(std::uint64_t{bytes} + 44 <= file.size(), "more data than the file can hold");
    } else {
        require(buffer.size() == 0, "a failed read handed over a buffer");
    }
}

}  // namespace

int waveReader(const std::uint8_t* data, std::size_t size)
{
    prepare();
    const MemoryFile file(data, size);
    readOnce(file, false, ReadPurpose::CurrentWaveFile);
    readOnce(file, false, ReadPurpose::MixFile);
    readOnce(file, true, ReadPurpose::CurrentWaveFile);
    resetProgramState();
    return 0;
}

}  // namespace ardeko::fuzz
