/*
 * Brings the whole program up and down within one test process, resetting the program state before
 * the first start and after each stop so that each start begins from reset state.
 */
#include "support/app_fixture.h"

#include "core/program_state.h"
#include "platform/files/safe_write.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"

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

void AppTest::stopApp()
{
    // The window may be gone already, closed by the test or never made.
    if (platform::isWindow(state().windows.main)) platform::destroyWindow(state().windows.main);
    platform::processPendingMessages();
    startup_.reset();
    platform::unregisterAllClasses();
    resetProgramState();
}

void AppTest::restartApp()
{
    stopApp();
    startApp();
}

void AppTest::TearDown()
{
    stopApp();
    // stopApp does not lift these itself, so they outlast its part of a restart.
    platform::overrideFreeMemory(std::nullopt);
    platform::overrideFreeAddressSpace(std::nullopt);
    platform::overrideDriveType(std::nullopt);
    platform::overrideOutputAvailable(std::nullopt);
    platform::overrideDiskFault(std::nullopt);
    resetProgramState();
}

}  // namespace ardeko::test
