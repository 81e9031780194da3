// The standard controls over Qt widgets. Each tells its parent's procedure what the user
// did: Command with the control's id and a notification code, or HScroll.
#include "platform/windows/controls.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QWheelEvent>

#include "platform/windows/qt_internal.h"
#include "platform/windows/testing.h"

namespace ardeko::platform {

namespace {

using detail::WindowRecord;

// Builds the standard controls as Qt widgets behind window handles and turns what the user does to
// them into messages for the parent window. createControl registers a WindowRecord, and the signal
// handlers that makeWidget connects carry the handle and look the record up again when they fire.
// The other functions fetch the widget through widgetOf, which gives null for an unknown handle or
// the wrong kind, so such calls do nothing or return a default. Changes the program makes to lists
// run with the widget's signals blocked. The functions that imitate a user go through the same Qt
// signals as real input.
void notifyParent(Hwnd control, ControlNotify code)
{
    const WindowRecord* record = detail::findWindow(control);
    if (record) sendMessage(record->parent, Message::command(record->id, int(code), control));
}

// The classic, flat scroll bar of the desktop these windows come from. Fusion's bar also
// looks out of place here, and it paints a horizontal bar's shading column by column,
// which Qt spreads over a pool of threads: the first paint had to start them (1 ms of
// the start-up).
QStyle* classicScrollBarStyle()
{
    // The QPointer turns null when the application deletes the style, so a later call makes a new
    // one instead of using a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style) style->setParent(qApp);  // goes with the application
    }
    return style;
}

// A scroll bar that moves only when the program sets its position: every user action is
// reported to the owner and the thumb put back.
class ScrollBar final : public QScrollBar {
public:
    ScrollBar(Hwnd handle, QWidget* parent) : QScrollBar(Qt::Horizontal, parent), handle_(handle)
    {
        if (QStyle* classic = classicScrollBarStyle()) setStyle(classic);
        setInvertedControls(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        setFocusPolicy(Qt::NoFocus);
        // Qt emits actionTriggered after moving the slider position but before taking it over as
        // the value, which is what lets act() undo the move.
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { act(action); });
        // Starts from the current value, so a thumb pressed and released without a move reports
        // where it stands.
        connect(this, &QAbstractSlider::sliderPressed, this, [this] { tracked_ = value(); });
        connect(this, &QAbstractSlider::sliderReleased, this,
                [this] { notify(ScrollCode::ThumbPosition, tracked_); });
    }

    void endScroll() { notify(ScrollCode::EndScroll); }

    // The thumb pressed, dragged to the position and let go.
    void dragThumb(int position)
    {
        // Pressing and letting go through setSliderDown emits sliderPressed and sliderReleased, so
        // the same handlers run as for the mouse.
        setSliderDown(true);
        // Qt ignores a position equal to the present one, so that case triggers the move by hand
        // to have ThumbTrack sent all the same. The clamp mirrors Qt's own: in a range 0..50 with
        // the thumb at 50, a drag to 80 is no move.
        if (std::clamp(position, minimum(), maximum()) != sliderPosition())
            setSliderPosition(position);
        else
            triggerAction(SliderMove);
        setSliderDown(false);
        endScroll();
    }

protected:
    // The bar takes no focus of its own: a press gives its window the keys.
    void mousePressEvent(QMouseEvent* event) override
    {
        // The focus moves before the base class sees the press, since the press itself may already
        // trigger a step and its message.
        if (const WindowRecord* record = detail::findWindow(handle_)) platform::setFocus(record->parent);
        QScrollBar::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class goes first: letting go of the thumb there sends ThumbPosition, and
        // EndScroll has to follow it.
        QScrollBar::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton) endScroll();
    }

    // The wheel neither moves the thumb nor tells the owner anything.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    void act(int action)
    {
        // Stays empty for an action without a scroll code, and then nothing is sent.
        std::optional<ScrollCode> code;
        int position = 0;
        switch (action) {
        case SliderSingleStepSub: code = ScrollCode::LineLeft; break;
        case SliderSingleStepAdd: code = ScrollCode::LineRight; break;
        case SliderPageStepSub: code = ScrollCode::PageLeft; break;
        case SliderPageStepAdd: code = ScrollCode::PageRight; break;
        case SliderToMinimum: code = ScrollCode::Top; break;
        case SliderToMaximum: code = ScrollCode::Bottom; break;
        case SliderMove:
            code = ScrollCode::ThumbTrack;
            // Remembered before the thumb is put back below, because the release has to report
            // this position.
            position = tracked_ = sliderPosition();
            break;
        default: break;
        }
        // Qt takes the slider position as the new value once this signal returns, so resetting it
        // keeps the old value. With the value at 10 and a step of 1, a click on the right arrow
        // arrives here with position 11; it goes back to 10, LineRight is sent, and the bar stays
        // at 10 unless the owner calls setScrollPos.
        setSliderPosition(value());
        if (code) notify(*code, position);
    }

    void notify(ScrollCode code, int position = 0)
    {
        const WindowRecord* record = detail::findWindow(handle_);
        if (record) sendMessage(record->parent, Message::scroll(code, handle_, position));
    }

    Hwnd handle_;
    // Last position the thumb was dragged to. value() cannot tell it, as act() puts the thumb back
    // after each move.
    int tracked_ = 0;
};

// Makes the Qt widget for a kind as a child of host and connects its signals. The handlers capture
// the handle, not the record, so a signal that comes when the record is gone finds nothing and is
// dropped.
QWidget* makeWidget(ControlKind kind, Hwnd handle, const std::string& text, QWidget* host)
{
    const QString qtext = QString::fromStdString(text);
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::AutoCheckBox: {
        QAbstractButton* button = nullptr;
        if (kind == ControlKind::PushButton) {
            auto* push = new QPushButton(qtext, host);
            // In a QDialog push buttons are auto-default, and Return would click one of them.
            push->setAutoDefault(false);
            button = push;
        } else if (kind == ControlKind::AutoRadioButton) {
            button = new QRadioButton(qtext, host);  // exclusive among its parent's radios
        } else {
            button = new QCheckBox(qtext, host);
        }
        // clicked comes from the user or from click(), not from setChecked(), so the program
        // setting a button's state sends no Clicked.
        QObject::connect(button, &QAbstractButton::clicked,
                         [handle] { notifyParent(handle, ControlNotify::Clicked); });
        return button;
    }
    case ControlKind::HScrollBar: return new ScrollBar(handle, host);
    case ControlKind::ListBox: {
        auto* list = new QListWidget(host);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Qt emits this for changes made by code too, which is why the list functions below block
        // the list's signals.
        QObject::connect(list, &QListWidget::itemSelectionChanged,
                         [handle] { notifyParent(handle, ControlNotify::SelChange); });
        QObject::connect(list, &QListWidget::itemDoubleClicked,
                         [handle] { notifyParent(handle, ControlNotify::DblClk); });
        return list;
    }
    case ControlKind::EditField: {
        auto* edit = new QLineEdit(qtext, host);
        // textChanged also fires when the program sets a different text, so setControlText on an
        // edit field sends EditChange. The initial text does not, being set before the connection.
        QObject::connect(edit, &QLineEdit::textChanged,
                         [handle] { notifyParent(handle, ControlNotify::EditChange); });
        return edit;
    }
    case ControlKind::StaticText: return new QLabel(qtext, host);
    case ControlKind::DropDownList: {
        auto* box = new QComboBox(host);
        // Only the user's choice is reported, not the program's.
        QObject::connect(box, &QComboBox::activated,
                         [handle] { notifyParent(handle, ControlNotify::SelChange); });
        return box;
    }
    }
    // A new ControlKind needs a case above, since createControl relies on getting a widget.
    return nullptr;
}

const char* classNameOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::HScrollBar: return "SCROLLBAR";
    case ControlKind::ListBox: return "LISTBOX";
    case ControlKind::EditField: return "EDIT";
    case ControlKind::StaticText: return "STATIC";
    case ControlKind::DropDownList: return "COMBOBOX";
    // Push buttons, radio buttons and check boxes share one class name.
    default: return "BUTTON";
    }
}

// The control's widget as a W, or null when the handle is unknown, is not a control, or holds
// another kind. ScrollBar has no Q_OBJECT macro, so the cast is a dynamic_cast rather than a
// qobject_cast.
template <class W>
W* widgetOf(Hwnd control)
{
    const WindowRecord* record = detail::findWindow(control);
    return record && record->control ? dynamic_cast<W*>(record->widget.get()) : nullptr;
}

// A user can only reach a control that is shown and enabled.
bool reachable(Hwnd control)
{
    const WindowRecord* record = detail::findWindow(control);
    // isEnabled() is also false when a widget above the control is disabled.
    return record && isWindowVisible(control) && record->widget->isEnabled();
}

// The index itself if it names an entry, otherwise -1: with three entries 2 stays 2 and 3 becomes
// -1. Qt takes -1 as no current entry, so dropDownSetCurSel passes the result straight on.
template <class W>
int boundedIndex(const W& list, int index)
{
    return index >= 0 && index < list.count() ? index : -1;
}

}  // namespace

void detail::setControlText(WindowRecord& record, const std::string& text)
{
    const QString qtext = QString::fromStdString(text);
    // At most one of the three casts succeeds; list boxes, drop-down lists and scroll bars ignore
    // the text.
    if (auto* button = dynamic_cast<QAbstractButton*>(record.widget.get())) button->setText(qtext);
    if (auto* edit = dynamic_cast<QLineEdit*>(record.widget.get())) edit->setText(qtext);
    if (auto* label = dynamic_cast<QLabel*>(record.widget.get())) label->setText(qtext);
}

std::string detail::controlText(const WindowRecord& record)
{
    // The user can change an edit field's text, so the widget is asked; for other controls the
    // record's text is the answer.
    if (auto* edit = dynamic_cast<QLineEdit*>(record.widget.get())) return edit->text().toStdString();
    return record.text;
}

void setPathText(Hwnd staticText, const std::string& path)
{
    const detail::WindowRecord* record = detail::findWindow(staticText);
    auto* label = record ? qobject_cast<QLabel*>(record->widget.get()) : nullptr;
    const QString whole = QString::fromStdString(path);
    // The start of the path is cut, so the file name at its end stays readable. The cut fits the
    // label's width at this moment and is not redone when the label is resized.
    const QString shown =
        label ? QFontMetrics(label->font()).elidedText(whole, Qt::ElideLeft, label->width()) : whole;
    setWindowText(staticText, shown.toStdString());
}

Hwnd createControl(Hwnd parent, const ControlSpec& spec)
{
    const WindowRecord* owner = detail::findWindow(parent);
    if (!owner) return 0;
    auto record = std::make_unique<WindowRecord>();
    record->windowClass.name = classNameOf(spec.kind);
    record->kind = WindowKind::Child;
    record->control = spec.kind;
    record->parent = parent;
    record->id = spec.id;
    record->frame = spec.frame;
    record->text = spec.text;
    record->visible = spec.visible;
    // The record is added first because the widget's handlers need the handle.
    const Hwnd handle = detail::addWindow(std::move(record));

    WindowRecord& made = *detail::findWindow(handle);
    QWidget* widget = makeWidget(spec.kind, handle, spec.text, owner->clientHost);
    detail::tagWidget(*widget, handle);
    // A click on a disabled control goes nowhere, not to the window under it.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    // A frame taller than the closed box is cut to the box's own height: top 10, bottom 110 and a
    // hint of 24 give bottom 34. A shorter frame is kept.
    if (spec.kind == ControlKind::DropDownList)
        made.frame.bottom = std::min(made.frame.bottom, made.frame.top + widget->sizeHint().height());
    widget->setGeometry(detail::placeInParent(*owner, made.frame));
    widget->setVisible(spec.visible);
    // Until this assignment the record has no widget, and widgetOf gives null for the handle.
    made.widget = detail::LaterDeleted<QWidget>(widget);
    made.clientHost = widget;
    return handle;
}

ControlKind controlKind(Hwnd control)
{
    const WindowRecord* record = detail::findWindow(control);
    // StaticText is also the answer for an unknown handle or a window that is no control, so it
    // alone does not prove a label.
    return record && record->control ? *record->control : ControlKind::StaticText;
}

void clickControl(Hwnd control)
{
    if (!reachable(control)) return;
    // click() toggles a checkable button and emits clicked, so the parent gets the same Clicked
    // message as from the mouse.
    if (auto* button = widgetOf<QAbstractButton>(control)) button->click();
}

void doubleClickListItem(Hwnd listBox, int index)
{
    auto* list = widgetOf<QListWidget>(listBox);
    if (!list || !reachable(listBox) || boundedIndex(*list, index) < 0) return;
    // The first click selects; the second reports the double click.
    list->setCurrentRow(index);
    // Selecting the row sends SelChange if it was not selected yet; DblClk then follows, because
    // Qt emits no double click for a selection made by code.
    emit list->itemDoubleClicked(list->item(index));
}

void chooseDropDownItem(Hwnd dropDownList, int index)
{
    auto* box = widgetOf<QComboBox>(dropDownList);
    if (!box || !reachable(dropDownList) || boundedIndex(*box, index) < 0) return;
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is emitted here. The parent therefore hears
    // of the choice even when the entry was the current one already, as with a real user.
    emit box->activated(index);
}

void scrollControl(Hwnd scrollBar, ScrollCode code, int thumbPosition)
{
    auto* bar = widgetOf<ScrollBar>(scrollBar);
    if (!bar || !reachable(scrollBar)) return;
    switch (code) {
    case ScrollCode::LineLeft: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case ScrollCode::LineRight: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case ScrollCode::PageLeft: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case ScrollCode::PageRight: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case ScrollCode::Top: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case ScrollCode::Bottom: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case ScrollCode::ThumbTrack:
    // Returns at once because dragThumb sends EndScroll itself; a break would send it twice.
    case ScrollCode::ThumbPosition: bar->dragThumb(thumbPosition); return;
    case ScrollCode::EndScroll: break;
    }
    bar->endScroll();  // the button let go
}

bool isChecked(Hwnd button)
{
    const auto* b = widgetOf<QAbstractButton>(button);
    return b && b->isChecked();
}

void setChecked(Hwnd button, bool checked)
{
    auto* b = widgetOf<QAbstractButton>(button);
    // Push buttons are not checkable and are left alone.
    if (!b || !b->isCheckable()) return;
    // The program sets each radio button itself; only the user's click is exclusive.
    const bool exclusive = b->autoExclusive();
    // While a radio button is exclusive, Qt unchecks its siblings when it is checked and refuses
    // to uncheck it when it is the checked one. Both would get in the way of setting each button
    // on its own.
    b->setAutoExclusive(false);
    b->setChecked(checked);
    b->setAutoExclusive(exclusive);
}

void setScrollRange(Hwnd scrollBar, int min, int max)
{
    // A maximum below the minimum is raised to it, so (5, 2) gives the range 5..5. Qt moves the
    // value into the new range, and the owner is sent nothing.
    if (auto* bar = widgetOf<ScrollBar>(scrollBar)) bar->setRange(min, std::max(min, max));
}

int scrollRangeMin(Hwnd scrollBar)
{
    const auto* bar = widgetOf<ScrollBar>(scrollBar);
    return bar ? bar->minimum() : 0;
}

int scrollRangeMax(Hwnd scrollBar)
{
    const auto* bar = widgetOf<ScrollBar>(scrollBar);
    return bar ? bar->maximum() : 0;
}

void setScrollPos(Hwnd scrollBar, int position)
{
    // Qt clamps the position to the range. valueChanged is not connected, so the owner gets no
    // message and may call this while handling one.
    if (auto* bar = widgetOf<ScrollBar>(scrollBar)) bar->setValue(position);
}

int scrollPos(Hwnd scrollBar)
{
    const auto* bar = widgetOf<ScrollBar>(scrollBar);
    return bar ? bar->value() : 0;
}

// The program's own changes to a list box notify nothing; only the user's do.
int listAddString(Hwnd listBox, const std::string& text)
{
    auto* list = widgetOf<QListWidget>(listBox);
    if (!list) return -1;
    // Silences the list's own signals until the function returns; the view still updates, as the
    // model's signals are not blocked.
    const QSignalBlocker quiet(list);
    const QString entry = QString::fromStdString(text);
    int row = list->count();
    if (list->property(detail::kSortedListProperty).toBool()) {
        // After the entries that sort before it or equal it, ignoring case.
        row = 0;
        // The search counts on the entries being in order already. Adding "Drum" to "Bass", "drum"
        // passes both and gives row 2.
        while (row < list->count() &&
               list->item(row)->text().compare(entry, Qt::CaseInsensitive) <= 0)
            ++row;
    }
    list->insertItem(row, entry);
    return row;
}

void listDeleteString(Hwnd listBox, int index)
{
    auto* list = widgetOf<QListWidget>(listBox);
    if (!list || boundedIndex(*list, index) < 0) return;
    // Removing the selected row changes the selection, which would otherwise reach the parent as
    // SelChange.
    const QSignalBlocker quiet(list);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(index);
}

void listReset(Hwnd listBox)
{
    auto* list = widgetOf<QListWidget>(listBox);
    if (!list) return;
    const QSignalBlocker quiet(list);
    list->clear();
}

int listCount(Hwnd listBox)
{
    const auto* list = widgetOf<QListWidget>(listBox);
    return list ? list->count() : 0;
}

int listCurSel(Hwnd listBox)
{
    const auto* list = widgetOf<QListWidget>(listBox);
    if (!list) return -1;
    // Asks for the selection, not the current row: Qt keeps the two apart, and a row can be
    // current without being selected.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

void listSetCurSel(Hwnd listBox, int index)
{
    auto* list = widgetOf<QListWidget>(listBox);
    if (!list) return;
    const QSignalBlocker quiet(list);
    if (boundedIndex(*list, index) < 0) {
        // Selection and current row are separate in Qt, so an index outside the list clears both.
        list->clearSelection();
        list->setCurrentRow(-1);
    } else {
        list->setCurrentRow(index);
    }
}

std::string listText(Hwnd listBox, int index)
{
    const auto* list = widgetOf<QListWidget>(listBox);
    if (!list || boundedIndex(*list, index) < 0) return {};
    return list->item(index)->text().toStdString();
}

int dropDownAddString(Hwnd dropDownList, const std::string& text)
{
    auto* box = widgetOf<QComboBox>(dropDownList);
    if (!box) return -1;
    const QSignalBlocker quiet(box);
    // Adding the first entry to an empty box makes Qt select it, so dropDownCurSel then returns 0
    // without a call to dropDownSetCurSel.
    box->addItem(QString::fromStdString(text));
    return box->count() - 1;
}

void dropDownReset(Hwnd dropDownList)
{
    auto* box = widgetOf<QComboBox>(dropDownList);
    if (!box) return;
    const QSignalBlocker quiet(box);
    box->clear();
}

int dropDownCount(Hwnd dropDownList)
{
    const auto* box = widgetOf<QComboBox>(dropDownList);
    return box ? box->count() : 0;
}

int dropDownCurSel(Hwnd dropDownList)
{
    const auto* box = widgetOf<QComboBox>(dropDownList);
    return box ? box->currentIndex() : -1;
}

void dropDownSetCurSel(Hwnd dropDownList, int index)
{
    auto* box = widgetOf<QComboBox>(dropDownList);
    if (!box) return;
    const QSignalBlocker quiet(box);
    // An index outside the entries becomes -1, which leaves the box with nothing chosen.
    box->setCurrentIndex(boundedIndex(*box, index));
}

std::string dropDownText(Hwnd dropDownList, int index)
{
    const auto* box = widgetOf<QComboBox>(dropDownList);
    if (!box || boundedIndex(*box, index) < 0) return {};
    return box->itemText(index).toStdString();
}

// A negative number lifts the limit as well; 32767 is QLineEdit's default maximum. Text already
// longer than the new limit is cut by Qt.
void setEditLimit(Hwnd editField, int maxChars)
{
    // 0 lifts the limit.
    if (auto* edit = widgetOf<QLineEdit>(editField)) edit->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

}  // namespace ardeko::platform
