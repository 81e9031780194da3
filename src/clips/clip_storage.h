// ClipAreas and ClipFiles on disk: the name rule, where a ClipArea or ClipFile of a name
// lies, and the ClipFile format.
//
// A ClipArea is a WaveFile "<name>.cpa" in the ClipArea directory (state().clipFile). A
// ClipFile "<name>.cpf" holds only names: each name's characters and a NUL byte, in list
// order, then the number of names as a signed 16-bit little-endian value; at most 32,767
// bytes. DRUM and BASS are 44 52 55 4D 00 42 41 53 53 00 02 00.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "storage/wave_file.h"

namespace ardeko {

inline constexpr const char* kClipAreaExtension = ".cpa";
inline constexpr const char* kClipFileExtension = ".cpf";
inline constexpr std::size_t kMaxClipNameChars = 8;
inline constexpr std::size_t kMaxClipFileBytes = 32767;

// Characters of a typed name (UTF-8 sequences count as one).
std::size_t clipNameLength(const std::string& name);

// A ClipArea or ClipFile name: 1 to 8 characters, each an ASCII letter or digit or one of
// _ - ! # $ % & ' ( ) @ ^ { } ~ `, so never a separator, a dot, a space or a control
// character. Only such names are ever made into paths.
bool isValidClipName(const std::string& name);

// The ClipArea directory, a '/' (none when the directory is the root "/"), the name and
// the extension, written as the one file of that name on disk is written whatever its
// case (as given when there is none, or several none of which is exact). Empty for a name
// that is not valid, so that it reaches no file.
std::string ClipAreaPath(const std::string& name, const std::string& extension);
// A file of the name and extension lies in the ClipArea directory, in any case.
bool clipNameTaken(const std::string& name, const std::string& extension);
// The file names in the ClipArea directory that the name and extension mean: the one of
// exactly that spelling, else every one that differs only in case (several: ambiguous).
// None for a name that is not valid.
std::vector<std::string> clipFilesNamed(const std::string& name, const std::string& extension);

// The bytes of a ClipFile listing the names.
std::vector<std::uint8_t> clipFileImage(const std::vector<std::string>& names);
// The names a ClipFile image lists, as stored (not checked against the name rule);
// nullopt for an image under 2 or over 32,767 bytes, a count that is not positive, more
// names counted than stored, or a name without its NUL.
std::optional<std::vector<std::string>> parseClipFile(const std::vector<std::uint8_t>& image);

// Whether a ClipFile of the ClipFile list box's entries (and the open ClipFile's ambiguous
// names) and the name after them stays within 32,767 bytes, so that it can be read back.
bool clipFileHoldsAnother(const std::string& name);

// Replaces the ClipFile at path with the entries of the ClipFile list box and then the
// open ClipFile's ambiguous names, as a whole or not at all. A failure is told in a box; false then.
bool WriteClipFile(const std::string& path);
// The names of the ClipFile at path. A file that cannot be read or is not a ClipFile is
// refused with a box naming it; nullopt then.
std::optional<std::vector<std::string>> ReadClipFile(const std::string& path);
// The same without a word to the user.
std::optional<std::vector<std::string>> clipFileNames(const std::string& path);

// Reads the selected ClipArea as a WaveFile; the reader tells the user of a failure.
WaveRead ReadClipArea();

}  // namespace ardeko
