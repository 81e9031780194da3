// The help engine: the program's help window, "Ardeko Help", showing the topics of a
// help file with links between them, Back, and a search that finds topics by word.
//
// A help file is a bundle of HTML pages in UTF-8: the line "<!-- Ardeko help -->", then
// each topic as a line "<!-- topic NAME -->" (NAME: lower-case letters, digits and '_',
// ending in ".html") followed by its page. The first topic is the contents page. Links
// between topics name the topic ("edit_menu.html", "edit_menu.html#undo"); links to
// anything else are not followed.
//
// The help window is an ordinary window of its own, not modal: the editor stays usable
// beside it, and the modal guard's disabling of the editor's windows leaves it usable.
// It closes when the main window is destroyed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ardeko::platform {

struct HelpTopic {
    std::string name;   // "contents.html"
    std::string title;  // the page's <title>
    std::string text;   // the page as the reader sees it, as plain text
};

// The topics of the help file at path, in file order; nullopt when it cannot be read or
// is not a help bundle (no header, a malformed topic line, no topic).
std::optional<std::vector<HelpTopic>> readHelpFile(const std::string& path);

// Shows the help file's contents page in the help window, opening the window or bringing
// it forward. The file is looked for next to the program, in share/ardeko beside the
// program's folder (where it is installed) and in the current directory.
// When it is in neither, or is not a help file, a "Help" message box says so and false is
// returned.
bool showHelpContents(const std::string& helpFile);

// Test support: the help window as a user sees it, and working it as a user would.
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
