// A test case that starts the whole program as start-up does (every window, the menu)
// and takes it down again afterwards, with message boxes and dialogs answered by the
// test prompter.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/startup.h"
#include "support/test_prompter.h"

namespace ardeko::test {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs start-up (with a file to open, as from the command line); the program is then
    // running (its windows exist) unless refused.
    void startApp(const std::optional<std::string>& file = std::nullopt);
    // Takes the program down as its end would (without ending the run) and starts it again.
    void restartApp();

    TestPrompter& prompter() { return scopedPrompter_.prompter(); }

    std::optional<Startup> startup_;

private:
    void stopApp();

    ScopedTestPrompter scopedPrompter_;
};

}  // namespace ardeko::test
