// The main window's menu bar over QMenuBar.
#include "platform/windows/menu.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/windows/qt_internal.h"
#include "platform/windows/testing.h"

namespace ardeko::platform {

namespace {

// Looks the action up by command id; null when the handle has no window record or the id no entry
// in its menuActions, which the callers take as nothing to do or not enabled.
QAction* actionOf(Hwnd mainWindow, int id)
{
    const detail::WindowRecord* record = detail::findWindow(mainWindow);
    if (!record) return nullptr;
    const auto it = record->menuActions.find(id);
    return it == record->menuActions.end() ? nullptr : it->second.get();
}

}  // namespace

void setMenu(Hwnd mainWindow, const std::vector<MenuPopup>& menu)
{
    detail::WindowRecord* record = detail::findWindow(mainWindow);
    auto* window = record ? qobject_cast<QMainWindow*>(record->widget.get()) : nullptr;
    if (!window) return;
    QMenuBar* bar = window->menuBar();
    // clear() only takes the popups' entries off the bar, so the QMenu children would pile up with
    // each new menu. Deletion waits for the event loop because a command handler may call this
    // while an action of an old popup is still triggering.
    for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    bar->clear();
    // Must be emptied before the loop below: emplace never overwrites, so an id used in both menus
    // would keep leading to the old action.
    record->menuActions.clear();
    record->menu = menu;
    for (const MenuPopup& popup : menu) {
        QMenu* qmenu = bar->addMenu(QString::fromStdString(popup.text));
        for (const MenuItem& item : popup.items) {
            if (item.separator()) {
                qmenu->addSeparator();
                continue;
            }
            QAction* action = qmenu->addAction(QString::fromStdString(item.text));
            const int id = item.id;
            // Captures the handle, not the record: sendMessage looks the window up again and
            // returns 0 if it has gone.
            QObject::connect(action, &QAction::triggered,
                             [mainWindow, id] { sendMessage(mainWindow, Message::command(id)); });
            record->menuActions.emplace(id, action);
        }
    }
}

void enableMenuItem(Hwnd mainWindow, int id, bool enable)
{
    if (QAction* action = actionOf(mainWindow, id)) action->setEnabled(enable);
}

bool isMenuItemEnabled(Hwnd mainWindow, int id)
{
    // Separators are never entered in menuActions, so their ids, like unknown ones, read as
    // disabled.
    const QAction* action = actionOf(mainWindow, id);
    return action && action->isEnabled();
}

std::vector<MenuPopup> menuOf(Hwnd mainWindow)
{
    const detail::WindowRecord* record = detail::findWindow(mainWindow);
    return record ? record->menu : std::vector<MenuPopup>{};
}

void chooseMenuItem(Hwnd mainWindow, int id)
{
    // Out of the user's reach while the item is grey or the main window is disabled.
    QAction* action = actionOf(mainWindow, id);
    // trigger() runs the window's procedure through the connection made in setMenu, so the command
    // has been handled when this returns.
    if (action && action->isEnabled() && isWindowEnabled(mainWindow)) action->trigger();
}

}  // namespace ardeko::platform
