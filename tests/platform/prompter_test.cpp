// The prompter seam: the recording test prompter that every other suite relies on, and
// the real Qt boxes, driven as a user would under the offscreen platform. The real file
// dialogs are tested with the templates that draw them (tests/clips).
#include "platform/windows/prompter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "support/temp_dir.h"
#include "support/test_prompter.h"

namespace ardeko {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using test::PromptEvent;

// Two prompters are tested here: a scripted one that records each call and answers at once, and
// the Qt one, whose messageBox returns only when its box has been closed. For the latter a
// ModalDriver is set up before the call; its timer fires while the box is open, notes what the box
// shows and presses a button. The test compares the notes after messageBox has returned. The
// driver must therefore exist before the call and outlive it.
TEST(TestPrompterTest, RecordsInOrderAndAnswersFromTheScript)
{
    test::ScopedTestPrompter scoped;
    test::TempDir dir;
    // Choosing a file makes its directory the current one, as checked below, so the old directory
    // is kept here and restored at the end, before the temporary one goes away.
    const std::filesystem::path before = std::filesystem::current_path();
    scoped->answer(Answer::Yes);
    scoped->chooseFile(dir.file("take.wav"));

    platform::messageBeep();
    EXPECT_EQ(platform::messageBox("Save?", "Save it?", Icon::Question, Buttons::YesNo), Answer::Yes);
    // The script held a single answer, used up by the first box. Without one, a Yes/No box gives
    // No, an Ok box gives Ok and a file dialog is cancelled.
    EXPECT_EQ(platform::messageBox("Again?", "Again?", Icon::Question, Buttons::YesNo), Answer::No);
    EXPECT_EQ(platform::messageBox("Note", "Done.", Icon::Information), Answer::Ok);
    const auto chosen = platform::prompter().fileDialog({});
    EXPECT_FALSE(platform::prompter().fileDialog({}).has_value());

    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->path, dir.file("take.wav"));
    EXPECT_EQ(chosen->title, "take.wav");
    EXPECT_EQ(std::filesystem::current_path(), dir.path());

    std::vector<PromptEvent::Kind> kinds;
    for (const PromptEvent& event : scoped->events()) kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector{PromptEvent::Kind::Beep, PromptEvent::Kind::MessageBox,
                                  PromptEvent::Kind::MessageBox, PromptEvent::Kind::MessageBox,
                                  PromptEvent::Kind::FileDialog, PromptEvent::Kind::FileDialog}));
    ASSERT_EQ(scoped->boxes().size(), 3u);
    EXPECT_EQ(scoped->boxes()[0].caption, "Save?");
    EXPECT_TRUE(scoped->boxes()[0].ownedByMainWindow);
    EXPECT_EQ(scoped->lastBox().text, "Done.");
    EXPECT_EQ(scoped->beeps(), 1);
    EXPECT_TRUE(scoped->beepBefore(0));
    // The single beep belongs to the first box only; the second box follows another box, not a
    // beep.
    EXPECT_FALSE(scoped->beepBefore(1));
    // The cancelled dialog is recorded as well.
    EXPECT_EQ(scoped->dialogs().size(), 2u);

    scoped->clear();
    EXPECT_TRUE(scoped->events().empty());
    std::filesystem::current_path(before);
}

// Acts on the application's modal widget once act() says it is done with it; a dialog
// still open after a few seconds is rejected, so a test fails instead of hanging.
class ModalDriver {
public:
    explicit ModalDriver(std::function<bool(QWidget*)> act) : act_(std::move(act))
    {
        // The five seconds count from here, not from the moment a box opens.
        clock_.start();
        // The callback holds a pointer to this object. The timer is a member, so the connection
        // ends together with the object.
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    bool handled() const { return handled_; }

private:
    void poll()
    {
        // Until a box is open there is nothing to act on, and the next tick looks again.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        // When act_ returns false it is called again on the next tick, which lets a test work in
        // several steps; once it has returned true it is not called again.
        if (!handled_ && act_(modal)) {
            handled_ = true;
        } else if (clock_.elapsed() > 5000) {
            // The time limit also holds after act_ has succeeded, so a box that ignores the click
            // is reported too.
            ADD_FAILURE() << "a modal widget was left open: " << modal->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        }
    }

    std::function<bool(QWidget*)> act_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool handled_ = false;
};

// One box to show: icon and buttons go into the request, shown is the Qt icon it must have, press
// is the button the driver clicks, and answer is what messageBox must return for it.
struct BoxCase {
    Icon icon;
    QMessageBox::Icon shown;
    Buttons buttons;
    QMessageBox::StandardButton press;
    Answer answer;
};

class QtMessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(QtMessageBoxTest, ShowsCaptionTextIconAndButtonsOverTheMainWindow)
{
    const BoxCase c = GetParam();
    QMainWindow main;
    main.show();
    // makeQtPrompter() is given no window, so the prompter has to find this one by itself to make
    // it the owner.
    main.activateWindow();
    auto qt = platform::makeQtPrompter();
    // Two spaces after a full stop are part of the program's texts.
    const std::string text = "First sentence.  Second <b>sentence</b>.";

    QString caption, shownText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::set<QMessageBox::StandardButton> buttons;
    QWidget* owner = nullptr;
    ModalDriver driver([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return false;
        caption = box->windowTitle();
        shownText = box->text();
        icon = box->icon();
        owner = box->parentWidget();
        for (QAbstractButton* b : box->buttons()) buttons.insert(box->standardButton(b));
        // The click closes the box, so everything to be compared is copied out before it.
        box->button(c.press)->click();
        return true;
    });
    const Answer answer = qt->messageBox({"The Caption", text, c.icon, c.buttons, true});

    // The copied values mean something only if the driver met a message box, so this is checked
    // first and stops the test.
    ASSERT_TRUE(driver.handled());
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(caption, "The Caption");
    EXPECT_EQ(shownText.toStdString(), text);
    EXPECT_EQ(icon, c.shown);
    EXPECT_EQ(owner, &main);
    const auto expected = c.buttons == Buttons::Ok
                              ? std::set{QMessageBox::Ok}
                              : std::set{QMessageBox::Yes, QMessageBox::No};
    EXPECT_EQ(buttons, expected);
}

// The five cases cover each icon once, and between them they press Ok, Yes and No.
INSTANTIATE_TEST_SUITE_P(
    Boxes, QtMessageBoxTest,
    ::testing::Values(
        BoxCase{Icon::Information, QMessageBox::Information, Buttons::Ok, QMessageBox::Ok, Answer::Ok},
        BoxCase{Icon::Warning, QMessageBox::Warning, Buttons::Ok, QMessageBox::Ok, Answer::Ok},
        BoxCase{Icon::Error, QMessageBox::Critical, Buttons::Ok, QMessageBox::Ok, Answer::Ok},
        BoxCase{Icon::Question, QMessageBox::Question, Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
        BoxCase{Icon::None, QMessageBox::NoIcon, Buttons::YesNo, QMessageBox::No, Answer::No}));

TEST(QtMessageBox, BeforeTheMainWindowExistsHasNoOwner)
{
    QMainWindow main;
    main.show();
    auto qt = platform::makeQtPrompter();
    // It starts as the main window, so the null checked at the end can only come from the box
    // itself.
    QWidget* owner = &main;
    ModalDriver driver([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return false;
        owner = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    // The last field says the box is not owned by the main window; although one is visible, the
    // box must have no parent.
    qt->messageBox({"Ardeko Already Active", "running", Icon::Warning, Buttons::Ok, false});
    ASSERT_TRUE(driver.handled());
    EXPECT_EQ(owner, nullptr);
}

// A box of three choices is answered by its buttons alone: Escape and the title bar's close
// leave it up.
TEST(QtMessageBox, ABoxOfChoicesIsAnsweredOnlyByOneOfItsButtons)
{
    QMainWindow main;
    main.show();
    auto qt = platform::makeQtPrompter();
    const Answer answers[] = {Answer::First, Answer::Second, Answer::Third};
    // Each pass opens a new box with a new driver and presses another button: position 0 must give
    // First, 1 Second and 2 Third.
    for (std::size_t press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        QStringList texts;
        bool triedToEscape = false, stayedUp = false;
        ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return false;
            // The first tick only tries to dismiss the box and returns false, so the driver comes
            // back on a later tick to see whether it is still up. Had the box closed, messageBox
            // would return with handled() false and the test would stop there.
            if (!triedToEscape) {
                triedToEscape = true;
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
                box->close();
                return false;
            }
            stayedUp = box->isVisible();
            for (QAbstractButton* b : box->buttons()) texts.push_back(b->text());
            // The button is taken by its position; the texts gathered just before prove that the
            // positions match the order of the choices.
            box->buttons().at(static_cast<int>(press))->click();
            return true;
        });
        platform::MessageBoxRequest request{"Choose", "Which?", Icon::Question, Buttons::Choices};
        request.choices = {"One", "Two", "Three"};
        const Answer answer = qt->messageBox(request);
        ASSERT_TRUE(driver.handled());
        EXPECT_TRUE(stayedUp);
        EXPECT_EQ(texts, (QStringList{"One", "Two", "Three"}));
        EXPECT_EQ(answer, answers[press]);
    }
}

}  // namespace
}  // namespace ardeko
