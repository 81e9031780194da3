// The main window's menu bar: popups of items with command ids. Choosing an item sends
// the main window a Command message with the item's id.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/types.h"

namespace ardeko::platform {

struct MenuItem {
    std::string text;  // with its &-mnemonic; empty for a separator
    int id = 0;
    bool separator() const { return text.empty(); }
};

struct MenuPopup {
    std::string text;
    std::vector<MenuItem> items;
};

void setMenu(Hwnd mainWindow, const std::vector<MenuPopup>& menu);
// Enables the item, or disables and greys it.
void enableMenuItem(Hwnd mainWindow, int id, bool enable);
bool isMenuItemEnabled(Hwnd mainWindow, int id);

}  // namespace ardeko::platform
