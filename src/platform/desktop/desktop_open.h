// Files the desktop hands to the running program: a path that a second start passes on
// over a local socket, and files dropped on its windows.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/types.h"

namespace ardeko::platform {

using PathHandler = std::function<void(const std::string& path)>;

// The longest path a second start may hand over, in bytes.
inline constexpr std::size_t kMaxHandedPathBytes = 4096;

// The first instance's end of the socket named name in the runtime directory, open to the
// same user only. Take it only while holding the instance lock: a socket left there by a
// crashed run is replaced. Every absolute path received is handed to the handler from the
// message loop, after the sender has been answered and the main window raised. A few
// senders are served at a time, and a socket that is lost is made again.
class PathReceiver {
public:
    struct Impl;
    PathReceiver(const std::string& name, PathHandler handler);
    ~PathReceiver();
    bool listening() const;
    std::string socketPath() const;

private:
    std::unique_ptr<Impl> impl_;
};

// A second start's end: hands an absolute path to the instance listening at name; true
// once that instance has taken it. False when none listens, it does not answer in a few
// seconds, or the path is not absolute or too long.
bool handPathToRunningInstance(const std::string& name, const std::string& path);

// Files dropped on the main window or any of its tool windows reach the handler from the
// message loop, the first local file of a drop only. A drop is taken as a copy, never a
// move, and refused when that file is not a regular file.
void acceptDroppedFiles(Hwnd mainWindow, PathHandler handler);

}  // namespace ardeko::platform
