// A main window and small test classes whose procedures log every message they get and
// paint with whatever the test asks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/windows/canvas.h"
#include "platform/windows/window.h"

namespace ardeko::platform::wintest {

struct Received {
    Hwnd window = 0;
    MessageKind kind = MessageKind::Command;
    int id = 0;
    int code = 0;
    Hwnd source = 0;
    Point point{};
    Rect paintRect{};        // Paint only
    bool wasVisible = false;  // the window's visibility when the message came
};

inline constexpr Rgb kDesktopGrey{64, 64, 64};
inline constexpr Rgb kToolYellow{255, 255, 191};
inline constexpr Rgb kChildBlue{127, 127, 255};

constexpr Rect at(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

class WindowSystemTest : public ::testing::Test {
public:
    // What the procedures received, oldest first.
    static std::vector<Received>& log();
    // Paints each Paint message of the test classes; none: the paint draws nothing.
    static std::function<void(Hwnd, Canvas&)>& painter();
    // Whether the procedures pass system commands on to the platform.
    static bool& passSystemCommands();

protected:
    void SetUp() override;
    void TearDown() override;

    // A tool window of the test class at screen coordinates, owned by the main window.
    Hwnd tool(const std::string& caption, Rect frame, bool visible = true);
    Hwnd child(Hwnd parent, Rect frame, bool visible = true);

    // Only the messages of one kind, optionally to one window.
    std::vector<Received> received(MessageKind kind, Hwnd window = 0) const;

    Hwnd main_ = 0;
};

}  // namespace ardeko::platform::wintest
