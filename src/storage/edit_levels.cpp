#include "storage/edit_levels.h"

#include <cstdio>

#include "core/change_notice.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/wait_window.h"
#include "platform/windows/menu.h"
#include "platform/files/system.h"
#include "resources/menu.h"
#include "storage/edit_recovery.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_document.h"
#include "storage/wave_file.h"

namespace ardeko {

namespace {

constexpr const char* kAlteredCaption = "Current WaveFile Altered";

// Level files are named by their level number alone, so each level keeps one name.
std::string levelFileName(int level)
{
    return platform::tempFileName(kLevelFilePrefix, static_cast<unsigned>(level));
}

// A missing file is no error: nothing to take back.
void deleteLevelFile(int level) { std::remove(document().edits().levelFile[level - 1].c_str()); }

// Deletes the files of the levels held, newest first, and level 1's in any case.
void deleteEditLevelFiles()
{
    const EditLevels& e = document().edits();
    for (int level = e.count > 1 ? e.count : 1; level >= 1; --level) {
        if (!e.levelFile[level - 1].empty()) deleteLevelFile(level);
    }
}

void enterUnaltered()
{
    document().setEditLevelCount(0);
    setWaveFileAltered(false);
}

// Reads the file into the current Wave Buffer and derives its length. A file too short to
// edit is refused and leaves the buffer empty.
bool loadCurrentWaveFile(const std::string& path)
{
    if (!loadDocument(path)) return false;
    document().deriveLength();
    if (!waveFileTooShort()) return true;
    reportWaveFileTooSmall();
    document().freeBuffer();
    return false;
}

// Every view shows the current Wave Buffer from its start, with no marks.
void showCurrentWaveBuffer()
{
    resetViewState();
    announce(Change::Rescaled);
    announce(Change::Loaded);
}

// Nothing could be read back: no WaveFile open and no Edit Levels, as Close Current
// WaveFile leaves it. The ClipFile list stays: nobody was asked about its unsaved
// ClipAreas, and they are files of their own, needing no WaveFile.
void closeAfterFailedReload()
{
    deleteEditLevelFiles();
    enterUnaltered();
    document().freeBuffer();
    document().setDataBytes(0);
    document().deriveLength();
    closeDocument();
    resetViewState();
}

// The writer tells the user about its own failure. The saved file is the WaveFile as
// opened from then on: what plays, and what the buffer maps.
bool writeDocumentToItsPath()
{
    const CurrentWave& w = document().wave();
    if (!WriteWaveFile(w.path, w.buffer.reader(0), w.dataBytes, w.samplingRate, w.channels,
                       w.bitsPerSample))
        return false;
    mapWrittenWaveFile(w.path, w.dataBytes, document().bufferToChange());
    document().keepOpenedBytes();
    return true;
}

}  // namespace

bool openNextEditLevel()
{
    const EditLevels& e = document().edits();
    if (e.count >= kMaxEditLevels) {
        ReportMessage("More Than 3 Edit Levels Not Supported",
                      "You may not exceed 3 levels of editing to this WaveFile.  Please save the "
                      "current edit or discard one or more edits by choosing 'Undo Last WaveFile "
                      "Edit' or 'Save New WaveFile' from the 'Edit' Menu, respectively.",
                      platform::Icon::Error, Beep::Yes);
        return false;
    }
    const std::string file = levelFileName(e.count + 1);
    if (file.empty()) {
        ReportMessage("Temporary Directory Not Usable",
                      "Each edit is kept in a temporary file until it is saved, and there is no "
                      "directory for it: " + platform::tempDirectoryProblem() +
                          ".  Please correct this and try the edit again.",
                      platform::Icon::Error, Beep::Yes);
        return false;
    }
    WaveDocument& doc = document();
    doc.setEditLevelCount(static_cast<std::int16_t>(e.count + 1));
    doc.setLevelFile(e.count, file);
    return true;
}

void setWaveFileAltered(bool altered)
{
    ProgramState& s = state();
    document().setUnaltered(!altered);
    platform::enableMenuItem(s.windows.main, cmd::UndoLastEdit, altered);
    platform::enableMenuItem(s.windows.main, cmd::SaveNewWaveFile, altered);
    noteEditLevels();
}

Reload ReloadWaveFileState(const std::string& path, const std::string& fallback)
{
    // A failed read of the current WaveFile clears its path and name, and either may be an
    // argument; a fallback puts them back.
    const std::string file = path;
    const std::string previous = fallback;
    const std::string wavePath = document().wave().path;
    const std::string shownName = document().wave().displayedName;
    releaseWaveBuffers();
    document().setExpandedStartOffset(0);
    BusyCursorScope busy;
    WaitWindowScope wait;

    Reload outcome = Reload::Loaded;
    if (!loadCurrentWaveFile(file)) {
        outcome = !previous.empty() && loadCurrentWaveFile(previous) ? Reload::FellBack
                                                                     : Reload::Closed;
    }
    if (outcome == Reload::Closed) {
        closeAfterFailedReload();
    } else {
        document().setPath(wavePath);
        document().setDisplayedName(shownName);
        showCurrentWaveBuffer();
    }
    return outcome;
}

void refreshWaveFileState()
{
    document().setExpandedStartOffset(0);
    document().deriveLength();
    showCurrentWaveBuffer();
}

void undoLastWaveFileEditCommand()
{
    const int level = document().edits().count;
    if (level < 1 || level > kMaxEditLevels) return;
    // The newest level stays until the one before it has been read: an Undo that cannot
    // read it leaves the newest state on screen.
    const std::string before = level > 1 ? document().edits().levelFile[level - 2] : document().wave().openedFile();
    if (ReloadWaveFileState(before, document().edits().levelFile[level - 1]) != Reload::Loaded) return;
    // The note first: a note that names a level whose file is gone offers nothing back.
    document().setEditLevelCount(static_cast<std::int16_t>(level - 1));
    if (level == 1) enterUnaltered();
    else noteEditLevels();
    deleteLevelFile(level);
}

void saveNewWaveFileCommand()
{
    const platform::Answer answer =
        ReportMessage(kAlteredCaption,
                      "The current WaveFile will be permanently saved.  Do you wish to continue?",
                      platform::Icon::Error, Beep::Yes, platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes) return;
    if (document().edits().count >= 1 && document().edits().count <= kMaxEditLevels) {
        BusyCursorScope busy;
        // A failed write keeps every level, so the save can be tried again.
        if (!writeDocumentToItsPath()) return;
        deleteEditLevelFiles();
    }
    ReportMessage("New WaveFile Saved", "The current WaveFile has been updated.",
                  platform::Icon::Information, Beep::Yes);
    enterUnaltered();
}

bool saveChangesPrompt()
{
    const platform::Answer answer = ReportMessage(
        kAlteredCaption,
        "The current WaveFile has been altered.  Do you wish to save these changes?  Note: "
        "Selecting 'Yes' will result in a permanent change to the current WaveFile.",
        platform::Icon::Error, Beep::Yes, platform::Buttons::YesNo);
    // A failed save has told the user; dropping the levels then would lose the edits.
    if (answer == platform::Answer::Yes && !writeDocumentToItsPath()) return false;
    deleteEditLevelFiles();
    enterUnaltered();
    return true;
}

}  // namespace ardeko
