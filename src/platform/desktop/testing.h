// Only tests and benchmarks include this header (and the desktop files that define what it
// declares): files dropped as the desktop drops them, and the help window as a user sees
// and works it. The program itself never calls these.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/types.h"

namespace ardeko::platform {

// Files dragged from the desktop and dropped at a point in the window's client
// coordinates, as the window system delivers them: the source offers a copy, a move or a
// link and proposes one (as a file manager does for the keys held). What the drop was
// taken as; Refused when nothing took it.
enum class DropAction { Refused, Copy, Move, Link };
DropAction dropFiles(Hwnd window, Point point, const std::vector<std::string>& paths,
                     DropAction proposed = DropAction::Copy);

// --- The help window ------------------------------------------------------------------------

struct HelpTopic {
    std::string name;   // "contents.html"
    std::string title;  // the page's <title>
    std::string text;   // the page as the reader sees it, as plain text
};

// The topics of the help file at path, in file order; nullopt when it cannot be read or
// is not a help bundle (no header, a malformed topic line, no topic).
std::optional<std::vector<HelpTopic>> readHelpFile(const std::string& path);

// The help window as a user sees it, and working it as a user would.
struct HelpLink {
    std::string text;
    std::string href;  // as written in the page
};
struct HelpWindowView {
    std::string title;        // the window's title
    std::string page;         // topic name shown, or "search" for the search results
    std::string pageTitle;    // the shown page's title
    std::vector<HelpLink> links;  // on the page shown, in page order
    bool backEnabled = false;
    bool enabled = false;
    bool modal = false;
};
// nullopt when the help window is not open (never opened, or closed).
std::optional<HelpWindowView> helpWindowView();
// Clicks the first link with that href on the page shown; false when there is none.
bool clickHelpLink(const std::string& href);
void pressHelpBack();
// Types the words into the search field and presses Return.
void searchHelp(const std::string& words);

}  // namespace ardeko::platform
