// The libFuzzer program of one target; ARDEKO_FUZZ_ENTRY names its entry function.
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz_entries.h"
#include "platform/windows/window.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static const auto app = std::make_unique<ardeko::platform::Application>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ardeko::fuzz::ARDEKO_FUZZ_ENTRY(data, size);
}
