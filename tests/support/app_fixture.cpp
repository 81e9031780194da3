#include "support/app_fixture.h"

#include "core/program_state.h"
#include "platform/safe_write.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace ardeko::test {

void AppTest::SetUp()
{
    resetProgramState();
}

void AppTest::startApp(const std::optional<std::string>& file)
{
    startup_ = startArdeko(file);
    platform::processPendingMessages();
}

void AppTest::TearDown()
{
    if (platform::isWindow(state().windows.main)) platform::destroyWindow(state().windows.main);
    platform::processPendingMessages();
    startup_.reset();
    platform::unregisterAllClasses();
    platform::overrideFreeMemory(std::nullopt);
    platform::overrideFreeAddressSpace(std::nullopt);
    platform::overrideDriveType(std::nullopt);
    platform::overrideOutputAvailable(std::nullopt);
    platform::overrideDiskFault(std::nullopt);
    resetProgramState();
}

}  // namespace ardeko::test
