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

#include <string>

namespace ardeko::platform {

// Shows the help file's contents page in the help window, opening the window or bringing
// it forward. The file is looked for next to the program, in share/ardeko beside the
// program's folder (where it is installed) and in the current directory.
// When it is in neither, or is not a help file, a "Help" message box says so and false is
// returned.
bool showHelpContents(const std::string& helpFile);

}  // namespace ardeko::platform
