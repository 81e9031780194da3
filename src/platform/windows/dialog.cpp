// Modal dialogs from templates and the directory listing of a list box.
#include "platform/windows/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "platform/files/file_names.h"
#include "platform/windows/prompter.h"
#include "platform/windows/qt_internal.h"
#include "platform/windows/testing.h"

namespace ardeko::platform {

namespace {

namespace fs = std::filesystem;
using detail::WindowRecord;

// ---- dialogs -----------------------------------------------------------------------------

struct RunningDialog {
    Hwnd handle = 0;
    std::optional<int> result;  // set by endDialog
};

// Innermost last: a dialog may run another.
std::vector<RunningDialog>& runningDialogs()
{
    static std::vector<RunningDialog> running;
    return running;
}

// The pointer leads into the vector, so it holds only until a dialog is added or removed. Code
// that sends messages must look the entry up again, because the procedure may run another dialog.
RunningDialog* findRunning(Hwnd dialog)
{
    auto& running = runningDialogs();
    const auto it = std::find_if(running.begin(), running.end(),
                                 [dialog](const RunningDialog& d) { return d.handle == dialog; });
    return it == running.end() ? nullptr : &*it;
}

// The window manager owns a dialog's frame; the dialog keeps to its place and size, and
// only endDialog closes it.
class DialogWidget final : public QDialog {
public:
    DialogWidget(Hwnd handle, QWidget* owner) : QDialog(owner), handle_(handle)
    {
        detail::tagWidget(*this, handle);
        // The surface covers the whole dialog, so Qt need not clear the background before each
        // paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowModality(Qt::ApplicationModal);
        setSizeGripEnabled(false);
    }

    void fixPlace(const QPoint& at, const QSize& size)
    {
        // The place is stored before the move, so that moveEvent finds the dialog where it belongs
        // and queues no move back.
        place_ = at;
        setFixedSize(size);
        move(at);
    }

    // Escape: what ends the dialog is its procedure's business.
    void reject() override { sendMessage(handle_, Message::command(kEscapeCommand)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const WindowRecord* record = detail::findWindow(handle_);
        // Nothing is copied to the screen while the record is marked as being painted.
        if (!record || record->painting) return;
        QPainter painter(this);
        painter.drawImage(0, 0, *record->surface);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Ignoring the event keeps the window open. The procedure gets the Close message and ends
        // the dialog through endDialog if it wants to.
        event->ignore();
        sendMessage(handle_, Message::of(MessageKind::Close));
    }

    void moveEvent(QMoveEvent* event) override
    {
        QDialog::moveEvent(event);
        // A drag by the window manager is put back once the move is over.
        if (isVisible() && pos() != place_)
            QMetaObject::invokeMethod(this, [this] { if (pos() != place_) move(place_); },
                                      Qt::QueuedConnection);
    }

private:
    Hwnd handle_;
    QPoint place_;
};

QFontMetrics dialogFontMetrics() { return QFontMetrics(detail::qtFont(Font::VariablePitch)); }

// What the desktop's dialogs stand on.
Rgb dialogBackground() { return detail::toRgb(QApplication::palette().color(QPalette::Window).rgb()); }

// Gives null both for an unknown handle and for a control of another widget class, so callers can
// test a control's kind simply by asking for the widget.
template <class W>
W* itemWidget(Hwnd control)
{
    const WindowRecord* record = detail::findWindow(control);
    return record ? qobject_cast<W*>(record->widget.get()) : nullptr;
}

// An item matches at most one of the three casts; the flags that belong to other kinds of control
// are ignored.
void applyItemStyle(Hwnd control, const DialogItem& item)
{
    if (auto* button = itemWidget<QPushButton>(control)) button->setDefault(item.isDefault);
    if (auto* label = itemWidget<QLabel>(control))
        label->setAlignment((item.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    if (auto* list = itemWidget<QListWidget>(control)) {
        list->setProperty(detail::kSortedListProperty, item.sorted);
        if (item.alwaysShowScrollBar) list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

bool takesFocus(Hwnd control)
{
    return controlKind(control) != ControlKind::StaticText && isWindowVisible(control) &&
           isWindowEnabled(control);
}

// A label's mnemonic ("&Directories") moves the focus to the next item that takes it.
void linkMnemonics(const std::vector<Hwnd>& items)
{
    // The search starts behind the label, so template order decides which control a mnemonic
    // reaches. A label with no such control after it gets no buddy.
    for (auto it = items.begin(); it != items.end(); ++it) {
        auto* label = itemWidget<QLabel>(*it);
        if (!label || !label->text().contains('&')) continue;
        const auto next = std::find_if(it + 1, items.end(), [](Hwnd item) {
            return controlKind(item) != ControlKind::StaticText;
        });
        if (next != items.end()) label->setBuddy(detail::findWindow(*next)->widget.get());
    }
}

void focusFirstItem(const std::vector<Hwnd>& items)
{
    const auto first = std::find_if(items.begin(), items.end(), takesFocus);
    if (first == items.end()) return;
    setFocus(*first);
    // With the text selected, the first key typed replaces it.
    if (auto* edit = itemWidget<QLineEdit>(*first)) edit->selectAll();
}

// Where dialog coordinates start: the owner's client area, else the main window's, which
// lies below its menu bar.
QPoint dialogOrigin(const WindowRecord* owner)
{
    if (!owner) owner = detail::findWindow(detail::handleOfWidget(detail::mainWindowWidget()));
    // The dialog is a top-level window and is moved in screen coordinates, hence the mapping. With
    // no client area to start from, its place counts from the screen's origin.
    if (owner && owner->clientHost) return owner->clientHost->mapToGlobal(QPoint(0, 0));
    return {};
}

// Builds the record first, because the widget needs the handle that registering it yields, and
// then ties the widget to the record. The dialog is left hidden and without items; runDialog adds
// and shows them.
Hwnd createDialog(const DialogTemplate& dialogTemplate, DialogProc procedure, Hwnd owner)
{
    const WindowRecord* ownerRecord = detail::findWindow(owner);
    // The owner may be a child window, so the top-level window around it becomes the Qt parent.
    QWidget* ownerWidget = ownerRecord && ownerRecord->widget ? ownerRecord->widget->window()
                                                              : detail::mainWindowWidget();
    const Rect place = dialogUnitsToPixels(dialogTemplate.place);
    // At least one pixel each way, so a template with an empty place still gets a surface.
    const QSize size(std::max(1, place.width()), std::max(1, place.height()));

    auto record = std::make_unique<WindowRecord>();
    record->windowClass = {"Dialog", procedure, dialogBackground(), kArrowCursor};
    record->kind = WindowKind::Dialog;
    record->frame = place;
    record->text = dialogTemplate.caption;
    record->clientSize = size;
    record->surface = detail::makeSurface(size, detail::toQColor(*record->windowClass.background));
    const QPoint at = dialogOrigin(ownerRecord) + QPoint(place.left, place.top);
    const Hwnd handle = detail::addWindow(std::move(record));

    auto* widget = new DialogWidget(handle, ownerWidget);
    widget->setWindowTitle(QString::fromStdString(dialogTemplate.caption));
    widget->fixPlace(at, size);
    // The record was moved away when it was registered, so it is fetched again by its handle.
    WindowRecord& made = *detail::findWindow(handle);
    made.widget = detail::LaterDeleted<QWidget>(widget);
    made.clientHost = widget;
    return handle;
}

std::vector<Hwnd> createItems(Hwnd dialog, const std::vector<DialogItem>& items)
{
    std::vector<Hwnd> made;
    for (const DialogItem& item : items) {
        const Hwnd control =
            createControl(dialog, {item.kind, item.text, item.id, dialogUnitsToPixels(item.place), true});
        applyItemStyle(control, item);
        made.push_back(control);
    }
    // This waits until all controls exist, since a label's target comes after it in the list.
    linkMnemonics(made);
    return made;
}

// ---- directory listing ---------------------------------------------------------------------

// What a list box's last listing showed: each entry's text as the list box gives it back,
// and the directory it stands for.
struct Listing {
    std::map<std::string, fs::path> entries;
};

// Keyed by list box handle. An entry can outlive its list box until the next listDirectory call
// clears it out.
std::map<Hwnd, Listing>& listings()
{
    static std::map<Hwnd, Listing> all;
    return all;
}

// The entry's text as the list box will return it (names that are not UTF-8 change).
std::string entryText(const std::string& name)
{
    return QString::fromStdString("[" + name + "]").toStdString();
}

std::optional<fs::path> enterable(const std::string& directory)
{
    std::error_code error;
    // An empty name means the current directory. Resolving links and dots here makes the parent
    // taken later the real one: a link to /data/x leads up to /data, not to the link's own
    // directory.
    const fs::path target = fs::canonical(directory.empty() ? fs::current_path(error) : fs::path(directory), error);
    if (error || !fs::is_directory(target, error)) return std::nullopt;
    return target;
}

// Nothing is returned when the directory can't be opened, as opposed to an empty vector when it
// has no subdirectories to show.
std::optional<std::vector<std::string>> subdirectoryNames(const fs::path& directory)
{
    std::error_code error;
    fs::directory_iterator it(directory, error);
    if (error) return std::nullopt;
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return std::nullopt;
        // An entry that can't be examined is merely left out; its error is kept apart so that it
        // doesn't fail the listing.
        std::error_code ignored;
        const std::string name = it->path().filename().string();
        if (!name.starts_with('.') && it->is_directory(ignored)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), detail::lessIgnoringCase);
    return names;
}

}  // namespace

// ---- dialogs ---------------------------------------------------------------------------------

Rect dialogUnitsToPixels(const Rect& place)
{
    const QFontMetrics metrics = dialogFontMetrics();
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average letter width, rounded to the nearest pixel: 52 letters 364 pixels wide give 364 / 26
    // = 14, then 15 / 2 = 7.
    const int averageWidth = (letters / 26 + 1) / 2;
    const int height = metrics.height();
    // Horizontal units are quarters of that width, vertical ones eighths of the font height. With
    // 7 and 16 pixels, 40 units across are 70 pixels and 10 down are 20. Edges are converted
    // rather than sizes, so items that share an edge still meet.
    return {place.left * averageWidth / 4, place.top * height / 8,
            place.right * averageWidth / 4, place.bottom * height / 8};
}

// Blocks until the dialog ends and returns the value given to endDialog, or -1 if there is no
// procedure or the dialog went away without a result.
int runDialog(const DialogTemplate& dialogTemplate, DialogProc procedure, Hwnd owner)
{
    if (!procedure) return -1;
    const Hwnd dialog = createDialog(dialogTemplate, procedure, owner);
    const std::vector<Hwnd> items = createItems(dialog, dialogTemplate.items);
    // Entered before InitDialog is sent, so that the procedure can already call endDialog from
    // there.
    runningDialogs().push_back({dialog, std::nullopt});

    const long focusAsked = sendMessage(dialog, Message::of(MessageKind::InitDialog));
    // A dialog ended or destroyed during InitDialog is never shown.
    if (!findRunning(dialog)->result && isWindow(dialog)) {
        showWindow(dialog, Show::Show);
        // A zero answer means the procedure has placed the focus itself, so it is left alone.
        if (focusAsked != 0) focusFirstItem(items);
        if (auto* widget = static_cast<QDialog*>(detail::findWindow(dialog)->widget.get()))
            widget->exec();
    }

    const int result = findRunning(dialog)->result.value_or(-1);
    // The result has been copied out by now, since this removes the entry that held it.
    std::erase_if(runningDialogs(), [dialog](const RunningDialog& d) { return d.handle == dialog; });
    // The procedure may have destroyed the window already, in which case there is no record to
    // hide.
    if (WindowRecord* record = detail::findWindow(dialog)) {
        // Nothing to expose: the windows under a dialog keep their own pictures.
        record->visible = false;
        record->widget->hide();
    }
    destroyWindow(dialog);
    return result;
}

// Only notes the result and stops the dialog's event loop. The window is destroyed by runDialog
// after the loop returns, so a dialog's own procedure can call this.
void endDialog(Hwnd dialog, int result)
{
    RunningDialog* running = findRunning(dialog);
    // The first result stands; a second call changes nothing.
    if (!running || running->result) return;
    running->result = result;
    const WindowRecord* record = detail::findWindow(dialog);
    // During InitDialog the widget isn't visible yet, and the stored result alone makes runDialog
    // skip the loop.
    if (auto* widget = record ? static_cast<QDialog*>(record->widget.get()) : nullptr)
        if (widget->isVisible()) widget->done(result);
}

// If several children share an id, the first one found wins; 0 means there is none.
Hwnd dialogItem(Hwnd dialog, int id)
{
    for (Hwnd child : childWindows(dialog))
        if (controlId(child) == id) return child;
    return 0;
}

// A dialog counts as active from its InitDialog message on, before it is visible.
Hwnd activeDialog() { return runningDialogs().empty() ? 0 : runningDialogs().back().handle; }

// ---- directory listing -------------------------------------------------------------------------

std::string existingCurrentDirectory()
{
    std::error_code error;
    fs::path directory = fs::current_path(error);
    if (error) {
        // The kernel still knows where a removed directory was.
        std::string was = fs::read_symlink("/proc/self/cwd", error).string();
        constexpr std::string_view kDeleted = " (deleted)";
        // For example, "/tmp/a/b (deleted)" becomes "/tmp/a/b", and the loop below then climbs to
        // "/tmp/a" if that still exists.
        if (was.ends_with(kDeleted)) was.resize(was.size() - kDeleted.size());
        directory = error || !fs::path(was).is_absolute() ? fs::path("/") : fs::path(was);
    }
    // The test against the root ends the climb, because the root is its own parent.
    while (!fs::is_directory(directory, error) && directory != directory.root_path())
        directory = directory.parent_path();
    return directory.string();
}

// On success this also changes the current directory of the whole process. All steps that can fail
// come before the list box is touched, so after a false return it still shows its former entries.
bool listDirectory(Hwnd listBox, const std::string& directory)
{
    if (!isWindow(listBox) || controlKind(listBox) != ControlKind::ListBox) return false;
    const std::optional<fs::path> target = enterable(directory);
    if (!target) return false;
    const auto names = subdirectoryNames(*target);
    std::error_code error;
    if (!names) return false;
    fs::current_path(*target, error);
    if (error) return false;

    // Drops the listings of destroyed list boxes, so the map doesn't grow with each dialog that
    // had one.
    std::erase_if(listings(), [](const auto& entry) { return !isWindow(entry.first); });
    Listing& listing = listings()[listBox];
    listing.entries.clear();
    listReset(listBox);
    // The list box and the map get the same text, which is what lets directoryFromListEntry find
    // the path from a selected entry.
    const auto add = [&](const std::string& text, const fs::path& path) {
        listAddString(listBox, text);
        listing.entries[text] = path;
    };
    // The root has no parent to offer. Neither fixed entry can clash with a subdirectory, as names
    // starting with a dot are left out and no name contains a slash.
    if (*target != target->root_path()) add("[..]", target->parent_path());
    add("[/]", target->root_path());
    for (const std::string& name : *names) add(entryText(name), *target / name);
    return true;
}

// Looks the text up in the last listing instead of parsing it, so the brackets must be included.
// The stored paths are absolute and stay right if the current directory changes afterwards.
std::optional<std::string> directoryFromListEntry(Hwnd listBox, const std::string& entry)
{
    const auto listing = listings().find(listBox);
    if (listing == listings().end() || !isWindow(listBox)) return std::nullopt;
    const auto found = listing->second.entries.find(entry);
    if (found == listing->second.entries.end()) return std::nullopt;
    return found->second.string();
}

}  // namespace ardeko::platform
