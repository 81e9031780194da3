/*
 * Deletes a path through the platform layer and turns only the Failed result into an error box and
 * a false return.
 */
#include "core/file_delete.h"

#include <cerrno>
#include <cstring>

#include "core/modal_guard.h"
#include "platform/safe_write.h"

namespace ardeko {

bool DeleteFileReporting(const std::string& path)
{
    if (platform::deleteFile(path) != platform::DeleteResult::Failed) return true;
    // The reason is copied out of errno first, since building or showing the box could overwrite
    // it.
    const std::string reason = std::strerror(errno);
    ReportMessage("File Not Deleted",
                  "The file " + path + " could not be deleted (" + reason +
                      ").  Make sure the file and its directory can be written.",
                  platform::Icon::Error, Beep::Yes);
    return false;
}

}  // namespace ardeko
