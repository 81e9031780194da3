// The ClipArea library as a user reaches it: Name Marked Area with its dialogs, the
// ClipFile Window's list, and Open, Save, Close and Delete ClipFile, over real files.
#include "audio/midi_panel.h"
#include "audio/record_window.h"
#include "clips/clip_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "clips/clip_storage.h"
#include "core/program_state.h"
#include "shell/transport_panel.h"
#include "storage/wave_columns.h"
#include "platform/sound/audio.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialog.h"
#include "platform/windows/menu.h"
#include "platform/windows/prompter.h"
#include "platform/files/safe_write.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/disk_audio_capture.h"
#include "support/disk_faults.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Icon;
using Bytes = std::vector<std::uint8_t>;

// Dialog item ids, as the templates give them.
constexpr int kNameField = 12666, kNameOk = 30001, kNameCancel = 30002;
constexpr int kDirList = 30009, kDirOk = 30003, kDirCancel = 30004, kDirPath = 30010;
constexpr int kClipFileField = 30060, kClipFileOk = 30061;

// Follows directly on the name of the ClipArea, hence the comma at its start.
constexpr const char* kDropped =
    ", which once resided in this ClipFile has been deleted or is corrupted in some way. "
    "Therefore, it will be deleted from this ClipFile.";

// Keeps NUL bytes inside the text, as long as the caller builds the string with an explicit
// length; from a bare literal the string would end at the first NUL.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A path text shows the whole path, or the end of a long one after a leading "…".
::testing::AssertionResult showsEndOf(Hwnd text, const std::string& path)
{
    const std::string shown = platform::windowText(text);
    const std::string ellipsis = "\u2026";
    // The sizes are in bytes, so the cut falls right behind the whole UTF-8 ellipsis. A lone
    // ellipsis is turned down by the size check, because what is left of it, nothing, would be the
    // end of any path.
    const bool ok = shown == path || (shown.starts_with(ellipsis) && shown.size() > ellipsis.size() &&
                                      path.ends_with(shown.substr(ellipsis.size())));
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << shown << "\" does not show " << path;
}

std::set<std::string> namesIn(const std::string& dir)
{
    // A set, because a directory is iterated in no fixed order.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(ClipFileFormat, NamesWithTheirNulThenTheCount)
{
    // Each name is followed by a NUL, and the count comes last as 16 bits, low byte first. DRUM
    // and BASS take 5 bytes each and the count 2, which makes 12.
    EXPECT_EQ(clipFileImage({"DRUM", "BASS"}),
              (Bytes{0x44, 0x52, 0x55, 0x4D, 0x00, 0x42, 0x41, 0x53, 0x53, 0x00, 0x02, 0x00}));
    EXPECT_EQ(clipFileImage({"A"}), (Bytes{0x41, 0x00, 0x01, 0x00}));
    EXPECT_EQ(parseClipFile(Bytes{0x41, 0x00, 0x01, 0x00}), (std::vector<std::string>{"A"}));
    // A count smaller than the names stored reads that many.
    EXPECT_EQ(parseClipFile(bytesOf(std::string("AB\0CD\0\x01\x00", 8))),
              (std::vector<std::string>{"AB"}));

    struct Bad {
        const char* what;
        Bytes image;
    };
    // An A with its NUL, then zeros up to one byte over the limit, with the last two bytes reading
    // as a count of 1. Its count and name are in order, so the size alone can be the reason for
    // refusing it.
    Bytes huge = bytesOf(std::string("A\0", 2));
    huge.resize(kMaxClipFileBytes + 1, 0);
    huge[huge.size() - 2] = 1;
    // The count is read as a signed 16-bit number, so FF FF is -1. In the case without a NUL the
    // bytes before the count hold a name that never ends.
    for (const Bad& c : {Bad{"empty", {}}, Bad{"one byte", {0x01}},
                         Bad{"count too large", bytesOf(std::string("A\0\x02\x00", 4))},
                         Bad{"no NUL", bytesOf(std::string("ABC\x01\x00", 5))},
                         Bad{"negative count", bytesOf(std::string("A\0\xFF\xFF", 4))},
                         Bad{"zero count", {0x00, 0x00}}, Bad{"over 32,767 bytes", huge}}) {
        EXPECT_EQ(parseClipFile(c.image), std::nullopt) << c.what;
    }
}

TEST(ClipNames, TheRuleAndThePathInTheClipAreaDirectory)
{
    // The directory is part of the program state shared by the cases of this process, so it is
    // reset here and again at the end.
    resetProgramState();
    for (const char* good : {"A", "DRUMS2", "12345678", "-lead", "a_b(1)~"})
        EXPECT_TRUE(isValidClipName(good)) << good;
    // The name with a tab has exactly 8 characters, so its length is not what rules it out. The
    // one with C3 BC holds a letter outside ASCII, which takes two bytes.
    for (const char* bad : {"", "123456789", "two words", "a/b", "..", ".", "../x", "a.b",
                            "M\xC3\xBCll", "tab\there", "a\\b", "a*", "con:"})
        EXPECT_FALSE(isValidClipName(bad)) << bad;

    state().clipFile.clipAreaDirectory = "/home/u/clips";
    EXPECT_EQ(ClipAreaPath("DRUM", ".cpa"), "/home/u/clips/DRUM.cpa");
    EXPECT_EQ(ClipAreaPath("../x", ".cpa"), "");
    // The root already ends in a slash, and the path must not get a second one.
    state().clipFile.clipAreaDirectory = "/";
    EXPECT_EQ(ClipAreaPath("DRUM", ".cpf"), "/DRUM.cpf");
    resetProgramState();
}

// Drives the running program through its menus, buttons and dialogs. A modal command returns only
// when its dialog has ended, so the helpers queue the answers first, through onDialog or the
// prompter, and then choose the menu item. The ClipAreas go to clips_, below the temporary
// directory that also holds the WaveFile.
class ClipLibraryTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_->run);
        // The program's directory is compared with this one as text, so links in the temporary
        // path are resolved first; the two could otherwise differ in spelling for the same place.
        clips_ = fs::canonical(dir_.path()).string() + "/clips";
        fs::create_directory(clips_);
    }

    // These three read the state at each call and keep no copy of a handle.
    static Hwnd main() { return state().windows.main; }
    static Hwnd list() { return state().windows.clipList; }
    static Hwnd window() { return state().windows.clipFileWindow; }

    // Reads the list box itself, so the cases check what the user sees and in what order.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < platform::listCount(list()); ++i) names.push_back(platform::listText(list(), i));
        return names;
    }

    // Writes song.wav anew, replacing the one of an earlier call, and opens it by the menu. rate
    // counts frames a second and bits is the size of one channel's sample.
    void openWave(const Bytes& data, std::uint16_t channels = 1, std::uint32_t rate = 22050,
                  std::uint16_t bits = 8)
    {
        const std::string path = dir_.file("song.wav");
        test::writeFile(path, test::waveFileBytes(data, rate, channels, bits));
        // The answer has to be waiting before the command runs, since the command asks for the
        // file before it returns.
        prompter().chooseFile(path);
        platform::chooseMenuItem(main(), cmd::OpenWaveFile);
        // A failure leaves this helper before the current directory is moved, and the calling case
        // still goes on.
        ASSERT_TRUE(waveToSetUp().isOpen());
        // The directory dialog opens on the current directory, which the file dialog moved.
        fs::current_path(clips_);
    }

    // Mrk B Clip at one column of the Expanded View, Mrk E Clip at another.
    void markArea(int beginX, int endX)
    {
        const Hwnd view = state().windows.expandedView;
        // Pressing the button in the view indicates a column, and Mrk B Clip then takes its mark
        // from there. The order matters: each mark button needs its own press just before it.
        platform::sendMessage(view, platform::Message::mouse(platform::MessageKind::LButtonDown, {beginX, 40}));
        platform::clickControl(transportButtons().markBeginButton);
        platform::sendMessage(view, platform::Message::mouse(platform::MessageKind::LButtonDown, {endX, 40}));
        platform::clickControl(transportButtons().markEndButton);
        ASSERT_TRUE(marksToSetUp().markedArea);
    }

    // Runs steps on the dialog of that caption once it is up (later dialogs of one command
    // come up after earlier ones end). A dialog the steps leave running is cancelled.
    void onDialog(const std::string& caption, std::function<void(Hwnd)> steps, int tries = 200)
    {
        // The check runs when the message loop is idle, which also happens inside a modal dialog's
        // loop. That is how steps can act while the command that opened the dialog has yet to
        // return.
        platform::runWhenIdle([this, caption, steps, tries] {
            const Hwnd dialog = platform::activeDialog();
            // Comparing the caption lets steps for two dialogs wait at once: those for the second
            // find the first one up, or none, and queue themselves again.
            if (!dialog || platform::windowText(dialog) != caption) {
                // Each retry uses up one try, so a dialog that does not come ends in a failure
                // after 200 retries and not in an endless wait.
                if (tries > 0) onDialog(caption, steps, tries - 1);
                else ADD_FAILURE() << "no dialog " << caption;
                return;
            }
            steps(dialog);
            // Queued after the steps, so a dialog they meant to close is already gone. If it is
            // still the active one, for instance because an assertion left the steps early, ending
            // it lets the command return and the case finish.
            platform::runWhenIdle([dialog] {
                if (platform::activeDialog() == dialog) platform::endDialog(dialog, 0);
            });
        });
    }

    static void type(Hwnd dialog, int field, const std::string& text)
    {
        // Sets the field's text as a whole; no key strokes are sent.
        platform::setWindowText(platform::dialogItem(dialog, field), text);
    }

    void answerName(const std::string& name)
    {
        // The name is captured by value because the steps run later, when this function has long
        // returned.
        onDialog("Name Marked Area", [name](Hwnd d) {
            type(d, kNameField, name);
            platform::clickControl(platform::dialogItem(d, kNameOk));
        });
    }

    void chooseCurrentDirectory()
    {
        // OK without browsing takes the directory the dialog opened on, which openWave has made
        // clips_.
        onDialog("Choose ClipArea Attributes",
                 [](Hwnd d) { platform::clickControl(platform::dialogItem(d, kDirOk)); });
    }

    // Name Marked Area as a user answers it; the first of a list also picks the directory.
    void name(const std::string& clipName)
    {
        answerName(clipName);
        // The directory is asked for only while the list is empty. For a later name those steps
        // would find no dialog and report a failure, so they are queued only for the first.
        if (entries().empty()) chooseCurrentDirectory();
        platform::chooseMenuItem(main(), cmd::NameMarkedArea);
    }

    void saveClipFileAs(const std::string& clipFileName)
    {
        // Save ClipFile shows this dialog when the list has no ClipFile yet; with one open it
        // writes straight to that file and the steps would wait in vain.
        onDialog("Save ClipFile As", [clipFileName](Hwnd d) {
            type(d, kClipFileField, clipFileName);
            platform::clickControl(platform::dialogItem(d, kClipFileOk));
        });
        platform::chooseMenuItem(main(), cmd::SaveClipFile);
    }

    void openClipFile(const std::string& path)
    {
        // The prompter stands in for the file dialog and returns this path.
        prompter().chooseFile(path);
        platform::chooseMenuItem(main(), cmd::OpenClipFile);
    }

    std::string clip(const std::string& file) const { return clips_ + "/" + file; }

    // ClipAreas of a one-second file, named in order.
    void nameClipAreas(const std::vector<std::string>& names)
    {
        // A WaveFile already open is kept, so a later call adds to the same list without the
        // questions that opening another would bring.
        if (!waveToSetUp().isOpen()) openWave(test::staircase(22050));
        for (const std::string& n : names) {
            // The same two columns serve for each name, so these ClipAreas hold the same sound and
            // differ only by name.
            markArea(100, 300);
            name(n);
            // The mark is cleared after each naming so that the next pass sets both of its marks
            // afresh.
            platform::sendMessage(main(), platform::Message::command(cmd::ClearMarkedArea));
        }
    }
    void threeClipAreas()
    {
        nameClipAreas({"DRUM", "BASS", "LEAD"});
        // Index 0 is DRUM, 1 is BASS and 2 is LEAD; cases that pick an entry by number rely on
        // this order.
        ASSERT_EQ(entries(), (std::vector<std::string>{"DRUM", "BASS", "LEAD"}));
    }

    static void expectWindowsEnabled()
    {
        // Commands disable these windows while they work or show a dialog. Each way out, refusals
        // and failures included, has to enable them again, so many cases end with this check.
        const WindowHandles& w = state().windows;
        for (Hwnd h : {w.main, w.compressedView, w.expandedView, w.manipControls, w.attributes,
                       w.clipFileWindow})
            EXPECT_TRUE(platform::isWindowEnabled(h));
    }

    // An edit, so that the commands that close the WaveFile offer to save it.
    void alterWaveFile()
    {
        // Marks an area of its own, replacing marks set earlier, since the delete needs a Marked
        // Area to work on.
        markArea(100, 200);
        platform::chooseMenuItem(main(), cmd::DeleteMarkedArea);
        ASSERT_FALSE(editsToSetUp().unaltered);
    }

    static void pressRecord() { platform::clickControl(transportButtons().recordButton); }

    std::vector<std::string> boxCaptions()
    {
        // In the order shown, so that comparing with a list checks the order of the questions and
        // that there were no others.
        std::vector<std::string> captions;
        for (const auto& box : prompter().boxes()) captions.push_back(box.caption);
        return captions;
    }

    void expectBoxNamesFileKept(const std::string& path)
    {
        // Both the last box and the index size() - 1 below need at least one box; with none, the
        // subtraction would wrap round.
        ASSERT_FALSE(prompter().boxes().empty());
        const platform::MessageBoxRequest box = prompter().lastBox();
        EXPECT_EQ(box.caption, "Error Deleting File");
        // The path and the system's reason for a refused delete both have to be in the text.
        EXPECT_EQ(box.text, "Cannot delete " + path + ": Permission denied.");
        EXPECT_EQ(box.icon, Icon::Error);
        EXPECT_TRUE(prompter().beepBefore(prompter().boxes().size() - 1));
    }

    void selectEntry(int index)
    {
        // Moving the selection is not enough: the ClipFile Window takes up the chosen ClipArea
        // from the SelChange command, so that is sent as a click would send it.
        platform::listSetCurSel(list(), index);
        platform::sendMessage(window(), platform::Message::command(
                                            30070, static_cast<int>(platform::ControlNotify::SelChange), list()));
    }

    test::TempDir dir_;
    // The resolved path of the ClipArea directory, without a slash at its end; clip() adds one.
    std::string clips_;
};

constexpr const char* kNotSavedText =
    "The ClipAreas in the ClipFile Window are not saved in a ClipFile and will be lost.  Do you "
    "wish to continue?";

TEST_F(ClipLibraryTest, NameMarkedAreaWritesTheMarkedBytesOfAStereoFileFromTheChannelOffset)
{
    // 1.1 s of 8-bit stereo at 22050, a staircase, so every byte names its offset; its
    // Expanded View shows position 1,000 at a column.
    const Bytes data = test::staircase(48510);
    openWave(data, 2);
    // Find the column whose position is 1,000.
    int column = -1;
    // Takes the first column that shows frame 1,000. The search runs through the function the
    // program itself uses, so the case does not depend on the scale of the view.
    for (int x = 0; x < 633 && column < 0; ++x) {
        if (ColumnToPosition(static_cast<std::int16_t>(x)) == 1000) column = x;
    }
    ASSERT_GE(column, 0) << "no column shows position 1000";
    markArea(column, column + 200);
    // The expected bytes below are cut at a fixed place, so the mark must have landed exactly
    // there.
    ASSERT_EQ(marksToSetUp().beginMark, 1000u);
    // This size is in bytes, while the marks count frames; it is added to a byte offset further
    // down.
    const auto size = static_cast<std::size_t>(marksToSetUp().markedAreaSize);
    ASSERT_GT(size, 0u);

    name("STEREO");
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(entries(), (std::vector<std::string>{"STEREO"}));
    EXPECT_EQ(state().clipFile.clipAreaDirectory, clips_);
    // The new entry is in no ClipFile yet, so the list counts as unsaved.
    EXPECT_FALSE(state().clipFile.saved);
    // Frame 1,000 of 8-bit stereo starts at byte 1,000 x 2 = 2,000. Reading from byte 1,000, or
    // from the wrong channel, gives other bytes.
    const Bytes expected(data.begin() + 2000, data.begin() + 2000 + static_cast<long>(size));
    EXPECT_EQ(test::readFile(clip("STEREO.cpa")), test::waveFileBytes(expected, 22050, 2));
    expectWindowsEnabled();
}

// Data whose every unit names its index: 8-bit bytes count modulo 251 (a prime, so no
// shift of whole frames hides), 16-bit samples count from 1.
Bytes unitsNamingTheirIndex(std::size_t units, std::uint16_t bits)
{
    // A unit is one channel's sample, so the count runs across the channels: in stereo, frame 3
    // holds units 6 and 7.
    Bytes data;
    for (std::size_t u = 0; u < units; ++u) {
        if (bits == 8) {
            // Unit 250 gives 250 and unit 251 starts again at 0.
            data.push_back(static_cast<std::uint8_t>(u % 251));
        } else {
            // Low byte first: unit 255 holds 256, stored as 00 01. Counting from 1 keeps each
            // sample apart from silence, which is 0. The largest 16-bit row below has 22,075 x 2 =
            // 44,150 units, so the count fits in 16 bits without repeating.
            data.push_back(static_cast<std::uint8_t>((u + 1) & 0xFF));
            data.push_back(static_cast<std::uint8_t>((u + 1) >> 8));
        }
    }
    return data;
}

// from and to are byte offsets, not frames; the byte at to is the first one kept again.
Bytes withFramesCut(const Bytes& data, std::size_t from, std::size_t to)
{
    Bytes out(data.begin(), data.begin() + static_cast<long>(from));
    out.insert(out.end(), data.begin() + static_cast<long>(to), data.end());
    return out;
}

TEST_F(ClipLibraryTest, NamedInsertedDeletedAndPlayedFramesAreTheMarkedOnesForAnyLength)
{
    // Play Marked is heard through the disk driver, so the whole table runs there.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0", "SDL_DISKAUDIOFILE=/dev/null"})) return;
    // The program is told that there is a sound output, whatever it would find out for itself
    // under the disk driver, so that Play Marked can be used.
    platform::overrideOutputAvailable(true);
    struct Case {
        std::uint16_t channels, bits;
        std::uint32_t rate;
        std::size_t frames;  // a whole tenth of a second, or not
    };
    // 22,050 frames at 22,050 a second are ten whole tenths and 13,230 at 44,100 are three. 22,075
    // frames leave 25 over, and 23,000 and 12,000 also end within a tenth, where an area rounded
    // to tenths would come out wrong.
    for (const Case c : {Case{1, 8, 22050, 22050}, Case{1, 8, 22050, 23000}, Case{2, 8, 22050, 22075},
                         Case{2, 16, 22050, 22075}, Case{2, 16, 11025, 12000}, Case{1, 16, 44100, 13230}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.bits << "-bit, " << c.frames << " frames at "
                                        << c.rate);
        // Bytes in one frame, from 1 for 8-bit mono to 4 for 16-bit stereo.
        const std::size_t frame = c.channels * c.bits / 8u;
        const Bytes data = unitsNamingTheirIndex(c.frames * c.channels, c.bits);
        openWave(data, c.channels, c.rate, c.bits);
        markArea(100, 400);
        // The marks count frames and the data is in bytes, so both ends are multiplied by the
        // frame size; frame 500 of 16-bit stereo starts at byte 2,000.
        const std::size_t begin = marksToSetUp().beginMark * frame, end = marksToSetUp().endMark * frame;
        // The area must end before the data does, or the checks could not tell an exact end from
        // one cut off at the end of the file.
        ASSERT_LT(end, data.size());
        const Bytes marked(data.begin() + static_cast<long>(begin), data.begin() + static_cast<long>(end));

        name("AREA");
        EXPECT_TRUE(prompter().boxes().empty());
        EXPECT_EQ(test::readFile(clip("AREA.cpa")), test::waveFileBytes(marked, c.rate, c.channels, c.bits));

        {
            // The block ends the capture before its FIFO is removed from the directory.
            const test::DiskAudioCapture capture(dir_.file("out.fifo"));
            platform::clickControl(transportButtons().playMarkedButton);
            // Waits for the device to be closed as well as for the flag: the program handles the
            // end of play itself, and the edits below should meet it at rest.
            EXPECT_TRUE(platform::pumpMessagesUntil(
                [] { return !state().activity.playing && state().activity.mciDevice == 0; }, 10000));
            // 8-bit sound is unsigned with its middle at 0x80; 16-bit sound is signed and silent
            // at 0.
            const std::uint8_t silence = c.bits == 8 ? 0x80 : 0x00;
            // Exactly one copy: none would mean other frames were played, and two that the area
            // was heard twice.
            EXPECT_EQ(test::copiesAfterSilence(capture.bytes(), marked, silence).size(), 1u);
        }
        // The next row uses the same name, and a FIFO left here would be in its way.
        fs::remove(dir_.file("out.fifo"));

        platform::chooseMenuItem(main(), cmd::DeleteMarkedArea);
        // A reference, so each comparison below reads the buffer as the latest command left it.
        const WaveBuffer& buffer = waveToSetUp().buffer;
        EXPECT_EQ(Bytes(buffer.data(), buffer.data() + buffer.size()), withFramesCut(data, begin, end));
        platform::chooseMenuItem(main(), cmd::UndoLastEdit);
        // Asserted because the insertion further down is worked out from the original data; with
        // the cut still in place its offset would mean another frame.
        ASSERT_EQ(Bytes(buffer.data(), buffer.data() + buffer.size()), data);

        // Insert at the indicated line on a column's frame.
        platform::sendMessage(main(), platform::Message::command(cmd::ClearMarkedArea));
        const Hwnd view = state().windows.expandedView;
        // Press and release at one column place the indicated line without marking anything.
        platform::sendMessage(view, platform::Message::mouse(platform::MessageKind::LButtonDown, {500, 40}));
        platform::sendMessage(view, platform::Message::mouse(platform::MessageKind::LButtonUp, {500, 40}));
        // Again a frame turned into a byte offset. It is read after the undo, when the view shows
        // the whole file once more.
        const std::size_t at = ColumnToPosition(500) * frame;
        selectEntry(0);
        platform::chooseMenuItem(main(), cmd::InsertClipArea);
        EXPECT_TRUE(prompter().boxes().empty());
        // What is expected is the data up to the line, the ClipArea, and the rest of the data,
        // with nothing overwritten.
        Bytes inserted(data.begin(), data.begin() + static_cast<long>(at));
        inserted.insert(inserted.end(), marked.begin(), marked.end());
        inserted.insert(inserted.end(), data.begin() + static_cast<long>(at), data.end());
        EXPECT_EQ(Bytes(buffer.data(), buffer.data() + buffer.size()), inserted);

        platform::chooseMenuItem(main(), cmd::UndoLastEdit);
        // Closing the unsaved list deletes AREA.cpa, so the next row can use the name again and is
        // asked for the directory again.
        platform::chooseMenuItem(main(), cmd::CloseClipFile);
        prompter().clear();
    }
}

TEST_F(ClipLibraryTest, NameMarkedAreaRefusesNamesAndKeepsTheDialogOpenOrEndsTheNaming)
{
    openWave(test::staircase(22050));
    markArea(100, 300);
    name("DRUMS");
    ASSERT_EQ(entries(), (std::vector<std::string>{"DRUMS"}));
    // On disk but not in the list, and no WaveFile either: it shows that a name is checked against
    // the directory as well as against the entries.
    test::writeFile(clip("TAKEN.cpa"), {1});

    // Refusals that keep the dialog open, with their box on the dialog.
    struct OnDialog {
        const char* typed;
        const char* caption;
        const char* text;
    };
    // The entry is DRUMS, so drum is refused as the beginning of a name already there, whatever
    // its case. The last row leaves the text out, and only its caption is compared.
    const OnDialog kept[] = {
        {"NINECHARS", "ClipArea Names Limited",
         "ClipArea names are limited to 8 characters.  Please rename."},
        {"drum", "ClipArea Name Already Exists",
         "This ClipArea name is already present in the ClipFile Window in some form.  Please "
         "use another name."},
        {"DRUMS", "ClipArea Name Already Exists", nullptr},
    };
    for (const OnDialog& c : kept) {
        SCOPED_TRACE(c.typed);
        prompter().clear();
        // Noted inside the steps, since by the time the menu command returns the dialog is gone in
        // either case.
        bool stillOpen = false;
        onDialog("Name Marked Area", [&](Hwnd d) {
            EXPECT_EQ(platform::windowText(platform::dialogItem(d, kNameField)), "ClipArea");
            // Painting is otherwise left for later, so the window is brought up to date before its
            // pixels are read.
            platform::updateWindow(d);
            EXPECT_EQ(platform::surfacePixel(d, 0, 0), platform::kBlack) << "the outline";
            EXPECT_EQ(platform::surfacePixel(d, 3, 3), (platform::Rgb{0, 191, 113}));
            int inked = 0;  // the prompt's letters, from (41, 12) on
            // Counts black pixels where the prompt is drawn. More than 50 of them show that there
            // is text, without tying the case to the exact shapes of a font.
            for (int y = 12; y < 26; ++y)
                for (int x = 41; x < 200; ++x) inked += platform::surfacePixel(d, x, y) == platform::kBlack;
            EXPECT_GT(inked, 50);
            // One column left of the text area must still be background, which fixes the place
            // where the letters may start.
            EXPECT_EQ(platform::surfacePixel(d, 40, 14), (platform::Rgb{0, 191, 113}));
            type(d, kNameField, "");
            platform::clickControl(platform::dialogItem(d, kNameOk));  // empty: nothing
            EXPECT_TRUE(prompter().boxes().empty());
            type(d, kNameField, c.typed);
            platform::clickControl(platform::dialogItem(d, kNameOk));
            stillOpen = platform::activeDialog() == d;
            // If this fails, the steps end before Cancel is pressed, and the clean-up in onDialog
            // closes the dialog instead.
            ASSERT_EQ(prompter().boxes().size(), 1u);
            // The box must belong to the dialog, which the user goes back to in order to type
            // another name.
            EXPECT_EQ(prompter().lastBox().owner, d);
            platform::clickControl(platform::dialogItem(d, kNameCancel));
        });
        platform::chooseMenuItem(main(), cmd::NameMarkedArea);
        EXPECT_TRUE(stillOpen);
        // Counted again after the dialog has gone: cancelling must not add a box of its own.
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, c.caption);
        if (c.text) {
            EXPECT_EQ(prompter().lastBox().text, c.text);
        }
        EXPECT_EQ(prompter().lastBox().icon, Icon::Information);
        EXPECT_TRUE(prompter().beepBefore(0));
        expectWindowsEnabled();
    }

    // Names that end the naming with a box on the main window; nothing is created.
    const std::string invalid =
        "The name you entered is not a valid ClipArea name. It contains a space or non-standard "
        "DOS character. Please try renaming the Marked Area (without the extension).";
    struct Ended {
        const char* typed;
        const char* caption;
        Icon icon;
        bool beep;
    };
    // The first five break the rule for names. The last two are valid but taken on disk, once in
    // another case; their box differs in icon and comes without a beep.
    for (const Ended& c : {Ended{"two word", "Name Entered Invalid", Icon::Information, true},
                           Ended{"a/b", "Name Entered Invalid", Icon::Information, true},
                           Ended{"..", "Name Entered Invalid", Icon::Information, true},
                           Ended{".", "Name Entered Invalid", Icon::Information, true},
                           Ended{"M\xC3\xBCll", "Name Entered Invalid", Icon::Information, true},
                           Ended{"TAKEN", "ClipArea Already Exists", Icon::Error, false},
                           Ended{"taken", "ClipArea Already Exists", Icon::Error, false}}) {
        SCOPED_TRACE(c.typed);
        prompter().clear();
        // Only the name is answered: the list has an entry, so the directory is not asked for.
        answerName(c.typed);
        platform::chooseMenuItem(main(), cmd::NameMarkedArea);
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, c.caption);
        EXPECT_EQ(prompter().lastBox().icon, c.icon);
        EXPECT_EQ(prompter().lastBox().owner, 0u);
        EXPECT_EQ(prompter().beepBefore(0), c.beep);
        if (c.icon == Icon::Information) {
            EXPECT_EQ(prompter().lastBox().text, invalid);
        }
        EXPECT_EQ(entries(), (std::vector<std::string>{"DRUMS"}));
        expectWindowsEnabled();
    }
    // The file that was in the way still holds its one byte.
    EXPECT_EQ(test::readFile(clip("TAKEN.cpa")), Bytes{1});
    EXPECT_FALSE(fs::exists(clip("taken.cpa")));
    EXPECT_FALSE(fs::exists(dir_.path() / "b.cpa"));

    // An 8-character name, a leading '-', and DRUMS2 (DRUMS does not begin with it).
    prompter().clear();
    // The names go in one after the other under the same mark, which naming leaves in place.
    for (const char* n : {"EIGHTCHR", "-lead", "DRUMS2"}) name(n);
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(entries(), (std::vector<std::string>{"DRUMS", "EIGHTCHR", "-lead", "DRUMS2"}));
    for (const char* f : {"EIGHTCHR.cpa", "-lead.cpa", "DRUMS2.cpa"}) EXPECT_TRUE(fs::exists(clip(f))) << f;
}

TEST_F(ClipLibraryTest, TheFirstClipAreaChoosesItsDirectoryByBrowsing)
{
    openWave(test::staircase(22050));
    markArea(100, 300);
    // The one subdirectory, for the dialog to list and to be entered by a double click.
    fs::create_directory(clips_ + "/inner");

    // Cancelled: nothing is created and the windows are enabled again.
    answerName("DRUM");
    onDialog("Choose ClipArea Attributes",
             [](Hwnd d) { platform::clickControl(platform::dialogItem(d, kDirCancel)); });
    platform::chooseMenuItem(main(), cmd::NameMarkedArea);
    // The name had already been accepted when the directory was cancelled, so this shows that
    // giving up at the second dialog undoes the first.
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(fs::is_empty(clips_ + "/inner"));
    EXPECT_EQ(state().clipFile.clipAreaDirectory, "");
    expectWindowsEnabled();

    // A CD-ROM is refused and the dialog stays; a double click enters a subdirectory.
    answerName("DRUM");
    onDialog("Choose ClipArea Attributes", [this](Hwnd d) {
        const Hwnd dirs = platform::dialogItem(d, kDirList);
        EXPECT_TRUE(showsEndOf(platform::dialogItem(d, kDirPath), clips_));
        std::vector<std::string> listed;
        for (int i = 0; i < platform::listCount(dirs); ++i) listed.push_back(platform::listText(dirs, i));
        // The parent and the root come first, then the subdirectories, which puts inner at index
        // 2.
        EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "[/]", "[inner]"}));
        // Makes the directory look like one on a CD-ROM until it is reset a few lines down, before
        // the OK that is meant to succeed.
        platform::overrideDriveType(platform::DriveType::CdRom);
        platform::clickControl(platform::dialogItem(d, kDirOk));
        // The refusal must leave the dialog up, because the steps go on browsing in it.
        EXPECT_EQ(platform::activeDialog(), d);
        EXPECT_EQ(prompter().lastBox().caption, "CD-ROM or Network Access Denied");
        platform::overrideDriveType(std::nullopt);
        platform::doubleClickListItem(dirs, 2);
        EXPECT_TRUE(showsEndOf(platform::dialogItem(d, kDirPath), clips_ + "/inner"));
        platform::clickControl(platform::dialogItem(d, kDirOk));
    });
    platform::chooseMenuItem(main(), cmd::NameMarkedArea);
    // The directory taken is the one entered last, not the one the dialog opened on.
    EXPECT_EQ(state().clipFile.clipAreaDirectory, clips_ + "/inner");
    EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM"}));
    EXPECT_TRUE(fs::exists(clips_ + "/inner/DRUM.cpa"));
    expectWindowsEnabled();
}

TEST_F(ClipLibraryTest, AClipAreaDirectoryThatWentAwayLeavesNoFileAndNoEntry)
{
    openWave(test::staircase(22050));
    markArea(100, 300);
    name("DRUM");
    // Taken away after the program has settled on it; the list is not empty, so the next naming
    // uses it without asking.
    fs::remove_all(clips_);
    prompter().clear();
    name("BASS");
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "Unknown Error");
    EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM"}));
    // The program must not bring the directory back in order to write its file.
    EXPECT_FALSE(fs::exists(clips_));
    // The failure comes in the middle of writing, so the hourglass has to be taken down on that
    // way out too.
    EXPECT_EQ(state().activity.busyDepth, 0);
    expectWindowsEnabled();
}

// A disk that is full or whose directory refuses new files: no ClipArea file, no entry, and
// the ClipFile on disk as it was.
TEST_F(ClipLibraryTest, AFullOrReadOnlyDiskLeavesNoClipAreaAndKeepsTheClipFile)
{
    nameClipAreas({"DRUM"});
    saveClipFileAs("LIB");
    // Kept to show, byte for byte, that the failing saves below leave the ClipFile alone.
    const Bytes saved = test::readFile(clip("LIB.cpf"));
    const std::set<std::string> files = {"DRUM.cpa", "LIB.cpf"};
    // The first fault lets 100 bytes through, so the file is begun and has to be removed again;
    // the second refuses to create a file at all.
    for (const platform::DiskFault fault : {platform::DiskFault{platform::DiskFault::Kind::NoSpace, 100},
                                            platform::DiskFault{platform::DiskFault::Kind::ReadOnlyDirectory}}) {
        platform::overrideDiskFault(fault);
        prompter().clear();
        nameClipAreas({"BASS"});
        // Lifted right after the command, so that the checks and the next pass meet a working
        // disk.
        platform::overrideDiskFault(std::nullopt);
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, "Unknown Error");
        EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM"}));
        EXPECT_EQ(namesIn(clips_), files);
        // BASS never reached the list, so the list still matches its ClipFile.
        EXPECT_TRUE(state().clipFile.saved);
    }

    // With the disk in order the same naming succeeds, and now there is an unsaved entry for Save
    // ClipFile to write.
    nameClipAreas({"BASS"});
    ASSERT_FALSE(state().clipFile.saved);
    // The list to write takes 12 bytes, DRUM and BASS with a NUL each and the count, so a disk
    // that is full after 3 stops the write part-way.
    platform::overrideDiskFault(platform::DiskFault{platform::DiskFault::Kind::NoSpace, 3});
    prompter().clear();
    platform::chooseMenuItem(main(), cmd::SaveClipFile);
    platform::overrideDiskFault(std::nullopt);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().text,
              "An error occured while trying to write the ClipFile " + clip("LIB.cpf") +
                  ".  Please make sure the filename is valid and the disk is not full.");
    EXPECT_EQ(test::readFile(clip("LIB.cpf")), saved);
    // BASS.cpa was written before the fault and stays; no partial or temporary file may stand
    // beside these three.
    EXPECT_EQ(namesIn(clips_), (std::set<std::string>{"BASS.cpa", "DRUM.cpa", "LIB.cpf"}));
    EXPECT_FALSE(state().clipFile.saved);

    // The same command works once there is room: the failed save has kept the list and its unsaved
    // state for another try.
    platform::chooseMenuItem(main(), cmd::SaveClipFile);
    EXPECT_EQ(test::readFile(clip("LIB.cpf")), clipFileImage({"DRUM", "BASS"}));
    EXPECT_TRUE(state().clipFile.saved);
}

TEST_F(ClipLibraryTest, SaveClipFileWritesTheListAndCloseAndOpenBringItBack)
{
    nameClipAreas({"DRUM", "BASS"});

    // Save ClipFile As refuses, with the dialog kept open, then accepts.
    test::writeFile(clip("OLD.cpf"), {1});
    std::vector<std::string> refusals;
    onDialog("Save ClipFile As", [&](Hwnd d) {
        EXPECT_TRUE(showsEndOf(platform::dialogItem(d, 30064), clips_));
        // All five are typed into one dialog. The refused ones leave it open for the next, and LIB
        // is accepted and closes it.
        for (const char* typed : {"", "NINECHARS", "a b", "OLD", "LIB"}) {
            prompter().clear();
            type(d, kClipFileField, typed);
            platform::clickControl(platform::dialogItem(d, kClipFileOk));
            // A name that brings up no box adds nothing, so the list compared below has three
            // captions for five names: those for NINECHARS, a b and OLD.
            if (!prompter().boxes().empty()) refusals.push_back(prompter().lastBox().caption);
        }
    });
    platform::chooseMenuItem(main(), cmd::SaveClipFile);
    EXPECT_EQ(refusals, (std::vector<std::string>{"ClipFile Names Limited", "Name Entered Invalid",
                                                  "ClipFile Name Already Exists in Directory"}));
    EXPECT_EQ(test::readFile(clip("LIB.cpf")), clipFileImage({"DRUM", "BASS"}));
    // The refused OLD must not have touched the file that bears this name.
    EXPECT_EQ(test::readFile(clip("OLD.cpf")), Bytes{1});
    EXPECT_EQ(platform::windowText(window()), "LIB.cpf");
    EXPECT_TRUE(clipFileOpen());
    EXPECT_TRUE(state().clipFile.saved);

    // Closing a saved ClipFile keeps its ClipAreas; opening it lists them again.
    platform::chooseMenuItem(main(), cmd::CloseClipFile);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(platform::windowText(window()), "ClipFile Window");
    EXPECT_EQ(state().clipFile.clipAreaDirectory, "");
    EXPECT_TRUE(fs::exists(clip("DRUM.cpa")));
    EXPECT_TRUE(fs::exists(clip("BASS.cpa")));

    // Moves the current directory away, so that the ClipArea directory found after opening can
    // only have come from the ClipFile's own path.
    fs::current_path(dir_.path());
    prompter().clear();
    openClipFile(clip("LIB.cpf"));
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM", "BASS"}));
    EXPECT_EQ(state().clipFile.clipAreaDirectory, clips_);
    EXPECT_EQ(state().clipFile.clipFilePath, clip("LIB.cpf"));
    EXPECT_EQ(platform::windowText(window()), "LIB.cpf");
    EXPECT_TRUE(state().clipFile.saved);

    // A new ClipArea is saved into the open ClipFile by Save ClipFile alone.
    nameClipAreas({"LEAD"});
    // The list now has an entry that the open ClipFile lacks.
    EXPECT_FALSE(state().clipFile.saved);
    platform::chooseMenuItem(main(), cmd::SaveClipFile);
    EXPECT_EQ(test::readFile(clip("LIB.cpf")), clipFileImage({"DRUM", "BASS", "LEAD"}));
    EXPECT_TRUE(state().clipFile.saved);
}

// lib beside LIB.cpf would be a second ClipFile of the same name.
TEST_F(ClipLibraryTest, SaveClipFileAsRefusesANameThatExistsInAnotherCase)
{
    nameClipAreas({"DRUM"});
    test::writeFile(clip("LIB.cpf"), clipFileImage({"OLD"}));
    // Counts the refusals whose checks ran to the end. A failed assertion leaves the lambda early,
    // and steps that did not run at all would leave 0.
    int refused = 0;
    // Types one name into the open dialog and expects it to be turned down there; the dialog then
    // serves for the next name.
    const auto refuses = [&](Hwnd d, const std::string& typed) {
        SCOPED_TRACE(typed);
        prompter().clear();
        type(d, kClipFileField, typed);
        platform::clickControl(platform::dialogItem(d, kClipFileOk));
        ASSERT_EQ(platform::activeDialog(), d) << "the dialog stays open";
        ASSERT_EQ(prompter().boxes().size(), 1u);
        const auto& box = prompter().lastBox();
        EXPECT_EQ(box.caption, "ClipFile Name Already Exists in Directory");
        EXPECT_EQ(box.text,
                  "A ClipFile already exists in the current directory with the same name. You "
                  "may not overwrite it as this will result in a loss of all related ClipAreas. "
                  "Please rename the ClipFile.");
        EXPECT_EQ(box.icon, Icon::Information);
        EXPECT_EQ(box.owner, d);
        EXPECT_TRUE(prompter().beepBefore(0));
        ++refused;
    };
    onDialog("Save ClipFile As", [&](Hwnd d) {
        refuses(d, "lib");
        refuses(d, "Lib");
        test::writeFile(clip("LiB.cpf"), clipFileImage({"OLD"}));  // two twins, neither exact
        refuses(d, "lib");
        // Differs from the others by more than case, so it is accepted and ends the dialog.
        type(d, kClipFileField, "lib2");
        platform::clickControl(platform::dialogItem(d, kClipFileOk));
    });
    platform::chooseMenuItem(main(), cmd::SaveClipFile);
    EXPECT_EQ(refused, 3);
    // Names that differ only in case are separate files here, so the case needs a file system that
    // tells them apart.
    EXPECT_EQ(test::namesIn(clips_), (std::set<std::string>{"DRUM.cpa", "LIB.cpf", "LiB.cpf", "lib2.cpf"}));
    EXPECT_EQ(test::readFile(clip("LIB.cpf")), clipFileImage({"OLD"}));
    EXPECT_EQ(platform::windowText(window()), "lib2.cpf");
}

// Typed into the real Open and Delete ClipFile dialogs: the ClipFile written exactly so,
// else the one that differs only in case; among several, none exact, the dialog names
// them and stays open. LIB.cpf lists UPPER, lib.cpf lists lower.
TEST_F(ClipLibraryTest, OpenAndDeleteClipFileTakeTheNameTypedOrItsOneTwin)
{
    // The prompter's ready answers would go round the dialog's own look-up of the typed name,
    // which is what is checked here.
    prompter().showRealFileDialogs();
    const Bytes wave = test::waveFileBytes(test::staircase(4000));
    enum class Command { Open, Delete };
    struct Case {
        const char* what;
        Command command;
        bool lowerTwin;     // lib.cpf beside LIB.cpf
        const char* typed;
        const char* meant;  // empty: asked again
    };
    // A name typed without extension gets .cpf before the look-up, so lib means lib.cpf. LIB.CPF
    // is written like neither LIB.cpf nor lib.cpf, which leaves two twins and no exact match.
    const Case cases[] = {
        {"the one twin opens", Command::Open, false, "lib", "LIB.cpf"},
        {"exact wins over its twin", Command::Open, true, "lib", "lib.cpf"},
        {"the extension typed in upper case: two twins", Command::Open, true, "LIB.CPF", ""},
        {"exact with its extension", Command::Open, true, "LIB.cpf", "LIB.cpf"},
        {"two twins, none exact", Command::Open, true, "Lib", ""},
        {"the one twin is deleted", Command::Delete, false, "lib", "LIB.cpf"},
        {"exact is deleted, its twin stays", Command::Delete, true, "lib", "lib.cpf"},
        {"two twins, none exact, nothing deleted", Command::Delete, true, "Lib", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the ClipFile an earlier row opened before its files are swept away, so the row
        // starts with an empty list.
        platform::chooseMenuItem(main(), cmd::CloseClipFile);
        for (const auto& entry : fs::directory_iterator(clips_)) fs::remove(entry.path());
        // Each ClipFile lists a name of its own, so the entry shown tells which of the two was
        // opened.
        test::writeFile(clip("LIB.cpf"), clipFileImage({"UPPER"}));
        test::writeFile(clip("UPPER.cpa"), wave);
        if (c.lowerTwin) {
            test::writeFile(clip("lib.cpf"), clipFileImage({"lower"}));
            test::writeFile(clip("lower.cpa"), wave);
        }
        const std::set<std::string> before = test::namesIn(clips_);
        // The dialog opens on the current directory, where the typed name is looked up.
        fs::current_path(clips_);
        prompter().clear();
        const std::string meant = c.meant;
        const bool askedAgain = meant.empty();
        const char* caption = c.command == Command::Open ? "Open ClipFile" : "Delete ClipFile";
        // Delete ClipFile asks for confirmation only once a file is settled on; an ambiguous name
        // must not get that far, so no answer is prepared for it.
        if (!askedAgain && c.command == Command::Delete) prompter().answer(Answer::Yes);
        onDialog(caption, [&](Hwnd d) {
            const Hwnd field = platform::dialogItem(d, platform::file_dialog::kFileName);
            type(d, platform::file_dialog::kFileName, c.typed);
            platform::setFocus(field);
            // Return is pressed in the name field, so the dialog takes what was typed and not an
            // entry of its list.
            platform::keyInput(platform::Key::Return);
            // In these rows Return has closed the dialog, and there is nothing left to do on it.
            if (!askedAgain) return;
            EXPECT_EQ(platform::activeDialog(), d) << "the dialog stays open";
            platform::clickControl(platform::dialogItem(d, platform::file_dialog::kCancel));
        });
        platform::chooseMenuItem(main(), c.command == Command::Open ? cmd::OpenClipFile : cmd::DeleteClipFile);

        if (askedAgain) {
            ASSERT_EQ(prompter().boxes().size(), 1u);
            const auto& box = prompter().lastBox();
            EXPECT_EQ(box.caption, caption);
            // The message names the file with its extension: Lib is shown as Lib.cpf, while
            // LIB.CPF, which has a dot, is shown as typed.
            const std::string file = std::string(c.typed).find('.') == std::string::npos
                                         ? std::string(c.typed) + ".cpf" : c.typed;
            EXPECT_EQ(box.text, "Several files have the name " + file +
                                    " in some case: LIB.cpf, lib.cpf.  Type the name as one of "
                                    "them is written, or choose it from the list.");
            EXPECT_EQ(box.icon, Icon::Warning);
            EXPECT_NE(box.owner, 0u) << "on the dialog";
            EXPECT_EQ(prompter().beeps(), 0);
            // Nothing may have been opened, created or deleted while the name was in doubt.
            EXPECT_EQ(test::namesIn(clips_), before);
            EXPECT_TRUE(entries().empty());
            EXPECT_FALSE(clipFileOpen());
            expectWindowsEnabled();
            continue;
        }
        // UPPER stands in LIB.cpf and lower in lib.cpf.
        const std::string listed = meant == "LIB.cpf" ? "UPPER" : "lower";
        if (c.command == Command::Open) {
            EXPECT_TRUE(prompter().boxes().empty());
            EXPECT_EQ(entries(), std::vector<std::string>{listed});
            EXPECT_EQ(state().clipFile.clipFilePath, clip(meant));
            EXPECT_EQ(platform::windowText(window()), meant);
            EXPECT_EQ(test::namesIn(clips_), before);
        } else {
            ASSERT_EQ(prompter().boxes().size(), 1u);
            // The confirmation names the file as it is written on disk, not as it was typed, so
            // the user sees which one will go.
            EXPECT_EQ(prompter().lastBox().caption, "Delete " + clip(meant));
            // The ClipFile and the one ClipArea it lists go; if there is a twin, it and its own
            // ClipArea stay.
            std::set<std::string> left = before;
            left.erase(meant);
            left.erase(listed + ".cpa");
            EXPECT_EQ(test::namesIn(clips_), left);
        }
    }
}

// A ClipFile names its ClipAreas as they were typed; on disk they may be written in
// another case. The look-up takes the exact file, else its one twin; with several twins,
// none exact, the entry is ambiguous: it is said so, not listed, kept in the ClipFile, and
// touches no file.
TEST_F(ClipLibraryTest, ClipAreasOfAClipFileAreFoundWhateverTheirCaseOnDisk)
{
    const Bytes wave = test::waveFileBytes(test::staircase(4000));
    struct Case {
        std::vector<std::string> onDisk;
        const char* meant;  // empty: none
    };
    // The ClipFile lists Drum. The first row has one twin, the second has an exact file that wins
    // over its twin, and the third has two twins and no exact file.
    const Case cases[] = {
        {{"DRUM.CPA"}, "DRUM.CPA"},
        {{"Drum.cpa", "DRUM.CPA"}, "Drum.cpa"},
        {{"drum.cpa", "DRUM.CPA"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onDisk.back() + " and " + c.onDisk.front());
        for (const auto& entry : fs::directory_iterator(clips_)) fs::remove(entry.path());
        // BASS is there in each row with an exact file, so an entry in doubt is seen not to hold
        // up the others.
        test::writeFile(clip("LIB.cpf"), clipFileImage({"Drum", "BASS"}));
        test::writeFile(clip("BASS.cpa"), wave);
        for (const std::string& file : c.onDisk) test::writeFile(clip(file), wave);
        const std::string meant = c.meant;
        prompter().clear();
        openClipFile(clip("LIB.cpf"));

        if (meant.empty()) {
            ASSERT_EQ(prompter().boxes().size(), 1u);
            const auto& box = prompter().lastBox();
            EXPECT_EQ(box.caption, "ClipArea Name Ambiguous");
            EXPECT_EQ(box.text, "Drum, which this ClipFile lists, matches several ClipArea files whose "
                                "names differ only in case: DRUM.CPA, drum.cpa.  It stays in the "
                                "ClipFile but is not listed; rename all but one of these files to use it.");
            EXPECT_EQ(box.icon, Icon::Information);
            EXPECT_TRUE(prompter().beepBefore(0));
            EXPECT_EQ(entries(), std::vector<std::string>{"BASS"});
            // Leaving the ambiguous name out of the list is not a change to save: the ClipFile
            // still holds it.
            EXPECT_TRUE(state().clipFile.saved);
            EXPECT_EQ(test::readFile(clip("LIB.cpf")), clipFileImage({"Drum", "BASS"}));
            // Written again, the ClipFile still holds the name.
            platform::chooseMenuItem(main(), cmd::SaveClipFile);
            // The names of the list are written first and those held back after them, so Drum
            // moves behind BASS.
            EXPECT_EQ(test::readFile(clip("LIB.cpf")), clipFileImage({"BASS", "Drum"}));
        } else {
            EXPECT_TRUE(prompter().boxes().empty());
            // The list shows the name as the ClipFile has it, not as the file on disk is written.
            EXPECT_EQ(entries(), (std::vector<std::string>{"Drum", "BASS"}));
            EXPECT_EQ(test::readFile(clip("LIB.cpf")), clipFileImage({"Drum", "BASS"}));
            platform::listSetCurSel(list(), 0);
            platform::sendMessage(window(), platform::Message::command(
                                                30070, static_cast<int>(platform::ControlNotify::SelChange), list()));
            // Selecting Drum leads to the path as it stands on disk, DRUM.CPA in the first row.
            EXPECT_EQ(state().clipFile.selectedClipAreaPath, clip(meant));
        }

        // Delete ClipFile deletes the ClipArea meant, and no twin of it.
        prompter().clear();
        prompter().chooseFile(clip("LIB.cpf"));
        prompter().answer(Answer::Yes);
        platform::chooseMenuItem(main(), cmd::DeleteClipFile);
        // BASS.cpa and LIB.cpf go in each row, so they are not in the set to begin with. Of the
        // files for Drum only the one meant is taken out; in the ambiguous row there is none, and
        // both stay.
        std::set<std::string> left(c.onDisk.begin(), c.onDisk.end());
        left.erase(meant);
        EXPECT_EQ(test::namesIn(clips_), left);
        EXPECT_TRUE(entries().empty());
    }
}

TEST_F(ClipLibraryTest, DeleteClipFileKeepsAClipAreaOfTheListThatAnotherClipFileNames)
{
    // zz.cpf lists B (or b itself) and C; the unsaved list holds b, named beside it.
    const Bytes wave = test::waveFileBytes(test::staircase(4000));
    // An entry in the other case leads to the same file, b.cpa being its one twin, and must
    // protect it just as the exact name does.
    for (const char* entry : {"B", "b"}) {
        SCOPED_TRACE(entry);
        nameClipAreas({"b"});
        test::writeFile(clip("zz.cpf"), clipFileImage({entry, "C"}));
        test::writeFile(clip("C.cpa"), wave);
        // The bytes of the ClipArea that exists only in the unsaved list, to be compared after the
        // delete.
        const Bytes unsaved = test::readFile(clip("b.cpa"));
        prompter().clear();
        prompter().chooseFile(clip("zz.cpf"));
        prompter().answer(Answer::Yes);
        platform::chooseMenuItem(main(), cmd::DeleteClipFile);

        // First the confirmation, then the notice about the file that was spared.
        ASSERT_EQ(prompter().boxes().size(), 2u);
        EXPECT_EQ(prompter().boxes()[0].caption, "Delete " + clip("zz.cpf"));
        const auto& box = prompter().boxes()[1];
        EXPECT_EQ(box.caption, "ClipArea Kept");
        EXPECT_EQ(box.text, "The ClipFile Window lists b.cpa, so it has not been deleted with this ClipFile.");
        EXPECT_EQ(box.icon, Icon::Information);
        EXPECT_TRUE(prompter().beepBefore(1));
        // zz.cpf and C.cpa have gone: sparing one ClipArea does not stop the rest of the delete.
        EXPECT_EQ(test::namesIn(clips_), std::set<std::string>{"b.cpa"});
        EXPECT_EQ(test::readFile(clip("b.cpa")), unsaved);
        EXPECT_EQ(entries(), std::vector<std::string>{"b"});
        // Deleting another ClipFile does not make the list in the window a saved one.
        EXPECT_FALSE(state().clipFile.saved);
        // Deletes the unsaved b.cpa, so the second pass begins with an empty list and an empty
        // directory.
        platform::chooseMenuItem(main(), cmd::CloseClipFile);
    }
}

TEST_F(ClipLibraryTest, CloseClipFileDeletesTheUnsavedClipAreas)
{
    threeClipAreas();
    platform::chooseMenuItem(main(), cmd::CloseClipFile);
    EXPECT_TRUE(entries().empty());
    // The ClipAreas were in no ClipFile, so nothing could lead back to them; their files go when
    // the list is closed.
    EXPECT_TRUE(fs::is_empty(clips_));
    EXPECT_EQ(state().clipFile.clipAreaDirectory, "");
    EXPECT_TRUE(state().clipFile.saved);

    // An open ClipFile changed since it was saved keeps only the ClipAreas it lists.
    threeClipAreas();
    saveClipFileAs("LIB");
    // Named after the save, so LIB.cpf does not list it and it is the only one to go.
    nameClipAreas({"NEW"});
    platform::chooseMenuItem(main(), cmd::CloseClipFile);
    EXPECT_FALSE(fs::exists(clip("NEW.cpa")));
    for (const char* f : {"DRUM.cpa", "BASS.cpa", "LEAD.cpa", "LIB.cpf"}) EXPECT_TRUE(fs::exists(clip(f))) << f;
}

TEST_F(ClipLibraryTest, DeleteClipAreaRewritesTheOpenClipFileAndDeletesItWithTheLastEntry)
{
    nameClipAreas({"DRUM", "BASS"});
    saveClipFileAs("LIB");

    // Selects an entry, answers the question and checks its box; what became of the files is left
    // to the caller.
    const auto deleteEntry = [this](int index, Answer answer) {
        platform::listSetCurSel(list(), index);
        platform::sendMessage(window(), platform::Message::command(
                                            30070, static_cast<int>(platform::ControlNotify::SelChange), list()));
        prompter().clear();
        prompter().answer(answer);
        platform::chooseMenuItem(main(), cmd::DeleteClipArea);
        // A failed assertion leaves only the lambda, so the checks after the call still run.
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, "Delete Current ClipArea?");
        EXPECT_EQ(prompter().lastBox().text,
                  "Currently selected ClipArea data will be lost.  Do you wish to continue?");
        EXPECT_EQ(prompter().lastBox().icon, Icon::Question);
        EXPECT_TRUE(prompter().beepBefore(0));
    };
    deleteEntry(0, Answer::No);
    // No must leave the list as it was; the same entry is then deleted with Yes.
    EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM", "BASS"}));
    deleteEntry(0, Answer::Yes);
    EXPECT_EQ(entries(), (std::vector<std::string>{"BASS"}));
    EXPECT_FALSE(fs::exists(clip("DRUM.cpa")));
    // The ClipFile is rewritten at once, without a Save ClipFile, so it does not go on naming a
    // file that is gone.
    EXPECT_EQ(test::readFile(clip("LIB.cpf")), clipFileImage({"BASS"}));
    EXPECT_TRUE(state().clipFile.saved);

    // BASS has moved up to index 0 and is the last entry. A ClipFile with a count of 0 is one that
    // parseClipFile refuses, so the ClipFile is deleted along with it.
    deleteEntry(0, Answer::Yes);
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(fs::exists(clip("BASS.cpa")));
    EXPECT_FALSE(fs::exists(clip("LIB.cpf")));
    EXPECT_EQ(platform::windowText(window()), "ClipFile Window");
    EXPECT_FALSE(clipFileOpen());
    EXPECT_EQ(state().clipFile.clipFilePath, "");
    EXPECT_TRUE(state().clipFile.saved);

    // With no entry selected the command does nothing at all.
    prompter().clear();
    platform::chooseMenuItem(main(), cmd::DeleteClipArea);
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(ClipLibraryTest, OpenClipFileDropsMissingDamagedAndHostileNames)
{
    const Bytes wave = test::waveFileBytes(test::staircase(4000));
    test::writeFile(clip("GOOD.cpa"), wave);
    // Exists under the right name but holds no sound, so only a look into the file can tell.
    test::writeFile(clip("NOTWAVE.cpa"), bytesOf("plain text, not a WaveFile"));
    // Where ../x would lead from the ClipArea directory. It is a proper WaveFile, so if the name
    // were followed the entry would be taken.
    test::writeFile(dir_.file("x.cpa"), wave);        // outside the ClipArea directory
    fs::create_directory(clips_ + "/a");
    test::writeFile(clips_ + "/a/b.cpa", wave);
    // GOOD alone should survive. NINECHARS is a character too long, and good repeats the first
    // entry in another case.
    const std::vector<std::string> stored = {"GOOD", "MISSING", "NOTWAVE", "../x", "a/b",
                                             "NINECHARS", "good"};
    test::writeFile(clip("LIB.cpf"), clipFileImage(stored));

    openClipFile(clip("LIB.cpf"));
    std::vector<std::string> notices;
    for (const auto& box : prompter().boxes()) {
        EXPECT_EQ(box.icon, Icon::Information);
        notices.push_back(box.text);
    }
    std::vector<std::string> expected;
    // One notice for each dropped name, in the order the ClipFile stores them.
    for (const char* n : {"MISSING", "NOTWAVE", "../x", "a/b", "NINECHARS", "good"})
        expected.push_back(n + std::string(kDropped));
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(entries(), (std::vector<std::string>{"GOOD"}));
    EXPECT_EQ(test::readFile(clip("LIB.cpf")), clipFileImage({"GOOD"})) << "the notices said so";
    EXPECT_EQ(platform::windowText(window()), "LIB.cpf");

    // Deleting the ClipFile and closing the list touch nothing outside the directory.
    prompter().clear();
    // The full list is written back, because opening has reduced the ClipFile to GOOD and the
    // delete is meant to meet the other names too.
    test::writeFile(clip("LIB.cpf"), clipFileImage(stored));
    prompter().chooseFile(clip("LIB.cpf"));
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::DeleteClipFile);
    ASSERT_FALSE(prompter().boxes().empty());
    EXPECT_EQ(prompter().boxes()[0].caption, "Delete " + clip("LIB.cpf"));
    EXPECT_EQ(prompter().boxes()[0].text,
              "Warning:  This ClipFile and All Related ClipAreas Will Be Lost!!  Proceed Anyway?");
    EXPECT_FALSE(fs::exists(clip("LIB.cpf")));
    EXPECT_FALSE(fs::exists(clip("GOOD.cpa")));
    // NOTWAVE is a proper name in this directory, so its file goes with the ClipFile even though
    // it could not be listed.
    EXPECT_FALSE(fs::exists(clip("NOTWAVE.cpa")));
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(platform::windowText(window()), "ClipFile Window");
    // These two still exist with the same bytes: a name that leads out of the directory is not
    // followed when deleting either.
    EXPECT_EQ(test::readFile(dir_.file("x.cpa")), wave);
    EXPECT_EQ(test::readFile(clips_ + "/a/b.cpa"), wave);
}

TEST_F(ClipLibraryTest, ADamagedClipFileIsRefusedAndTheListStaysAsItWas)
{
    threeClipAreas();
    struct Damaged {
        const char* what;
        Bytes image;
    };
    // 40,000 bytes, above the 32,767 a ClipFile may have.
    Bytes huge(40000, 'A');
    // DRUM with a count of 5 promises four names that are not there. The bytes 00 80 read as
    // -32,768.
    for (const Damaged& c : {Damaged{"empty", {}}, Damaged{"one byte", {0x01}},
                             Damaged{"count too large", bytesOf(std::string("DRUM\0\x05\x00", 7))},
                             Damaged{"no NUL", bytesOf(std::string("DRUM\x01\x00", 6))},
                             Damaged{"negative count", bytesOf(std::string("DRUM\0\x00\x80", 7))},
                             Damaged{"huge", huge}}) {
        SCOPED_TRACE(c.what);
        // Lies beside clips_, not in it, so the directory check below would notice if the refused
        // file had moved the ClipArea directory.
        const std::string path = dir_.file("BAD.cpf");
        test::writeFile(path, c.image);
        prompter().clear();
        openClipFile(path);
        // The single box is the refusal. The list is unsaved, yet nothing is asked about losing
        // it, since the file is found unreadable first.
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, "ClipFile Invalid");
        EXPECT_EQ(prompter().lastBox().text,
                  path + " is not a valid ClipFile or has been damaged.  Please choose another "
                         "ClipFile.");
        EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM", "BASS", "LEAD"}));
        EXPECT_EQ(platform::windowText(window()), "ClipFile Window");
        EXPECT_EQ(state().clipFile.clipAreaDirectory, clips_);
        expectWindowsEnabled();
    }
    // The unsaved ClipAreas are still on disk, so the list was not closed in advance of an open
    // that failed.
    for (const char* f : {"DRUM.cpa", "BASS.cpa", "LEAD.cpa"}) EXPECT_TRUE(fs::exists(clip(f))) << f;
}

// A FIFO put where a ClipFile was must be refused at once, not waited on for a writer.
TEST_F(ClipLibraryTest, AFifoInPlaceOfAClipFileIsRefusedWithoutWaiting)
{
    threeClipAreas();
    const std::string path = dir_.file("PIPE.cpf");
    // Opening a FIFO for reading normally blocks until some process opens it for writing. None
    // does here, so a plain open would hang the case.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    prompter().clear();
    openClipFile(path);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    // Its box differs from that for a damaged ClipFile: the file could not be read at all, so
    // nothing is said about its contents.
    EXPECT_EQ(prompter().lastBox().caption, "Unknown Error");
    EXPECT_EQ(prompter().lastBox().text,
              "An error occured while trying to read the ClipFile " + path +
                  ".  Please try this operation again.");
    EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM", "BASS", "LEAD"}));
    expectWindowsEnabled();
}

TEST_F(ClipLibraryTest, OpeningAClipFileOverUnsavedClipAreasAsksFirst)
{
    threeClipAreas();
    test::writeFile(clip("ONE.cpa"), test::waveFileBytes(test::staircase(4000)));
    test::writeFile(dir_.file("ONE.cpf"), clipFileImage({"ONE"}));
    // Moved next to its ClipFile, because ClipAreas are looked for in the directory of the
    // ClipFile that names them. clips_ is left with the three unsaved ones alone.
    fs::rename(clip("ONE.cpa"), dir_.file("ONE.cpa"));

    prompter().answer(Answer::No);
    openClipFile(dir_.file("ONE.cpf"));
    EXPECT_EQ(prompter().lastBox().caption, "ClipFile Not Saved");
    // With No the old list stays, though the new ClipFile could have been opened.
    EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM", "BASS", "LEAD"}));

    prompter().clear();
    prompter().answer(Answer::Yes);
    openClipFile(dir_.file("ONE.cpf"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"ONE"}));
    EXPECT_TRUE(fs::is_empty(clips_)) << "the unsaved ClipAreas went with their list";
    // The ClipArea directory follows the ClipFile opened last, here the parent of clips_.
    EXPECT_EQ(state().clipFile.clipAreaDirectory, fs::canonical(dir_.path()).string());
}

TEST_F(ClipLibraryTest, ADoubleClickPlaysTheClipAreaWithTheWindowsDisabledUntilItEnds)
{
    threeClipAreas();
    // The double click selects BASS as well as playing it.
    platform::doubleClickListItem(list(), 1);
    EXPECT_EQ(state().clipFile.selectedClipAreaPath, clip("BASS.cpa"));
    ASSERT_TRUE(state().activity.clipAreaPlaying);
    EXPECT_FALSE(platform::isWindowEnabled(main()));
    EXPECT_FALSE(platform::isWindowEnabled(window()));
    // Selections are ignored meanwhile.
    platform::listSetCurSel(list(), 2);
    // Sent straight to the window, which being disabled gets no mouse input; so it is the window's
    // own handling that has to ignore the selection.
    platform::sendMessage(window(), platform::Message::command(
                                        30070, static_cast<int>(platform::ControlNotify::SelChange), list()));
    EXPECT_EQ(state().clipFile.selectedClipAreaPath, clip("BASS.cpa"));

    // The messages have to be pumped, because the end of play arrives as one and is what closes
    // the device and enables the windows.
    ASSERT_TRUE(platform::pumpMessagesUntil([] { return !state().activity.clipAreaPlaying; }, 5000));
    EXPECT_EQ(state().activity.mciDevice, 0);
    EXPECT_TRUE(state().clips.playback.empty());
    expectWindowsEnabled();

    // A sound output lost on the way ends the play with its box, the windows enabled again.
    test::writeFile(clip("LONG.cpa"), test::waveFileBytes(test::staircase(22050)));
    // Put into the list box directly, since only a file to play is needed; it comes after the
    // three others, at index 3.
    platform::listAddString(list(), "LONG");
    prompter().clear();
    platform::doubleClickListItem(list(), 3);
    // The play must be under way before the output is lost, or this would check a failed start
    // instead.
    ASSERT_TRUE(state().activity.clipAreaPlaying);
    platform::simulateOutputLoss(true);
    ASSERT_TRUE(platform::pumpMessagesUntil([] { return !state().activity.clipAreaPlaying; }, 5000));
    // Restored before the checks, so that the loss does not reach into what follows.
    platform::simulateOutputLoss(false);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "Audio Error");
    EXPECT_EQ(prompter().lastBox().text, *platform::errorText(platform::AudioError::OutputLost));
    EXPECT_EQ(state().activity.mciDevice, 0);
    expectWindowsEnabled();

    // A ClipArea whose file has gone is reported and not played.
    fs::remove(clip("LEAD.cpa"));
    prompter().clear();
    // LEAD is still listed; that its file is gone shows only when it is to be played.
    platform::doubleClickListItem(list(), 2);
    EXPECT_FALSE(state().activity.clipAreaPlaying);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "Unknown Error");
    expectWindowsEnabled();
}

// The library's writers over a failing disk: what stood on disk stays, nothing partial is
// left, the writer's box is shown, and the list and the saved flag say what is on disk.
TEST_F(ClipLibraryTest, AFailingDiskLosesNothing)
{
    nameClipAreas({"DRUM"});
    saveClipFileAs("LIB");
    const Bytes savedList = test::readFile(clip("LIB.cpf"));
    for (const test::DiskFaultCase& c : test::kDiskFaults) {
        SCOPED_TRACE(c.name);
        // Taken anew for each fault, so a file left behind would be charged to the fault that left
        // it.
        const std::set<std::string> before = test::namesIn(clips_);
        markArea(100, 400);
        prompter().clear();
        platform::overrideDiskFault(c.fault);
        name("NEW");
        platform::overrideDiskFault(std::nullopt);
        platform::sendMessage(main(), platform::Message::command(cmd::ClearMarkedArea));
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().boxes()[0].caption, "Unknown Error");
        EXPECT_EQ(prompter().boxes()[0].text,
                  "An error occured while trying to write this WaveFile.  Please try again.");
        // An entry appears only once its file has been written, so the failed naming leaves just
        // DRUM.
        EXPECT_EQ(entries(), std::vector<std::string>{"DRUM"});
        EXPECT_EQ(test::namesIn(clips_), before);
        EXPECT_TRUE(state().clipFile.saved);
        expectWindowsEnabled();
    }

    // Gives Save ClipFile a change to write; on a list that is already saved the faults would have
    // nothing to act on.
    nameClipAreas({"BASS"});
    ASSERT_FALSE(state().clipFile.saved);
    const std::set<std::string> before = test::namesIn(clips_);
    for (const test::DiskFaultCase& c : test::kDiskFaults) {
        const bool countsBytes = c.fault.kind == platform::DiskFault::Kind::FailAfterBytes ||
                                 c.fault.kind == platform::DiskFault::Kind::NoSpace;
        // The saved list is DRUM, its NUL and the count, 7 bytes. Faults that strike only after 7
        // bytes or more are passed over, because so short a write might finish before they do; the
        // list being written now has 12.
        if (countsBytes && c.fault.afterBytes >= savedList.size()) continue;  // the list is short
        SCOPED_TRACE(c.name);
        prompter().clear();
        platform::overrideDiskFault(c.fault);
        platform::chooseMenuItem(main(), cmd::SaveClipFile);
        platform::overrideDiskFault(std::nullopt);
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().boxes()[0].caption, "Unknown Error");
        EXPECT_EQ(prompter().boxes()[0].text,
                  "An error occured while trying to write the ClipFile " + clip("LIB.cpf") +
                      ".  Please make sure the filename is valid and the disk is not full.");
        // The ClipFile still holds the earlier list complete, not a shortened new one.
        EXPECT_EQ(test::readFile(clip("LIB.cpf")), savedList);
        EXPECT_EQ(test::namesIn(clips_), before);
        EXPECT_FALSE(state().clipFile.saved);
    }
}

// Each command that would close a list of unsaved ClipAreas asks first, before the Save
// Changes Prompt and before any dialog; No leaves everything as it was.
TEST_F(ClipLibraryTest, EveryCommandThatWouldDeleteUnsavedClipAreasAsksFirst)
{
    nameClipAreas({"DRUM", "BASS"});
    // With the WaveFile altered too, these commands have two questions to ask, so their order can
    // be seen.
    alterWaveFile();
    const std::set<std::string> files = test::namesIn(clips_);
    const std::string shownName = waveToSetUp().displayedName;
    struct Path {
        const char* what;
        std::function<void()> run;
    };
    // Makes a function for the table, so that the command runs in the loop and not while the table
    // is built. The id is captured by value because menu's parameter is gone by then.
    const auto menu = [](int id) { return [id] { platform::chooseMenuItem(state().windows.main, id); }; };
    const Path paths[] = {
        {"Record", pressRecord},
        {"MIDI Control Panel", menu(cmd::MidiControlPanel)},
        {"Close Current WaveFile", menu(cmd::CloseCurrentWaveFile)},
        {"Open WaveFile", menu(cmd::OpenWaveFile)},
        {"Delete WaveFile", menu(cmd::DeleteWaveFile)},
        {"Exit", menu(cmd::Exit)},
        {"the title bar's close", [] {
             // A request from the window manager arrives as a message, so the queue has to be
             // worked off before there is a box to check.
             platform::requestFromWindowManager(state().windows.main, platform::SysCommand::Close);
             platform::processPendingMessages();
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        prompter().clear();
        // One No is enough: if the command went on to the Save Changes Prompt, the box count below
        // would not be 1.
        prompter().answer(Answer::No);
        path.run();
        ASSERT_EQ(prompter().boxes().size(), 1u);
        const platform::MessageBoxRequest& box = prompter().boxes()[0];
        EXPECT_EQ(box.caption, "ClipFile Not Saved");
        EXPECT_EQ(box.text, kNotSavedText);
        EXPECT_EQ(box.icon, Icon::Question);
        EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
        EXPECT_TRUE(prompter().beepBefore(0));
        // No file dialog may have come up either, as the question belongs before it.
        EXPECT_TRUE(prompter().dialogs().empty());

        EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM", "BASS"}));
        EXPECT_EQ(test::namesIn(clips_), files);
        EXPECT_TRUE(waveToSetUp().isOpen());
        EXPECT_FALSE(editsToSetUp().unaltered);
        EXPECT_EQ(waveToSetUp().displayedName, shownName);
        // The windows of the WaveFile are still shown and the panels of the commands are not, so
        // the command stopped before it changed the screen.
        const WindowHandles& w = state().windows;
        for (Hwnd h : {w.compressedView, w.expandedView, w.manipControls, w.attributes, w.clipFileWindow})
            EXPECT_TRUE(platform::isWindowVisible(h));
        EXPECT_FALSE(platform::isWindowVisible(midiPanelWindows().midiPanel));
        EXPECT_FALSE(platform::isWindowVisible(recordWindows().record));
        EXPECT_FALSE(state().activity.recording);
        expectWindowsEnabled();
    }
}

TEST_F(ClipLibraryTest, RecordThenCancelAsksOnceAndYesDeletesTheUnsavedClipAreas)
{
    nameClipAreas({"DRUM", "BASS"});
    alterWaveFile();
    prompter().clear();
    // The prompter gives out its answers in the order they were queued, so these lines have to
    // follow the order of the questions.
    prompter().answer(Answer::Yes);  // the ClipAreas may go
    prompter().answer(Answer::No);   // the changes are not saved
    prompter().cancelFileDialog();   // Record WaveFile As
    pressRecord();
    // Each question is asked once: the answer about the ClipAreas holds for the rest of the
    // command.
    EXPECT_EQ(boxCaptions(), (std::vector<std::string>{"ClipFile Not Saved", "Current WaveFile Altered"}));
    ASSERT_EQ(prompter().dialogs().size(), 1u);
    EXPECT_EQ(prompter().dialogs()[0].caption, "Record WaveFile As");
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(fs::is_empty(clips_));
    // Cancelling the file dialog does not bring the WaveFile back; it was closed on the way there.
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().displayedName, "No File Selected");
    expectWindowsEnabled();

    // The ClipAreas of a saved ClipFile stay, and nothing is asked.
    nameClipAreas({"DRUM", "BASS"});
    saveClipFileAs("LIB");
    prompter().clear();
    prompter().cancelFileDialog();
    pressRecord();
    EXPECT_TRUE(prompter().boxes().empty());
    // The list is closed here as well; the difference from an unsaved one is that the files stay.
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(test::namesIn(clips_), (std::set<std::string>{"BASS.cpa", "DRUM.cpa", "LIB.cpf"}));
    EXPECT_FALSE(waveToSetUp().isOpen());
}

// ClipFiles of 3,640 eight-character names (32,762 bytes) whose ClipAreas exist.
class FullClipFileTest : public ClipLibraryTest {
protected:
    // Each name takes 8 characters and a NUL, so 3,640 x 9 = 32,760 bytes and 2 for the count.
    // That leaves 5 bytes below the limit of 32,767, room for one more name of 4 characters.
    static constexpr int kNames = 3640;

    std::vector<std::string> fullList()
    {
        std::vector<std::string> names;
        const Bytes wave = test::waveFileBytes(test::staircase(100));
        for (int i = 0; i < kNames; ++i) {
            std::string name = std::to_string(i);
            // Pads the number to seven digits, so 0 gives N0000000 and 3,639 gives N0003639. The
            // equal length is what makes the size of the list easy to work out.
            names.push_back("N" + std::string(7 - name.size(), '0') + name);
            // Each name needs a real WaveFile, since opening the ClipFile drops names whose files
            // are missing or damaged.
            test::writeFile(clip(names.back() + ".cpa"), wave);
        }
        return names;
    }
};

TEST_F(FullClipFileTest, AClipFileNeverOutgrowsWhatCanBeReadBack)
{
    openWave(test::staircase(22050));
    const std::vector<std::string> names = fullList();
    ASSERT_EQ(clipFileImage(names).size(), 32762u);
    test::writeFile(clip("LIB.cpf"), clipFileImage(names));
    openClipFile(clip("LIB.cpf"));
    // No entry has been dropped, so the list in the window is as long as the one in the file and
    // the limits below hold.
    ASSERT_EQ(entries().size(), std::size_t{kNames});
    markArea(100, 300);

    // Five more characters and a NUL would make 32,768 bytes: refused on the dialog.
    prompter().clear();
    std::vector<std::string> refused;
    onDialog("Name Marked Area", [&](Hwnd d) {
        // 32,762 + 5 + 1 = 32,768, one byte over.
        type(d, kNameField, "ABCDE");
        platform::clickControl(platform::dialogItem(d, kNameOk));
        EXPECT_EQ(platform::activeDialog(), d) << "the dialog stays for a shorter name";
        // Taken while the dialog is still up, which shows that the box came from OK and not from a
        // later step.
        refused = boxCaptions();
        platform::clickControl(platform::dialogItem(d, kNameCancel));
    });
    platform::chooseMenuItem(main(), cmd::NameMarkedArea);
    EXPECT_EQ(refused, std::vector<std::string>{"ClipFile Full"});
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().text,
              "The ClipFile Window holds as many ClipArea names as one ClipFile can keep (32,767 "
              "bytes).  Please use a shorter name, or save this ClipFile and close it before "
              "naming more Marked Areas.");
    EXPECT_EQ(prompter().lastBox().icon, Icon::Information);
    EXPECT_TRUE(prompter().beepBefore(0));
    EXPECT_FALSE(fs::exists(clip("ABCDE.cpa")));
    EXPECT_EQ(entries().size(), std::size_t{kNames});

    // Four characters fill it to 32,767 bytes exactly, which saves and opens again.
    prompter().clear();
    // 32,762 + 4 + 1 = 32,767, the limit itself, which is still allowed.
    name("ABCD");
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_TRUE(fs::exists(clip("ABCD.cpa")));
    platform::chooseMenuItem(main(), cmd::SaveClipFile);
    EXPECT_EQ(fs::file_size(clip("LIB.cpf")), 32767u);
    platform::chooseMenuItem(main(), cmd::CloseClipFile);
    openClipFile(clip("LIB.cpf"));
    EXPECT_TRUE(prompter().boxes().empty());
    // Reading takes a file of exactly the largest size, so the writer and the reader agree on the
    // limit.
    ASSERT_EQ(entries().size(), std::size_t{kNames + 1});
    EXPECT_EQ(entries().back(), "ABCD");

    // The writer itself refuses a list one byte over, and the ClipFile stays as it was.
    const Bytes saved = test::readFile(clip("LIB.cpf"));
    // Goes straight into the list box, past the check of the naming dialog, so that only the
    // writer is left to refuse it.
    platform::listAddString(list(), "");
    // Adding to the list box by hand does not mark the list as changed, so the flag is lowered
    // here for Save ClipFile to have something to write.
    state().clipFile.saved = false;
    platform::chooseMenuItem(main(), cmd::SaveClipFile);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "ClipFile Too Large");
    EXPECT_EQ(prompter().lastBox().text,
              "The ClipFile " + clip("LIB.cpf") + " would hold more than 32,767 bytes of ClipArea "
              "names, more than a ClipFile can keep.  It has not been written.");
    EXPECT_EQ(test::readFile(clip("LIB.cpf")), saved);
    // A refused write leaves the list unsaved.
    EXPECT_FALSE(state().clipFile.saved);
}

TEST_F(FullClipFileTest, DeleteClipFileDeletesOneItCannotRead)
{
    // 32,771 bytes, as an earlier Save ClipFile wrote it, and a damaged one.
    std::vector<std::string> names = fullList();
    // Makes 3,641 names: 3,641 x 9 + 2 = 32,771 bytes, 4 over the limit. It has no file of its
    // own, and the ClipFile is turned down for its size anyway.
    names.push_back("N9999999");
    test::writeFile(clip("BIG.cpf"), clipFileImage(names));
    test::writeFile(clip("BAD.cpf"), bytesOf("not a ClipFile"));
    for (const char* file : {"BIG.cpf", "BAD.cpf"}) {
        SCOPED_TRACE(file);
        prompter().clear();
        prompter().chooseFile(clip(file));
        prompter().answer(Answer::Yes);
        platform::chooseMenuItem(main(), cmd::DeleteClipFile);
        // The confirmation is the only box, so failing to read the list is no reason to refuse the
        // delete.
        EXPECT_EQ(boxCaptions(), std::vector<std::string>{"Delete " + clip(file)});
        EXPECT_FALSE(fs::exists(clip(file)));
    }
    // What an unreadable ClipFile names is unknown, so its ClipAreas stay.
    EXPECT_TRUE(fs::exists(clip("N0000000.cpa")));
}

// A delete the disk refuses is named in a box, and the list, the ClipFile, the caption and
// the WaveFile stay as they are on disk.
TEST_F(ClipLibraryTest, DeletesThatFailSaySoAndChangeNothing)
{
    nameClipAreas({"DRUM", "BASS"});
    saveClipFileAs("LIB");
    // Within this case the name hides the helper list(); the entries are reached through entries()
    // and selectEntry().
    const Bytes list = test::readFile(clip("LIB.cpf"));
    const std::set<std::string> files = test::namesIn(clips_);
    // Run after each refused delete, so that each of the three commands is shown to leave
    // everything in place and not only the last.
    const auto expectAsOnDisk = [&] {
        EXPECT_EQ(entries(), (std::vector<std::string>{"DRUM", "BASS"}));
        EXPECT_EQ(test::namesIn(clips_), files);
        EXPECT_EQ(test::readFile(clip("LIB.cpf")), list);
        EXPECT_EQ(platform::windowText(window()), "LIB.cpf");
        EXPECT_TRUE(state().clipFile.saved);
        EXPECT_TRUE(waveToSetUp().isOpen());
        expectWindowsEnabled();
    };
    // Stays in force for the next three commands: deleting a ClipArea, the ClipFile and the
    // WaveFile. A directory that refuses changes lets none of its files be deleted.
    platform::overrideDiskFault(platform::DiskFault{platform::DiskFault::Kind::ReadOnlyDirectory});

    selectEntry(0);
    prompter().clear();
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::DeleteClipArea);
    expectBoxNamesFileKept(clip("DRUM.cpa"));
    expectAsOnDisk();

    prompter().clear();
    prompter().chooseFile(clip("LIB.cpf"));
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::DeleteClipFile);
    // The confirmation and one refusal. After the ClipFile could not be deleted, its ClipAreas are
    // not tried, or there would be more boxes.
    EXPECT_EQ(prompter().boxes().size(), 2u);
    expectBoxNamesFileKept(clip("LIB.cpf"));
    expectAsOnDisk();

    // Copied first, so that the checks below do not depend on what the command does to the current
    // path.
    const std::string song = waveToSetUp().path;
    prompter().clear();
    prompter().chooseFile(song);
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::DeleteWaveFile);
    EXPECT_EQ(prompter().boxes().size(), 2u);
    expectBoxNamesFileKept(song);
    EXPECT_TRUE(fs::exists(song));
    // The name on show must not go blank for a WaveFile that is still there and open.
    EXPECT_EQ(waveToSetUp().displayedName, "song.wav");
    expectAsOnDisk();

    // The last ClipArea of the ClipFile would take the ClipFile along: neither goes.
    platform::overrideDiskFault(std::nullopt);
    // With the disk in order again DRUM is deleted, which leaves the single entry this part needs.
    selectEntry(0);
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::DeleteClipArea);
    ASSERT_EQ(entries(), std::vector<std::string>{"BASS"});
    const Bytes one = test::readFile(clip("LIB.cpf"));
    platform::overrideDiskFault(platform::DiskFault{platform::DiskFault::Kind::ReadOnlyDirectory});
    selectEntry(0);
    prompter().clear();
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::DeleteClipArea);
    platform::overrideDiskFault(std::nullopt);
    // The box names the ClipFile and not BASS.cpa: the ClipFile is tried first, and when it cannot
    // go the ClipArea is left alone.
    expectBoxNamesFileKept(clip("LIB.cpf"));
    EXPECT_EQ(entries(), std::vector<std::string>{"BASS"});
    EXPECT_TRUE(fs::exists(clip("BASS.cpa")));
    // Still the one-entry list, neither emptied nor rewritten.
    EXPECT_EQ(test::readFile(clip("LIB.cpf")), one);
    EXPECT_EQ(platform::windowText(window()), "LIB.cpf");

    // A file already gone is no error: the entry simply leaves.
    fs::remove(clip("BASS.cpa"));
    selectEntry(0);
    prompter().clear();
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::DeleteClipArea);
    // Only the question, with no error box after it, although the file was not there to delete.
    EXPECT_EQ(boxCaptions(), std::vector<std::string>{"Delete Current ClipArea?"});
    EXPECT_TRUE(entries().empty());
    // The entry was the last one, so the ClipFile goes as in an ordinary delete.
    EXPECT_FALSE(fs::exists(clip("LIB.cpf")));
    EXPECT_EQ(platform::windowText(window()), "ClipFile Window");
}

// Real refusals, not the seam's: a directory where a file to delete was named.
TEST_F(ClipLibraryTest, ADirectoryInPlaceOfAFileIsNamedAndKept)
{
    // Delete ClipFile stops at the first ClipArea that cannot be deleted.
    const Bytes wave = test::waveFileBytes(test::staircase(4000));
    test::writeFile(clip("DRUM.cpa"), wave);
    // A directory under the name of a ClipArea, which the system itself refuses to delete as a
    // file.
    fs::create_directory(clip("BASS.cpa"));
    test::writeFile(clip("LEAD.cpa"), wave);
    test::writeFile(clip("LIB.cpf"), clipFileImage({"DRUM", "BASS", "LEAD"}));
    prompter().chooseFile(clip("LIB.cpf"));
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::DeleteClipFile);
    ASSERT_EQ(boxCaptions(), (std::vector<std::string>{"Delete " + clip("LIB.cpf"), "Error Deleting File"}));
    // The reason comes from the system, so it differs from the Permission denied that the
    // simulated fault gives.
    EXPECT_EQ(prompter().lastBox().text, "Cannot delete " + clip("BASS.cpa") + ": Is a directory.")
        << prompter().lastBox().text;
    // LIB.cpf and DRUM.cpa went before the delete met BASS.cpa, and LEAD.cpa, listed after it, was
    // not touched.
    EXPECT_EQ(test::namesIn(clips_), (std::set<std::string>{"BASS.cpa", "LEAD.cpa"}));
    prompter().clear();

    const std::string takes = dir_.file("takes.wav");
    fs::create_directory(takes);
    // The prompter hands over a directory where the command expects a file.
    prompter().chooseFile(takes);
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::DeleteWaveFile);
    ASSERT_EQ(prompter().boxes().size(), 2u);
    EXPECT_EQ(prompter().boxes()[0].caption, "Delete " + takes);
    EXPECT_EQ(prompter().lastBox().caption, "Error Deleting File");
    EXPECT_EQ(prompter().lastBox().text, "Cannot delete " + takes + ": Is a directory.");
    EXPECT_TRUE(fs::is_directory(takes));
}

TEST_F(ClipLibraryTest, ChooseClipAreaAttributesStartsAboveADirectoryThatWasRemoved)
{
    openWave(test::staircase(22050));
    markArea(100, 300);
    fs::create_directories(clips_ + "/gone/deeper");
    // Done after openWave, which sets the current directory itself. The directory is then removed
    // with the process still in it, so its path leads nowhere.
    fs::current_path(clips_ + "/gone/deeper");
    fs::remove_all(clips_ + "/gone");

    answerName("DRUM");
    std::vector<std::string> listed;
    onDialog("Choose ClipArea Attributes", [&](Hwnd d) {
        // Both gone and deeper are missing, so the dialog has climbed two levels to the nearest
        // directory that exists.
        EXPECT_TRUE(showsEndOf(platform::dialogItem(d, kDirPath), clips_));
        const Hwnd dirs = platform::dialogItem(d, kDirList);
        for (int i = 0; i < platform::listCount(dirs); ++i) listed.push_back(platform::listText(dirs, i));
        platform::clickControl(platform::dialogItem(d, kDirOk));
    });
    platform::chooseMenuItem(main(), cmd::NameMarkedArea);
    // No subdirectory is listed, since gone was the only one and has been removed.
    EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "[/]"}));
    EXPECT_EQ(state().clipFile.clipAreaDirectory, clips_);
    EXPECT_TRUE(fs::exists(clip("DRUM.cpa")));
}

// The naming dialogs and the file dialogs stand where their templates put them in the main
// window's client area, below the menu bar; their path texts keep a long path's end.
TEST_F(ClipLibraryTest, DialogsArePlacedFromTheClientAreaAndShowTheEndOfALongPath)
{
    // Where each dialog's template coordinates start, measured from its client area: the
    // same point for all, whatever frame the window manager adds.
    std::vector<platform::Point> origins;
    const auto placedAt = [&origins](Hwnd dialog, int x, int y) {
        // Turns the template's position into pixels; the rectangle serves only to carry the one
        // point through the conversion.
        const platform::Rect offset = platform::dialogUnitsToPixels({x, y, x, y});
        const platform::Point client = platform::clientScreenOrigin(dialog);
        // Taking the dialog's own offset away from where its client area stands leaves the point
        // its template counts from. Dialogs with different offsets can then be compared directly.
        origins.push_back({client.x - offset.left, client.y - offset.top});
    };
    // Long enough not to fit the path texts, with a last part that is easy to recognise when the
    // front is cut off.
    const std::string deep = clips_ + "/a-directory-with-a-rather-long-name/and-one-more-below/LASTDIR";
    fs::create_directories(deep);
    openWave(test::staircase(22050));
    // Comes after openWave, which would otherwise move the current directory back to clips_.
    fs::current_path(deep);
    markArea(100, 300);

    answerName("DRUM");
    std::string shownPath;
    onDialog("Choose ClipArea Attributes", [&](Hwnd d) {
        placedAt(d, 105, 50);
        shownPath = platform::windowText(platform::dialogItem(d, kDirPath));
        platform::clickControl(platform::dialogItem(d, kDirOk));
    });
    platform::chooseMenuItem(main(), cmd::NameMarkedArea);
    EXPECT_TRUE(shownPath.starts_with("\u2026")) << shownPath;
    EXPECT_TRUE(shownPath.ends_with("/LASTDIR")) << shownPath;

    onDialog("Save ClipFile As", [&](Hwnd d) {
        placedAt(d, 113, 73);
        shownPath = platform::windowText(platform::dialogItem(d, 30064));
        type(d, kClipFileField, "LIB");
        platform::clickControl(platform::dialogItem(d, kClipFileOk));
    });
    platform::chooseMenuItem(main(), cmd::SaveClipFile);
    EXPECT_TRUE(shownPath.starts_with("\u2026")) << shownPath;
    EXPECT_TRUE(shownPath.ends_with("/LASTDIR")) << shownPath;

    // From here on the program's own file dialog is shown, as its position cannot be read from a
    // ready answer.
    prompter().showRealFileDialogs();
    onDialog("Open ClipFile", [&](Hwnd d) {
        placedAt(d, 67, 30);
        platform::clickControl(platform::dialogItem(d, platform::file_dialog::kCancel));
    });
    platform::chooseMenuItem(main(), cmd::OpenClipFile);
    // Asserted before the indexing below. The points are in the order the dialogs came up: the
    // directory dialog, Save ClipFile As and Open ClipFile.
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_EQ(origins[2], origins[0]) << "the file dialog stands as the naming dialogs do";
    EXPECT_EQ(origins[1], origins[0]);
    // Below the menu bar, at the main window's client area.
    const platform::Point client = platform::clientScreenOrigin(main());
    EXPECT_GE(origins[0].y, client.y);
    // Up to 4 pixels below the top of the client area are allowed, so the case does not insist on
    // an exact row.
    EXPECT_LE(origins[0].y, client.y + 4);
}

}  // namespace
}  // namespace ardeko
