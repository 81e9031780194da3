#include "platform/prompter.h"

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>

#include "platform/qt_internal.h"

namespace ardeko::platform {

namespace {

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
    // With a dialog active, or no window at all, the cast gives null and the first main window
    // among the top-level widgets is taken.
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

// Qt takes a filter's patterns from the parenthesised end of its text. Descriptions
// usually end with their pattern already; otherwise it is added, so that the pattern
// is what matches.
QString filterText(const FileFilter& filter)
{
    const QString description = qs(filter.description);
    const QString shown = "(" + qs(filter.pattern) + ")";
    if (description.endsWith(shown, Qt::CaseInsensitive)) return description;
    return description.isEmpty() ? qs(filter.pattern) : description + " " + shown;
}

// File names are compared without regard to case: "song" typed in Open WaveFile becomes
// song.WAV, which opens song.wav when no song.WAV exists.
QFileInfo existingSpelling(const QString& path)
{
    const QFileInfo typed(path);
    if (typed.exists()) return typed;
    const QStringList names = typed.dir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        if (name.compare(typed.fileName(), Qt::CaseInsensitive) == 0)
            return QFileInfo(typed.dir(), name);
    return typed;
}

class QtPrompter final : public Prompter {
public:
    Answer messageBox(const MessageBoxRequest& request) override
    {
        QWidget* owner = request.ownedByMainWindow ? mainWindowWidget() : nullptr;
        // A handle found in the window table wins over the main window; 0 or a dead handle leaves
        // the owner chosen above.
        if (const detail::WindowRecord* window = detail::findWindow(request.owner))
            owner = window->widget->window();
        const bool yesNo = request.buttons == Buttons::YesNo;
        QMessageBox box(qtIcon(request.icon), qs(request.caption), qs(request.text),
                        yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
        // Without this Qt guesses the format, and text that looks like HTML would be shown as
        // markup.
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        // Any other result becomes Cancel only on a Yes/No box; an Ok box has nothing to refuse,
        // so it still answers Ok.
        default: return yesNo ? Answer::Cancel : Answer::Ok;
        }
    }

    void beep() override { QApplication::beep(); }

    std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request) override
    {
        QFileDialog dialog(mainWindowWidget(), qs(request.caption));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setWindowModality(Qt::ApplicationModal);
        // The typed file need not exist: the caller's reader reports a missing one.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(request.mode == FileDialogMode::Save ? QFileDialog::AcceptSave
                                                                  : QFileDialog::AcceptOpen);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!request.fileNameLabel.empty())
            dialog.setLabelText(QFileDialog::FileName, qs(request.fileNameLabel));
        if (!request.fileTypeLabel.empty()) {
            dialog.setLabelText(QFileDialog::FileType, qs(request.fileTypeLabel));
            // Qt gives the file type label no buddy, so its mnemonic would show as a
            // literal "&"; point it at the filter box like the name label's.
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
            auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            if (label && combo) label->setBuddy(combo);
        }
        QStringList filters;
        for (const FileFilter& filter : request.filters) filters << filterText(filter);
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
        // Files on disk keep whatever case their author gave them: *.wav must list X.WAV.
        dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
        dialog.setDefaultSuffix(qs(request.defaultExtension));
        dialog.setDirectory(request.directory.empty() ? QDir::currentPath()
                                                      : qs(request.directory));

        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return std::nullopt;

        const QFileInfo file = request.mode == FileDialogMode::Open
                                   ? existingSpelling(chosen.first())
                                   : QFileInfo(chosen.first());
        // The callers look at the current directory right after a dialog (the drive
        // check, the ClipArea directory), as the desktop's own dialog leaves it there.
        std::error_code ignored;
        std::filesystem::current_path(file.absolutePath().toStdString(), ignored);
        return FileDialogResult{file.absoluteFilePath().toStdString(),
                                file.fileName().toStdString()};
    }
};

}  // namespace

void setPrompter(std::unique_ptr<Prompter> prompter)
{
    // Null puts a new Qt prompter in place. The previous prompter is destroyed here, so references
    // obtained from prompter() before this call dangle.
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
    return prompter().messageBox({caption, text, icon, buttons, true});
}

Answer messageBox(Hwnd owner, const std::string& caption, const std::string& text, Icon icon,
                  Buttons buttons)
{
    return prompter().messageBox({caption, text, icon, buttons, true, owner});
}

void messageBeep() { prompter().beep(); }

}  // namespace ardeko::platform
