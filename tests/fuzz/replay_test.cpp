// Every seed and every saved reproducer of every fuzz target, run through the target's
// entry function in the ordinary build: a parser fault found once stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_entries.h"

namespace ardeko::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplayTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplayTest, EverySeedAndReproducerRunsCleanly)
{
    const Target target = GetParam();
    const fs::path root = ARDEKO_FUZZ_DIR;
    std::size_t seeds = 0;
    for (const char* folder : {"corpus", "crashes"}) {
        const fs::path dir = root / folder / target.name;
        if (!fs::is_directory(dir)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            const std::vector<std::uint8_t> bytes = contents(entry.path());
            EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0);
            if (std::string(folder) == "corpus") ++seeds;
        }
    }
    EXPECT_GT(seeds, 0u) << "no seeds for " << target.name << ": run tests/fuzz/make_seeds.py";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ardeko::fuzz
