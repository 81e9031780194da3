// Standard controls, placed at client coordinates of their parent window. Their clicks,
// selections and scrolls reach the parent's procedure as Command and HScroll messages.
#pragma once

#include <string>

#include "platform/windows/types.h"
#include "platform/windows/window.h"

namespace ardeko::platform {

enum class ControlKind {
    PushButton,
    AutoRadioButton,  // checks itself and unchecks the others of its parent when clicked
    AutoCheckBox,
    HScrollBar,       // moves only when the program sets its position
    ListBox,          // bordered, vertical scroll bar, notifies selection and double click
    EditField,
    StaticText,
    DropDownList,     // a closed box that drops its list; notifies the user's choice as SelChange
};

struct ControlSpec {
    ControlKind kind = ControlKind::PushButton;
    std::string text;
    int id = 0;
    Rect frame{};  // client coordinates of the parent
    bool visible = true;
};
Hwnd createControl(Hwnd parent, const ControlSpec& spec);
ControlKind controlKind(Hwnd control);

// Buttons and check boxes.
bool isChecked(Hwnd button);
void setChecked(Hwnd button, bool checked);

// Scroll bars.
void setScrollRange(Hwnd scrollBar, int min, int max);
int scrollRangeMin(Hwnd scrollBar);
int scrollRangeMax(Hwnd scrollBar);
void setScrollPos(Hwnd scrollBar, int position);

// List boxes; indexes from 0, -1 for no selection.
int listAddString(Hwnd listBox, const std::string& text);
void listDeleteString(Hwnd listBox, int index);
void listReset(Hwnd listBox);
int listCount(Hwnd listBox);
int listCurSel(Hwnd listBox);
std::string listText(Hwnd listBox, int index);

// Drop-down lists; indexes from 0, -1 for no selection. The frame given when one is
// created includes the dropped list; the closed box is as high as its text needs.
int dropDownAddString(Hwnd dropDownList, const std::string& text);
int dropDownCount(Hwnd dropDownList);
int dropDownCurSel(Hwnd dropDownList);
void dropDownSetCurSel(Hwnd dropDownList, int index);
std::string dropDownText(Hwnd dropDownList, int index);

// Edit fields and static texts use setWindowText / windowText.
// A static text showing a path: one too long for the text's width keeps its end, where
// the directory's own name is, after a leading "…".
void setPathText(Hwnd staticText, const std::string& path);

}  // namespace ardeko::platform
