// Telling libdbus there is no session bus only where starting one cannot succeed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/desktop/session_bus.h"
#include "support/temp_dir.h"

namespace ardeko::platform {
namespace {

// Sets a variable for the test and puts the old value back afterwards.
class ScopedVariable {
public:
    // A value of nullopt unsets the variable. The old value is copied into a string before the
    // change, because setenv may invalidate the pointer getenv returned.
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A variable that was unset before is unset again, which a program can tell apart from an
    // empty one.
    ~ScopedVariable()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name has to outlive the object; the test passes
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Returns the socket through a reference because ASSERT needs a void function. Binding is enough
// to make the socket file appear; nothing listens on it. The caller closes the descriptor.
void listenAt(const std::string& path, int& socketOut)
{
    socketOut = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and one byte is held back, so the path stays zero-terminated; a
    // longer path would be cut.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(socketOut, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

struct BusCase {
    const char* name;
    std::optional<std::string> address;  // DBUS_SESSION_BUS_ADDRESS before
    bool busSocket;                      // a socket at $XDG_RUNTIME_DIR/bus
    bool busFile;                        // a plain file there instead
    bool dbusLaunchInstalled;
    // nullopt means that the variable must still be unset.
    std::optional<std::string> addressAfter;
};

// GoogleTest finds this by its name and prints the case's name in place of its raw bytes.
void PrintTo(const BusCase& c, std::ostream* out) { *out << c.name; }

class SessionBusTest : public ::testing::TestWithParam<BusCase> {};

TEST_P(SessionBusTest, NoBusIsSaidOnlyWhenNoneCanBeFoundOrStarted)
{
    const BusCase& c = GetParam();
    const test::TempDir runtime, tools;
    int socket = -1;
    if (c.busSocket) listenAt(runtime.file("bus"), socket);
    if (c.busFile) test::writeFile(runtime.file("bus"), {1});
    if (c.dbusLaunchInstalled) {
        test::writeFile(tools.file("dbus-launch"), {'#', '!'});
        // A search of PATH runs executable files only, so the launcher gets its execute bit.
        std::filesystem::permissions(tools.file("dbus-launch"), std::filesystem::perms::owner_all);
    }
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
    const ScopedVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    // Replaces the whole PATH, so that a dbus-launch installed on the machine cannot decide the
    // result. The missing first directory makes the search go on to the second.
    const ScopedVariable path("PATH", "/nowhere:" + tools.path().string());

    skipSessionBusLaunchThatCannotSucceed();

    const char* after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Maps a null result to nullopt, so that an unset variable and an empty one do not compare
    // equal.
    EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, c.addressAfter);
    if (socket >= 0) ::close(socket);
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionBusTest,
    ::testing::Values(
        BusCase{"AddressGiven", "unix:path=/run/user/1000/bus", false, false, false, "unix:path=/run/user/1000/bus"},
        BusCase{"BusInTheRuntimeDirectory", std::nullopt, true, false, false, std::nullopt},
        BusCase{"DbusLaunchCanStartOne", std::nullopt, false, false, true, std::nullopt},
        BusCase{"NoBusAndNoWayToStartOne", std::nullopt, false, false, false, "disabled:"},
        BusCase{"AFileNamedBusIsNoBus", std::nullopt, false, true, false, "disabled:"},
        BusCase{"EmptyAddressIsNoAddress", "", false, false, false, "disabled:"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ardeko::platform
