// File names are compared without regard to case, while the file systems here tell case
// apart: "lib.cpf" and "LIB.cpf" may both exist. A name means the entry written exactly
// so when there is one, otherwise the one entry that differs from it only in case.
// Two paths are compared by the file they name, not by their spelling.
#pragma once

#include <string>
#include <vector>

namespace ardeko::platform {

// The entries of the directory that a name (one path component) means: the name itself
// when an entry of exactly that name exists, otherwise every entry whose name differs
// from it only in case, sorted. Empty: no such entry; more than one: the name alone
// cannot tell which.
std::vector<std::string> filesNamed(const std::string& directory, const std::string& name);

// Whether two paths name the same file (through links and other spellings); when either
// cannot be looked up, whether they are spelt alike.
bool sameFile(const std::string& a, const std::string& b);

namespace detail {

// File names are compared without regard to case: < 0, 0 or > 0.
int compareIgnoringCase(const std::string& a, const std::string& b);
// Names that differ only in case keep one order (LIB.cpf before lib.cpf), the order in
// which the file dialogs name them.
bool lessIgnoringCase(const std::string& a, const std::string& b);

}  // namespace detail

}  // namespace ardeko::platform
