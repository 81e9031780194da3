/*
 * Parses one input twice, from its bytes and through a file path, aborting if the answers differ,
 * then turns accepted names into paths and sends the valid ones through writing and parsing again.
 */
#include "fuzz/fuzz_entries.h"
#include "fuzz/memory_file.h"

#include <vector>

#include "clips/clip_storage.h"

namespace ardeko::fuzz {

int clipFileReader(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> image(data, data + size);
    const auto parsed = parseClipFile(image);
    const MemoryFile file(data, size);
    require(clipFileNames(file.path()) == parsed, "the file and its bytes read differently");
    if (!parsed) return 0;
    require(!parsed->empty() && size >= 2 && size <= kMaxClipFileBytes, "an impossible ClipFile passed");

    // The expected paths below are built on this directory, so it is set before the first
    // ClipAreaPath call.
    state().clipFile.clipAreaDirectory = "/clips";
    std::vector<std::string> valid;
    for (const std::string& name : *parsed) {
        const std::string path = ClipAreaPath(name, kClipAreaExtension);
        if (!isValidClipName(name)) {
            require(path.empty(), "a name outside the rule was made into a path");
            continue;
        }
        require(path == "/clips/" + name + kClipAreaExtension, "a valid name left its directory");
        valid.push_back(name);
    }
    // Skipped when no name was valid, because an accepted list holds at least one name.
    if (!valid.empty()) require(parseClipFile(clipFileImage(valid)) == valid, "the names do not round-trip");
    return 0;
}

}  // namespace ardeko::fuzz
