#include "storage/edit_levels.h"

#include <cstdio>

#include "audio/wait_window.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "resources/menu.h"
#include "storage/wave_document.h"
#include "storage/wave_file.h"
#include "views/view_geometry.h"

namespace ardeko {

namespace {

constexpr const char* kAlteredCaption = "Current WaveFile Altered";

// Level files are named by their level number alone, so each level keeps one name.
std::string levelFileName(int level)
{
    return platform::tempFileName("ARDEKO", static_cast<unsigned>(level));
}

// A missing file is no error: nothing to take back.
void deleteLevelFile(int level) { std::remove(state().edits.levelFile[level - 1].c_str()); }

// Deletes the files of the levels held, newest first, and level 1's in any case.
void deleteEditLevelFiles()
{
    const EditLevels& e = state().edits;
    for (int level = e.count > 1 ? e.count : 1; level >= 1; --level) {
        if (!e.levelFile[level - 1].empty()) deleteLevelFile(level);
    }
}

void enterUnaltered()
{
    ProgramState& s = state();
    s.edits.count = 0;
    s.edits.unaltered = true;
    platform::enableMenuItem(s.windows.main, cmd::UndoLastEdit, false);
    platform::enableMenuItem(s.windows.main, cmd::SaveNewWaveFile, false);
}

// The writer tells the user about its own failure.
bool writeCurrentWaveFile(platform::Hwnd owner)
{
    const CurrentWave& w = state().wave;
    return WriteWaveFile(owner, w.path, w.buffer.data(), w.dataBytes, w.samplingRate, w.channels,
                         w.bitsPerSample);
}

}  // namespace

bool OpenNextEditLevel()
{
    EditLevels& e = state().edits;
    if (e.count >= kMaxEditLevels) {
        ReportMessage("More Than 3 Edit Levels Not Supported",
                      "You may not exceed 3 levels of editing to this WaveFile.  Please save the "
                      "current edit or discard one or more edits by choosing 'Undo Last WaveFile "
                      "Edit' or 'Save New WaveFile' from the 'Edit' Menu, respectively.",
                      platform::Icon::Error, Beep::Yes);
        return false;
    }
    ++e.count;
    e.levelFile[e.count - 1] = levelFileName(e.count);
    return true;
}

void ReloadWaveFileState(const std::string& path)
{
    ProgramState& s = state();
    // A failed read of the current WaveFile clears its path, which may be the argument.
    const std::string file = path;
    ReleaseWaveBuffers();
    s.wave.expandedStartOffset = 0;
    ShowBusyCursor();
    s.slots.purpose = ReadPurpose::CurrentWaveFile;
    ReadWaveFile(s.windows.main, file, s.wave.buffer, s.wave.dataBytes, s.wave.samplingRate);
    ResetViewState();
    DeriveLength();
    RecomputeViewGeometry();
    HideWaitWindow();
    HideBusyCursor();
    RepaintAttributes();
}

void UndoLastWaveFileEditCommand()
{
    ProgramState& s = state();
    const int level = s.edits.count;
    if (level < 1 || level > kMaxEditLevels) return;
    s.edits.count = static_cast<std::int16_t>(level - 1);
    deleteLevelFile(level);
    if (level > 1) {
        ReloadWaveFileState(s.edits.levelFile[level - 2]);
        return;
    }
    ReloadWaveFileState(s.wave.path);
    enterUnaltered();
}

void SaveNewWaveFileCommand()
{
    ProgramState& s = state();
    const platform::Answer answer =
        ReportMessage(kAlteredCaption,
                      "The current WaveFile will be permanently saved.  Do you wish to continue?",
                      platform::Icon::Error, Beep::Yes, platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes) return;
    if (s.edits.count >= 1 && s.edits.count <= kMaxEditLevels) {
        ShowBusyCursor();
        // A failed write keeps every level, so the save can be tried again.
        if (!writeCurrentWaveFile(s.windows.main)) {
            HideBusyCursor();
            return;
        }
        deleteEditLevelFiles();
        HideBusyCursor();
    }
    ReportMessage("New WaveFile Saved", "The current WaveFile has been updated.",
                  platform::Icon::Information, Beep::Yes);
    enterUnaltered();
}

bool SaveChangesPrompt(platform::Hwnd owner)
{
    const platform::Answer answer = ReportMessage(
        kAlteredCaption,
        "The current WaveFile has been altered.  Do you wish to save these changes?  Note: "
        "Selecting 'Yes' will result in a permanent change to the current WaveFile.",
        platform::Icon::Error, Beep::Yes, platform::Buttons::YesNo);
    // A failed save has told the user; dropping the levels then would lose the edits.
    if (answer == platform::Answer::Yes && !writeCurrentWaveFile(owner)) return false;
    deleteEditLevelFiles();
    enterUnaltered();
    return true;
}

}  // namespace ardeko
