// A long random session: the running program driven through its windows as a user could
// (clicks anywhere in every visible window and dialog, its controls, menu commands, scroll
// codes, keys, and every box and file dialog answered at random) over a handful of small
// valid and broken WaveFiles, ClipAreas, ClipFiles and MIDI files. After every action the
// program's invariants must hold. A failure prints the seed and the actions before it;
// ARDEKO_SESSION_SEED and ARDEKO_SESSION_ACTIONS run another seed or length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <iostream>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audio/loop_play.h"
#include "audio/midi_panel.h"
#include "audio/record_window.h"
#include "core/program_state.h"
#include "core/wait_window.h"
#include "edit/volume_window.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialog.h"
#include "platform/windows/menu.h"
#include "platform/windows/prompter.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/startup.h"
#include "shell/transport_panel.h"
#include "support/midi_files.h"
#include "support/temp_dir.h"
#include "views/expanded_view.h"
#include "views/zoom_windows.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;
using platform::Hwnd;
using platform::Message;
using platform::MessageKind;
using Bytes = std::vector<std::uint8_t>;

// An unset or empty variable gives the fallback. Other text is read as decimal digits up to the
// first character that is none, so "500x" gives 500 and "abc" gives 0.
std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

// The files a user of the session may choose; made again whenever one went missing.
class FilePool {
public:
    // The constructor writes the files at once, so a pool is usable as soon as it exists; the
    // directory must be there already.
    explicit FilePool(const fs::path& dir) : dir_(dir) { refresh(); }

    // Only missing files are written. One that the session has overwritten keeps its new contents,
    // so later actions may open what the program itself saved under a pool name.
    void refresh()
    {
        for (const auto& [name, bytes] : contents())
            if (!fs::exists(dir_ / name)) test::writeFile((dir_ / name).string(), bytes);
    }

    // The names come from the same table that refresh() writes, 15 in all, so a new entry there
    // can be chosen without a change here.
    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : contents()) names.push_back(name);
        return names;
    }

    const fs::path& dir() const { return dir_; }

private:
    static std::vector<std::pair<std::string, Bytes>> contents()
    {
        // Thirty bytes end inside the format chunk of a plain 44-byte wave header, so the reader
        // meets the end of the file before any sample.
        Bytes brokenHeader = test::waveFileBytes(test::staircase(3000));
        brokenHeader.resize(30);
        Bytes lyingSize = test::waveFileBytes(test::staircase(3000));
        // The size is little-endian, so 0xFF in its two lowest bytes makes it at least 65535,
        // whatever the upper two hold.
        lyingSize[40] = 0xFF;  // the data chunk claims far more than the file holds
        lyingSize[41] = 0xFF;
        Bytes brokenMidi = test::twoNotes();
        brokenMidi.resize(brokenMidi.size() / 2);
        // LIBRARY.cpf names CLIPONE and CLIPBAD, the two .cpa entries above it, one built as a
        // wave and one a single repeated byte. Rename them together, or the list points at files
        // that are not in the pool.
        return {
            {"tone.wav", test::waveFileBytes(test::staircase(11025))},
            {"long.wav", test::waveFileBytes(test::staircase(33075))},
            {"stereo16.wav", test::waveFileBytes(test::staircase(8820), 11025, 2, 16)},
            {"tiny.wav", test::waveFileBytes(test::staircase(300))},
            {"header.wav", brokenHeader},
            {"lying.wav", lyingSize},
            {"text.wav", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}},
            {"empty.wav", {}},
            {"CLIPONE.cpa", test::waveFileBytes(test::staircase(2205))},
            {"CLIPBAD.cpa", Bytes(20, 0x41)},
            {"LIBRARY.cpf", Bytes{'C', 'L', 'I', 'P', 'O', 'N', 'E', 0, 'C', 'L', 'I', 'P', 'B', 'A', 'D', 0, 2, 0}},
            {"BROKEN.cpf", Bytes{'.', '.', '/', 'x', 0, 1, 0}},
            {"song.mid", test::twoNotes()},
            {"song.rmi", test::riffMidi(test::twoNotes())},
            {"broken.mid", brokenMidi},
        };
    }

    fs::path dir_;
};

// Answers every box and file dialog at random, as a user clicking about would.
class RandomPrompter final : public platform::Prompter {
public:
    // The engine is held by reference and shared with the actions, so one seed fixes the answers
    // and the actions as a single sequence. The fixture must therefore outlive the prompter, or
    // take it out first, as TearDown does.
    RandomPrompter(std::mt19937& random, FilePool& files, std::deque<std::string>& log)
        : random_(random), files_(files), log_(log)
    {
    }

    // A number is drawn only for a Yes/No box; any other box is answered OK without one. An added
    // or dropped draw shifts every later choice, and a known seed then plays a different session.
    platform::Answer messageBox(const platform::MessageBoxRequest& request) override
    {
        platform::Answer answer = platform::Answer::Ok;
        if (request.buttons == platform::Buttons::YesNo)
            answer = random_() % 2 ? platform::Answer::Yes : platform::Answer::No;
        // The line has no action number and is indented, so in a report it stands below the action
        // that brought the box up. Nothing is trimmed here; the next call of log() does that.
        log_.push_back("  box \"" + request.caption + "\": " +
                       (answer == platform::Answer::Yes  ? "Yes"
                        : answer == platform::Answer::No ? "No"
                                                          : "OK"));
        return answer;
    }

    void beep() override {}

    // One dialog in six is cancelled. The rest choose from the short list or the whole pool with
    // equal chance, so tone.wav comes up in 5/6 * (1/12 + 1/30), about 9.7% of dialogs, and
    // header.wav in 5/6 * 1/30, about 2.8%.
    std::optional<platform::FileDialogResult> fileDialog(const platform::FileDialogRequest& request) override
    {
        if (random_() % 6 == 0) {
            log_.push_back("  dialog \"" + request.caption + "\": Cancel");
            return std::nullopt;
        }
        // The session may have removed files since the last refresh, so the pool is filled up
        // before a name is handed out.
        files_.refresh();
        // Half the time a file that loads, so the session gets past the open.
        static const std::vector<std::string> sound = {"tone.wav", "long.wav", "stereo16.wav",
                                                       "CLIPONE.cpa", "LIBRARY.cpf", "song.mid"};
        const std::vector<std::string> names = random_() % 2 ? sound : files_.names();
        const std::string name = names[random_() % names.size()];
        std::error_code ignored;
        // This moves the whole process into the pool directory, so relative names used later
        // resolve there. The error_code overload keeps a failure from throwing through the
        // program's dialog call; the returned path is built from dir() and does not depend on the
        // move.
        fs::current_path(files_.dir(), ignored);
        log_.push_back("  dialog \"" + request.caption + "\": " + name);
        return platform::FileDialogResult{(files_.dir() / name).string(), name};
    }

private:
    std::mt19937& random_;
    FilePool& files_;
    std::deque<std::string>& log_;
};

class RandomSessionTest : public ::testing::Test {
protected:
    // The prompter goes in before the program starts, so that a box shown during startup is
    // answered too instead of waiting for a person. If the program does not want to run, the fatal
    // failure skips the test body, while TearDown still runs.
    void SetUp() override
    {
        resetProgramState();
        platform::setPrompter(std::make_unique<RandomPrompter>(random_, files_, log_));
        startup_ = startArdeko();
        ASSERT_TRUE(startup_.run);
        platform::processPendingMessages();
    }

    // The order matters: the window goes first and its messages are worked off while the startup
    // object and the window classes still exist. The prompter is replaced while the engine, pool
    // and log it refers to are alive.
    void TearDown() override
    {
        // The session may have lost the main window, which is the first invariant checked, so it
        // is destroyed only if it is still there.
        if (platform::isWindow(state().windows.main)) platform::destroyWindow(state().windows.main);
        platform::processPendingMessages();
        startup_ = {};
        platform::unregisterAllClasses();
        platform::setPrompter(platform::makeQtPrompter());
        // These are the temporary files of Edit Levels 1 to 3, the same upper bound that
        // brokenInvariant() sets. Removing one that does not exist is no error.
        for (unsigned level = 1; level <= 3; ++level)
            fs::remove(platform::tempFileName("ARDEKO", level));
        resetProgramState();
    }

    // Runs the session from inside the event loop, one action per turn, so that an action
    // that opens a modal dialog finds the next actions working that dialog.
    void run(std::uint64_t actions)
    {
        total_ = actions;
        // This only queues the first step; each step then queues the next, so exactly one chain
        // runs until finished_ is set.
        platform::runWhenIdle([this] { step(); });
        // A timeout leaves run() here, without the tally and the closing checks. A broken
        // invariant also sets finished_, so in that case the pump ends normally and the code below
        // still runs.
        ASSERT_TRUE(platform::pumpMessagesUntil([this] { return finished_; }, 300000))
            << "the session did not finish after " << done_ << " actions";
        printTally();
        // Stop what still plays, as a user would (a Loop Play runs until stopped); every play
        // must then end, and the invariants hold in full.
        const auto playing = [] {
            const Activity& a = state().activity;
            return a.playing || a.clipAreaPlaying || a.bufferPlayback;
        };
        // The pump calls this again and again, so a stop button that is disabled at first is
        // clicked once it becomes usable. playing() is asked anew before each button, so the
        // second is left alone if the first click already ended the play.
        const auto stopped = [&] {
            for (const Hwnd stop : {transportButtons().stopButton, zoomWindows().zoomStopButton})
                if (playing() && platform::isWindowVisible(stop) && platform::isWindowEnabled(stop))
                    platform::clickControl(stop);
            return !playing();
        };
        // The expectation is not fatal, so the last invariant check is made even when a play
        // hangs.
        EXPECT_TRUE(platform::pumpMessagesUntil(stopped, 10000))
            << "a play never ended: playing " << state().activity.playing << ", ClipArea "
            << state().activity.clipAreaPlaying << ", buffer " << state().activity.bufferPlayback;
        if (const std::string broken = brokenInvariant(); !broken.empty()) fail(broken);
    }

    // The invariants are checked before a new action, so damage done by action 57 is found by the
    // following step while done_ is still 57, and the report names the right action.
    void step()
    {
        // A step may still be queued when the session ends; it must do nothing and queue nothing.
        if (finished_) return;
        if (const std::string broken = brokenInvariant(); !broken.empty()) {
            fail(broken);
            return;
        }
        if (done_ >= total_) {
            // Wind down: end any dialog and play still running.
            if (const Hwnd dialog = platform::activeDialog()) {
                pressDialogButton(dialog);
            } else if (depth_ == 0) {
                finished_ = true;
                return;
            }
            platform::runWhenIdle([this] { step(); });
            return;
        }
        ++done_;
        // Besides the refresh in each file dialog, the pool is filled up at actions 200, 400 and
        // so on, because names can also reach files through edit fields and menu commands.
        if (done_ % 200 == 0) files_.refresh();
        tally();
        // The next step must be queued before act(), which may not return for a long time. Say
        // action 5 opens a modal dialog: its act() waits with depth_ 1, the queued step runs in
        // the dialog's loop as action 6 with depth_ 2, and once a button ends the dialog both
        // return and depth_ is 0 again.
        platform::runWhenIdle([this] { step(); });
        ++depth_;
        act();
        --depth_;
    }

    // What the session reached, so a run that never opened a file is seen for what it is.
    void tally()
    {
        // Each flag adds 1 or 0, so every counter is a number of actions out of done_. They show
        // the state an action finds, not the one it leaves.
        const ProgramState& s = state();
        seen_.withWaveFile += waveToSetUp().isOpen();
        seen_.withMarkedArea += marksToSetUp().markedArea;
        seen_.withEditLevels += editsToSetUp().count > 0;
        seen_.playing += s.activity.playing || s.activity.clipAreaPlaying;
        seen_.inDialog += platform::activeDialog() != 0;
        seen_.withClipAreas += s.windows.clipList && platform::listCount(s.windows.clipList) > 0;
        // somethingRuns() includes both plays counted above, so this number is never below
        // seen_.playing.
        seen_.inMode += somethingRuns();
    }

    void printTally() const
    {
        std::cout << "seed " << seed_ << ", " << done_ << " actions; of them with a WaveFile open "
                  << seen_.withWaveFile << ", a Marked Area " << seen_.withMarkedArea
                  << ", Edit Levels " << seen_.withEditLevels << ", ClipAreas listed "
                  << seen_.withClipAreas << ", playing " << seen_.playing << ", in a dialog "
                  << seen_.inDialog << ", in a mode or device use " << seen_.inMode << "\n";
    }

    // ADD_FAILURE does not return by itself; setting finished_ is what stops the steps and lets
    // the pump in run() end. The log holds the prompter's answers as well as the actions, in the
    // order they happened.
    void fail(const std::string& what)
    {
        std::ostringstream report;
        report << what << "\nseed " << seed_ << ", action " << done_ << " of " << total_
               << "; the last actions:\n";
        for (const std::string& line : log_) report << line << "\n";
        ADD_FAILURE() << report.str();
        finished_ = true;
    }

    // --- Invariants ------------------------------------------------------------------------

    std::string brokenInvariant() const
    {
        // The result is the first broken rule as text, or an empty string when all hold. The rules
        // down to the Edit Levels must hold at any moment, even inside a dialog; the later ones
        // only when the program is at rest.
        const ProgramState& s = state();
        if (!platform::isWindow(s.windows.main)) return "the main window is gone";
        // A Marked Area holds at least one sample, and its end may equal the length. With 300
        // samples 0..300 is allowed, while 300..300 and 10..301 are reported.
        if (marksToSetUp().markedArea &&
            !(marksToSetUp().beginMark < marksToSetUp().endMark && marksToSetUp().endMark <= waveToSetUp().lengthInSamples))
            return "Marked Area " + std::to_string(marksToSetUp().beginMark) + ".." +
                   std::to_string(marksToSetUp().endMark) + " with L " + std::to_string(waveToSetUp().lengthInSamples);
        // The range is checked before the loop below uses the count, which keeps its index within
        // 0..2.
        if (editsToSetUp().count < 0 || editsToSetUp().count > 3)
            return "Edit Level count " + std::to_string(editsToSetUp().count);
        for (int level = 1; level <= editsToSetUp().count; ++level)
            if (!fs::exists(editsToSetUp().levelFile[level - 1]))
                return "Edit Level " + std::to_string(level) + " has no file";
        // This works both ways: the flag may neither stay set once a level is held nor stay
        // cleared after the last one is undone.
        if (editsToSetUp().unaltered != (editsToSetUp().count == 0))
            return "unaltered flag " + std::to_string(editsToSetUp().unaltered) + " with " +
                   std::to_string(editsToSetUp().count) + " Edit Levels";
        // During a modal dialog, a play or a mode, windows are disabled and commands greyed on
        // purpose, so the rules below would report false alarms.
        if (depth_ > 0 || platform::activeDialog() || somethingRuns()) return {};
        if (platform::isWindowVisible(waitWindows().waitWindow)) return "the wait window stays up";
        const bool levelHeld = editsToSetUp().count > 0;
        // Both commands must be enabled with 1 to 3 levels and disabled with none; either mismatch
        // is reported.
        if (platform::isMenuItemEnabled(s.windows.main, cmd::UndoLastEdit) != levelHeld ||
            platform::isMenuItemEnabled(s.windows.main, cmd::SaveNewWaveFile) != levelHeld)
            return "Undo / Save New enabled while " + std::to_string(editsToSetUp().count) + " levels are held";
        // Only the enabled state counts, so a hidden window must be enabled too. A dialog or mode
        // that ends without enabling them all is caught here.
        for (const Hwnd w : {s.windows.main, s.windows.compressedView, s.windows.expandedView,
                             s.windows.manipControls, s.windows.attributes, s.windows.clipFileWindow})
            if (!platform::isWindowEnabled(w))
                return "window \"" + platform::windowText(w) + "\" left disabled";
        return {};
    }

    // A play, a recording or one of the modes that keep the view windows disabled or hidden.
    static bool somethingRuns()
    {
        const ProgramState& s = state();
        const Activity& a = s.activity;
        if (a.playing || a.clipAreaPlaying || a.bufferPlayback || a.recording || a.mciDevice != 0)
            return true;
        // A handle of 0 is passed over. Loop Play counts here as a mode, though act() does not
        // favour its window as it does the other four.
        for (const Hwnd mode : {zoomWindows().zoomControls, recordWindows().record,
                                midiPanelWindows().midiPanel, volumeWindows().volumeSlider,
                                loopPlayWindows().loopPlay})
            if (mode && platform::isWindowVisible(mode)) return true;
        return false;
    }

    // --- Actions -----------------------------------------------------------------------------

    void log(const std::string& line)
    {
        // An action that finds nothing to do returns before it logs, so gaps in the numbers are
        // normal. The limit of 40 counts the prompter's lines too, so a report may show fewer than
        // 40 actions.
        log_.push_back(std::to_string(done_) + ": " + line);
        while (log_.size() > 40) log_.pop_front();
    }

    template <typename T>
    const T& pick(const std::vector<T>& items)
    {
        // The list must not be empty, since the remainder by zero is undefined; callers check
        // first or pass a list that cannot be empty. The result refers into the list and lasts no
        // longer than it does.
        return items[random_() % items.size()];
    }

    // The result lies in 0..n-1. For n of zero or less it is 0 and nothing is drawn, so an empty
    // window or range needs no check by the caller.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(random_() % static_cast<unsigned>(n)); }

    void act()
    {
        // An open dialog takes the action before anything else. One time in four a button is
        // pressed directly, so that dialogs do end; otherwise any of its controls is used.
        if (const Hwnd dialog = platform::activeDialog()) {
            if (below(4) == 0) {
                pressDialogButton(dialog);
            } else {
                useSomeControlOf(dialog);
            }
            return;
        }
        const WindowHandles& w = state().windows;
        // A user in the Record window, the MIDI panel or the zoom windows works there.
        for (const Hwnd mode : {recordWindows().record, midiPanelWindows().midiPanel,
                                zoomWindows().zoomControls, volumeWindows().volumeSlider})
            if (mode && platform::isWindowVisible(mode) && below(3) == 0) {
                useSomeControlOf(mode);
                return;
            }
        // The case labels are the weights: menus, window clicks, the Expanded View, the transport
        // and window controls get 2 of 13 each, the last three 1 of 13 each. A new case needs a
        // larger bound here, or it is never reached.
        switch (below(13)) {
        case 0:
        case 1: chooseSomeMenuItem(); break;
        case 2:
        // pick() refers into a temporary list, which lives until this whole statement ends; the
        // handle is passed on within it. Storing the reference for later would leave it dangling.
        case 3: clickSomewhere(pick(visibleWindows())); break;
        // Most of a user's work: positions and marks in the Expanded View, the transport.
        case 4:
        case 5: clickSomewhere(w.expandedView); break;
        case 6:
        case 7: useSomeControlOf(w.manipControls); break;
        case 8:
        case 9: useSomeControlOf(pick(visibleWindows())); break;
        case 10: scrollTheExpandedView(); break;
        case 11: pressSomeKey(); break;
        case 12: markSomeArea(); break;
        }
    }

    std::vector<Hwnd> visibleWindows() const
    {
        const WindowHandles& w = state().windows;
        std::vector<Hwnd> visible;
        for (const Hwnd window : {w.compressedView, w.expandedView, w.manipControls, w.attributes,
                                  w.clipFileWindow, loopPlayWindows().loopPlay, recordWindows().record,
                                  recordWindows().recordWave, midiPanelWindows().midiPanel,
                                  volumeWindows().volumeSlider, zoomWindows().zoomLeft,
                                  zoomWindows().zoomRight, zoomWindows().zoomControls})
            if (window && platform::isWindowVisible(window)) visible.push_back(window);
        // The main window stands in when no other is visible, so the list is never empty, as
        // pick() requires.
        if (visible.empty()) visible.push_back(w.main);
        return visible;
    }

    void chooseSomeMenuItem()
    {
        const Hwnd main = state().windows.main;
        std::vector<int> items;
        for (const platform::MenuPopup& popup : platform::menuOf(main))
            for (const platform::MenuItem& item : popup.items)
                // Exit would end the session; preferences would be written for the user.
                if (!item.separator() && item.id != cmd::Exit && item.id != cmd::SavePreferences &&
                    platform::isMenuItemEnabled(main, item.id))
                    items.push_back(item.id);
        if (items.empty()) return;
        const int id = pick(items);
        // Logged before the command runs, because the command may open a modal dialog whose
        // actions log their own lines before this call returns.
        log("menu " + std::to_string(id));
        platform::chooseMenuItem(main, id);
    }

    void clickSomewhere(Hwnd window)
    {
        if (!platform::isWindowVisible(window) || !platform::isWindowEnabled(window)) return;
        const platform::Rect client = platform::clientRect(window);
        const int width = client.right - client.left, height = client.bottom - client.top;
        // Adding 1 lets the point fall just past the edge: a width of 100 gives x from 0 to 100,
        // where 99 is the last column inside. Braces evaluate left to right, so x is always drawn
        // before y, which a repeatable seed needs.
        const platform::Point down{below(width + 1), below(height + 1)};
        log("click " + platform::windowText(window) + " at " + std::to_string(down.x) + "," +
            std::to_string(down.y));
        platform::sendMessage(window, Message::mouse(MessageKind::LButtonDown, down));
        // The button press may have destroyed the window, so it is looked up again before each
        // further message.
        if (!platform::isWindow(window)) return;
        if (below(3) == 0) {  // a drag, perhaps out of the window
            // The point may lie up to 20 pixels outside on either side: with a width of 100, x
            // runs from -20 to 119.
            const platform::Point moved{below(width + 40) - 20, below(height + 40) - 20};
            platform::sendMessage(window, Message::mouse(MessageKind::MouseMove, moved));
            if (platform::isWindow(window))
                platform::sendMessage(window, Message::mouse(MessageKind::LButtonUp, moved));
        } else {
            platform::sendMessage(window, Message::mouse(MessageKind::LButtonUp, down));
        }
    }

    void useSomeControlOf(Hwnd window)
    {
        if (!platform::isWindowVisible(window) || !platform::isWindowEnabled(window)) return;
        std::vector<Hwnd> controls;
        for (const Hwnd child : platform::childWindows(window))
            if (platform::isWindowVisible(child) && platform::isWindowEnabled(child)) controls.push_back(child);
        if (controls.empty()) return;
        const Hwnd control = pick(controls);
        log("control " + std::to_string(platform::controlId(control)) + " \"" +
            platform::windowText(control) + "\" of " + platform::windowText(window));
        switch (platform::controlKind(control)) {
        case platform::ControlKind::HScrollBar:
            // The code is one of the values 0 to 8, and a position from 0 to the maximum, both
            // included, is drawn for each, whether or not that code uses one.
            platform::scrollControl(control, static_cast<platform::ScrollCode>(below(9)),
                                    below(platform::scrollRangeMax(control) + 1));
            break;
        case platform::ControlKind::ListBox:
            if (const int count = platform::listCount(control); count > 0) {
                if (below(2) == 0) {
                    platform::doubleClickListItem(control, below(count));
                } else {
                    // The selection is set first and the window told afterwards, so its handler
                    // already finds the new item selected.
                    platform::listSetCurSel(control, below(count));
                    platform::sendMessage(window, Message::command(platform::controlId(control),
                                                                   static_cast<int>(platform::ControlNotify::SelChange),
                                                                   control));
                }
            }
            break;
        case platform::ControlKind::EditField: {
            // Names a user might type: good ones, too long, empty, with a path in them.
            static const std::vector<std::string> texts = {"CLIPONE", "NEWCLIP", "A", "",
                                                           "TOOLONGNAME", "../../x", "a b", "LIBRARY"};
            // This only fills the field; what the program makes of the name shows when a later
            // action presses a button. CLIPONE and LIBRARY match pool files, so names already
            // taken are tried as well.
            platform::setWindowText(control, pick(texts));
            break;
        }
        case platform::ControlKind::StaticText:
            break;
        default:
            // Every other kind of control is clicked, push buttons included, so this path can end
            // a dialog too.
            platform::clickControl(control);
            break;
        }
    }

    // OK, Cancel or whatever button the dialog has.
    void pressDialogButton(Hwnd dialog)
    {
        std::vector<Hwnd> buttons;
        for (const Hwnd child : platform::childWindows(dialog))
            if (platform::controlKind(child) == platform::ControlKind::PushButton &&
                platform::isWindowEnabled(child))
                buttons.push_back(child);
        if (buttons.empty()) {
            log("dialog " + platform::windowText(dialog) + " ended");
            // Without a button that can be pressed, the dialog would stay open and the winding
            // down in step() would go round without end.
            platform::endDialog(dialog, 0);
            return;
        }
        const Hwnd button = pick(buttons);
        // The texts are read before the click, which may end the dialog and take both windows with
        // it.
        log("dialog " + platform::windowText(dialog) + " button \"" + platform::windowText(button) + "\"");
        platform::clickControl(button);
    }

    // Mrk B Clip at one column of the Expanded View, Mrk E Clip at another.
    void markSomeArea()
    {
        const WindowHandles& w = state().windows;
        if (!platform::isWindowVisible(w.expandedView) || !platform::isWindowEnabled(w.expandedView)) return;
        const platform::Rect client = platform::clientRect(w.expandedView);
        const int width = client.right - client.left;
        // The columns are drawn independently, so the end may lie before the begin or on it. The
        // program has to cope with both and still keep the Marked Area rule.
        const int begin = below(width), end = below(width);
        log("mark " + std::to_string(begin) + " to " + std::to_string(end));
        for (const auto& [x, button] : {std::pair{begin, transportButtons().markBeginButton},
                                        std::pair{end, transportButtons().markEndButton}}) {
            platform::sendMessage(w.expandedView, Message::mouse(MessageKind::LButtonDown, {x, 20}));
            platform::sendMessage(w.expandedView, Message::mouse(MessageKind::LButtonUp, {x, 20}));
            // If the first button cannot be used, the second mark is not tried either, so an
            // action sets both marks, the begin mark alone, or none.
            if (!platform::isWindowEnabled(button) || !platform::isWindowVisible(button)) return;
            platform::clickControl(button);
        }
    }

    void scrollTheExpandedView()
    {
        const Hwnd bar = expandedViewWindows().expandedScrollBar;
        if (!platform::isWindowVisible(state().windows.expandedView) || !platform::isWindowEnabled(bar)) return;
        const auto code = static_cast<platform::ScrollCode>(below(9));
        log("scroll " + std::to_string(static_cast<int>(code)));
        platform::scrollControl(bar, code, below(platform::scrollRangeMax(bar) + 1));
    }

    void pressSomeKey()
    {
        const Hwnd focus = platform::focusWindow();
        // Without a focus window there is nobody to send the key to. The message goes straight to
        // that window, one of the seven key values 0 to 6.
        if (!focus || !platform::isWindowEnabled(focus)) return;
        const auto key = static_cast<platform::Key>(below(7));
        log("key " + std::to_string(static_cast<int>(key)) + " to " + platform::windowText(focus));
        platform::sendMessage(focus, Message::of(MessageKind::KeyDown, static_cast<int>(key)));
    }

    // The order of these members matters: files_ is built from dir_, and random_ from seed_. They
    // are destroyed in reverse, so the directory outlasts the pool.
    test::TempDir dir_;
    FilePool files_{dir_.path()};
    const std::uint64_t seed_ = fromEnvironment("ARDEKO_SESSION_SEED", 14);
    // The engine uses the low 32 bits of the seed, so 4294967310, which is 2^32 + 14, plays the
    // same session as 14.
    std::mt19937 random_{static_cast<std::mt19937::result_type>(seed_)};
    std::deque<std::string> log_;
    Startup startup_;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    // The number of act() calls not yet returned. Above 0 outside an action, it means that an
    // outer one still waits in a modal loop.
    int depth_ = 0;
    bool finished_ = false;
    struct {
        std::uint64_t withWaveFile = 0, withMarkedArea = 0, withEditLevels = 0, withClipAreas = 0,
                      playing = 0, inDialog = 0, inMode = 0;
    } seen_;
};

TEST_F(RandomSessionTest, TwentyThousandActionsKeepEveryInvariant)
{
    run(fromEnvironment("ARDEKO_SESSION_ACTIONS", 20000));
}

}  // namespace
}  // namespace ardeko
