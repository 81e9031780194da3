// Deleting a file the user asked to delete, and telling the user when it stays.
#pragma once

#include <string>

namespace ardeko {

// Deletes the file. A file that was already missing is no error; one that exists and
// cannot be deleted is named in an error box, and false is returned.
bool DeleteFileReporting(const std::string& path);

}  // namespace ardeko
