#include "storage/edit_levels.h"

#include <cstdio>

#include "platform/menu.h"
#include "resources/menu.h"
#include "shell/modal_guard.h"
#include "shell/program_state.h"
#include "storage/wave_file.h"

namespace ardeko {

namespace {

// Deletes the files of the levels held, newest first, and level 1's in any case; a
// missing file is no error.
void deleteEditLevelFiles()
{
    const EditLevels& e = state().edits;
    for (int level = e.count > 1 ? e.count : 1; level >= 1; --level) {
        if (!e.levelFile[level - 1].empty()) std::remove(e.levelFile[level - 1].c_str());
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

}  // namespace

void SaveChangesPrompt(platform::Hwnd owner)
{
    ProgramState& s = state();
    const platform::Answer answer = ReportMessage(
        "Current WaveFile Altered",
        "The current WaveFile has been altered.  Do you wish to save these changes?  Note: "
        "Selecting 'Yes' will result in a permanent change to the current WaveFile.",
        platform::Icon::Error, Beep::Yes, platform::Buttons::YesNo);
    if (answer == platform::Answer::Yes) {
        WriteWaveFile(owner, s.wave.path, s.wave.buffer.data(), s.wave.dataBytes,
                      s.wave.samplingRate, s.wave.channels, s.wave.bitsPerSample);
    }
    deleteEditLevelFiles();
    enterUnaltered();
}

}  // namespace ardeko
