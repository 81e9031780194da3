/*
 * Turns ClipArea and ClipFile names into paths, and lists of names into ClipFile bytes and back.
 * Path building applies the name rule first and then looks the name up in the ClipArea directory
 * held in the program state, so an invalid name ends as an empty path. Writing gathers the list
 * box entries, encodes them in memory and replaces the file from that image. Reading loads a file
 * of limited size and decodes it; the reporting and the silent reader share loader and parser and
 * differ in the message boxes.
 */
#include "clips/clip_storage.h"

#include <cstring>
#include <string_view>

#include "core/modal_guard.h"
#include "platform/windows/controls.h"
#include "platform/files/file_names.h"
#include "platform/files/safe_write.h"
#include "platform/files/riff.h"
#include "storage/wave_file.h"

namespace ardeko {

namespace {

using platform::Icon;

constexpr std::string_view kNamePunctuation = "_-!#$%&'()@^{}~`";

bool isNameCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Every byte of a UTF-8 sequence outside ASCII is refused here, so in an accepted name one
    // byte is one character.
    if (u >= 0x80) return false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return kNamePunctuation.find(c) != std::string_view::npos;
}

// The whole of a regular file, when it is at most maxBytes long; nullopt when it cannot be
// read. tooLarge tells a file over the limit apart.
std::optional<std::vector<std::uint8_t>> readSmallFile(const std::string& path,
                                                       std::size_t maxBytes, bool& tooLarge)
{
    tooLarge = false;
    const platform::InputFile file(path);
    if (!file.isOpen()) return std::nullopt;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (file.size() > maxBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    std::vector<std::uint8_t> content(static_cast<std::size_t>(file.size()));
    if (!platform::readExactly(file.fd(), 0, content.data(), content.size())) return std::nullopt;
    return content;
}

// An empty ClipArea directory puts the names at the root.
std::vector<std::string> filesNamedInClipAreaDirectory(const std::string& fileName)
{
    const std::string& directory = state().clipFile.clipAreaDirectory;
    return platform::filesNamed(directory.empty() ? "/" : directory, fileName);
}

// WriteClipFile stores this list and clipFileHoldsAnother measures it, so both must keep taking it
// from here. Without a list box the result is empty, ambiguous names included.
std::vector<std::string> listEntries()
{
    std::vector<std::string> names;
    const Hwnd list = state().windows.clipList;
    if (!list) return names;
    for (int i = 0; i < platform::listCount(list); ++i) names.push_back(platform::listText(list, i));
    const std::vector<std::string>& ambiguous = state().clipFile.ambiguousNames;
    names.insert(names.end(), ambiguous.begin(), ambiguous.end());
    return names;
}

}  // namespace

std::size_t clipNameLength(const std::string& name)
{
    std::size_t characters = 0;
    for (const char c : name) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "é", stored as C3 A9,
        // counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    return characters;
}

bool isValidClipName(const std::string& name)
{
    // The limit here is in bytes. Eight "é" are 8 characters for clipNameLength but 16 bytes here,
    // and would fail the character test anyway.
    if (name.empty() || name.size() > kMaxClipNameChars) return false;
    for (const char c : name) {
        if (!isNameCharacter(c)) return false;
    }
    return true;
}

std::string ClipAreaPath(const std::string& name, const std::string& extension)
{
    if (!isValidClipName(name)) return {};
    const std::string& directory = state().clipFile.clipAreaDirectory;
    // The directory "/clips" gives "/clips/DRUM.cpa". Both "/" and an empty directory give
    // "/DRUM.cpa", which matches the root search in filesNamedInClipAreaDirectory.
    const std::string separator = directory == "/" ? "" : "/";
    // "Drum" of a ClipFile may lie on disk as DRUM.CPA.
    const std::vector<std::string> found = clipFilesNamed(name, extension);
    return directory + separator + (found.size() == 1 ? found.front() : name + extension);
}

bool clipNameTaken(const std::string& name, const std::string& extension)
{
    return !clipFilesNamed(name, extension).empty();
}

std::vector<std::string> clipFilesNamed(const std::string& name, const std::string& extension)
{
    if (!isValidClipName(name)) return {};
    return filesNamedInClipAreaDirectory(name + extension);
}

std::vector<std::uint8_t> clipFileImage(const std::vector<std::string>& names)
{
    std::vector<std::uint8_t> image;
    for (const std::string& name : names) {
        image.insert(image.end(), name.begin(), name.end());
        image.push_back(0);
    }
    // Each name takes at least its NUL, so an image within kMaxClipFileBytes lists at most 32,765
    // names and the count fits. The size is not checked here; the callers do that. The low byte
    // goes first: 300 names (0x012C) are stored as 2C 01.
    const auto count = static_cast<std::uint16_t>(names.size());
    image.push_back(static_cast<std::uint8_t>(count));
    image.push_back(static_cast<std::uint8_t>(count >> 8));
    return image;
}

std::optional<std::vector<std::string>> parseClipFile(const std::vector<std::uint8_t>& image)
{
    if (image.size() < 2 || image.size() > kMaxClipFileBytes) return std::nullopt;
    const std::size_t namesEnd = image.size() - 2;
    // The count is signed, so FF FF reads as -1 and is refused below.
    const auto count = static_cast<std::int16_t>(image[namesEnd] | image[namesEnd + 1] << 8);
    if (count <= 0) return std::nullopt;

    std::vector<std::string> names;
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        // Every name ends with its NUL before the count.
        const auto* begin = image.data() + at;
        // The search stops at namesEnd, so a zero byte of the count is never taken for a name's
        // NUL. In 41 00 02 00 the first name is "A"; the second search has 0 bytes left, finds
        // nothing and the image is refused.
        const void* nul = std::memchr(begin, 0, namesEnd - at);
        if (!nul) return std::nullopt;
        const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - begin);
        names.emplace_back(reinterpret_cast<const char*>(begin), length);
        at += length + 1;
    }
    // Names stored beyond the count are left out without an error.
    return names;
}

bool clipFileHoldsAnother(const std::string& name)
{
    // Builds the real image to measure it, so the check follows the format by itself. With DRUM
    // listed and BASS asked about, that is 5 + 5 + 2 = 12 bytes.
    std::vector<std::string> names = listEntries();
    names.push_back(name);
    return clipFileImage(names).size() <= kMaxClipFileBytes;
}

bool WriteClipFile(const std::string& path)
{
    const std::vector<std::uint8_t> image = clipFileImage(listEntries());
    // A larger ClipFile could not be read back.
    if (image.size() > kMaxClipFileBytes) {
        ReportMessage("ClipFile Too Large",
                      "The ClipFile " + path + " would hold more than 32,767 bytes of ClipArea "
                      "names, more than a ClipFile can keep.  It has not been written.",
                      Icon::Error, Beep::Yes);
        return false;
    }
    // Position in the image, kept across calls so that the writer may fetch it in several pieces.
    std::size_t at = 0;
    const auto written = platform::writeFileReplacing(
        path, image.size(), [&](std::uint8_t* buffer, std::size_t bytes) {
            std::memcpy(buffer, image.data() + at, bytes);
            at += bytes;
            return true;
        });
    if (written == platform::WriteResult::Written) return true;
    ReportMessage("Unknown Error",
                  "An error occured while trying to write the ClipFile " + path +
                      ".  Please make sure the filename is valid and the disk is not full.",
                  Icon::Error, Beep::No);
    return false;
}

std::optional<std::vector<std::string>> clipFileNames(const std::string& path)
{
    bool tooLarge = false;
    const auto image = readSmallFile(path, kMaxClipFileBytes, tooLarge);
    return image ? parseClipFile(*image) : std::nullopt;
}

std::optional<std::vector<std::string>> ReadClipFile(const std::string& path)
{
    bool tooLarge = false;
    const auto image = readSmallFile(path, kMaxClipFileBytes, tooLarge);
    // A file over the limit is no read error: it passes this test with no image and is reported as
    // an invalid ClipFile below.
    if (!image && !tooLarge) {
        ReportMessage("Unknown Error",
                      "An error occured while trying to read the ClipFile " + path +
                          ".  Please try this operation again.",
                      Icon::Information, Beep::Yes);
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> names;
    if (image) names = parseClipFile(*image);
    if (!names) {
        ReportMessage("ClipFile Invalid",
                      path + " is not a valid ClipFile or has been damaged.  Please choose "
                             "another ClipFile.",
                      Icon::Information, Beep::Yes);
    }
    return names;
}

WaveRead ReadClipArea() { return ReadWaveFile(state().clipFile.selectedClipAreaPath); }

}  // namespace ardeko
