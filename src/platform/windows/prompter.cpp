/*
 * Routes the program's message boxes, beeps and file dialogs through one installed prompter, and
 * supplies the Qt prompter that is used when no other is set. The free functions pack their
 * arguments into a request and hand it to prompter(), which fills an empty slot on first use. The
 * Qt prompter turns a box request into a modal QMessageBox, blocks until it is answered and maps
 * the button back to an Answer; file dialogs go on to detail::runFileDialog.
 */
#include "platform/windows/prompter.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <iterator>

#include "platform/files/safe_write.h"
#include "platform/windows/qt_internal.h"
#include "platform/windows/testing.h"

namespace ardeko::platform {

namespace {

// Holds null until setPrompter or prompter() fills it; being local to the function, it is built at
// the first call, whatever the order of static initialisation.
std::unique_ptr<Prompter>& installedPrompter()
{
    static std::unique_ptr<Prompter> installed;
    return installed;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Boxes and dialogs are owned by the main window so that they stay modal over it and
// centre on it.
QWidget* mainWindowWidget()
{
    // The active window may be a dialog, or there may be none; then the first QMainWindow among
    // the top-level widgets serves. Null, when none exists, gives a box without a parent.
    if (auto* active = qobject_cast<QMainWindow*>(QApplication::activeWindow())) return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(widget)) return main;
    return nullptr;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

class QtPrompter final : public Prompter {
public:
    Answer messageBox(const MessageBoxRequest& request) override
    {
        QWidget* owner = request.ownedByMainWindow ? mainWindowWidget() : nullptr;
        // A handle with a window record overrides the main window chosen above; otherwise that
        // choice stands. window() climbs to the top-level widget, so a control's handle puts the
        // box on the dialog around it.
        if (const detail::WindowRecord* window = detail::findWindow(request.owner))
            owner = window->widget->window();
        const bool yesNo = request.buttons == Buttons::YesNo;
        const bool choices = request.buttons == Buttons::Choices;
        QMessageBox box(qtIcon(request.icon), qs(request.caption), qs(request.text),
                        choices ? QMessageBox::NoButton
                        : yesNo ? QMessageBox::Yes | QMessageBox::No
                                : QMessageBox::Ok,
                        owner);
        // Texts carry file names and system reasons; Qt's automatic format could take some of them
        // for rich text and alter what is shown.
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        if (choices) return choose(box, request.choices);
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        // Any other result counts as Cancel on a Yes/No box, so a caller that goes ahead only on
        // Yes, as the overwrite question does, holds back.
        default: return yesNo ? Answer::Cancel : Answer::Ok;
        }
    }

    void beep() override { QApplication::beep(); }

    // Action buttons only: Qt then finds no Escape button and ignores the title bar's close.
    static Answer choose(QMessageBox& box, const std::vector<std::string>& texts)
    {
        std::vector<QPushButton*> buttons;
        for (const std::string& text : texts)
            buttons.push_back(box.addButton(qs(text), QMessageBox::ActionRole));
        if (!buttons.empty()) box.setDefaultButton(buttons.front());
        box.exec();
        const auto clicked = std::find(buttons.begin(), buttons.end(), box.clickedButton());
        constexpr Answer answers[] = {Answer::First, Answer::Second, Answer::Third};
        // The position in the request's texts picks the answer: the second button gives 1, hence
        // Second. With three texts, a click that matches none gives 3, past the table, and falls
        // back to First.
        const auto index = static_cast<std::size_t>(clicked - buttons.begin());
        return index < std::size(answers) ? answers[index] : Answer::First;
    }

    std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request) override
    {
        return detail::runFileDialog(request);
    }
};

}  // namespace

void setPrompter(std::unique_ptr<Prompter> prompter)
{
    // Null brings the Qt prompter back. The assignment destroys the previous prompter, so a
    // reference obtained from prompter() must not be kept across this call.
    installedPrompter() = prompter ? std::move(prompter) : makeQtPrompter();
}

Prompter& prompter()
{
    auto& installed = installedPrompter();
    if (!installed) installed = makeQtPrompter();
    return *installed;
}

std::unique_ptr<Prompter> makeQtPrompter() { return std::make_unique<QtPrompter>(); }

Answer messageBox(const std::string& caption, const std::string& text, Icon icon,
                  Buttons buttons)
{
    // The values follow the field order of MessageBoxRequest; owner stays 0, which leaves the main
    // window as owner.
    return prompter().messageBox({caption, text, icon, buttons, true});
}

Answer messageBox(Hwnd owner, const std::string& caption, const std::string& text, Icon icon,
                  Buttons buttons)
{
    return prompter().messageBox({caption, text, icon, buttons, true, owner});
}

void messageBeep() { prompter().beep(); }

bool deleteFileOrReport(const std::string& path)
{
    const std::optional<std::string> reason = deleteFile(path);
    // deleteFile gives a reason only on failure; an empty optional means success.
    if (!reason) return true;
    messageBeep();
    messageBox("Error Deleting File", "Cannot delete " + path + ": " + *reason + ".", Icon::Error);
    return false;
}

}  // namespace ardeko::platform
