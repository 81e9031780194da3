#include "storage/edit_recovery.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "core/modal_guard.h"
#include "platform/windows/prompter.h"
#include "platform/files/riff.h"
#include "platform/files/safe_write.h"
#include "storage/edit_levels.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::Icon;

constexpr const char* kNoteHeader = "ardeko edit levels 1\n";

struct LevelsNote {
    int levels = 0;
    std::int64_t madeAt = 0;  // seconds since the epoch
    std::string path;         // the WaveFile's
};

// "levels=2\ntime=1767386700\npath=/home/me/song.wav": the path last, to the end, as a path
// may hold any byte but NUL.
std::string noteText(const LevelsNote& note)
{
    return std::string(kNoteHeader) + "levels=" + std::to_string(note.levels) +
           "\ntime=" + std::to_string(note.madeAt) + "\npath=" + note.path;
}

std::optional<LevelsNote> parseNote(const std::string& text)
{
    const std::string header = kNoteHeader;
    if (text.compare(0, header.size(), header) != 0) return std::nullopt;
    int levels = 0;
    long long madeAt = 0;
    int used = 0;
    if (std::sscanf(text.c_str() + header.size(), "levels=%d\ntime=%lld\npath=%n", &levels, &madeAt,
                    &used) != 2 || used == 0)
        return std::nullopt;
    LevelsNote note{levels, madeAt, text.substr(header.size() + static_cast<std::size_t>(used))};
    if (levels < 1 || levels > kMaxEditLevels || note.path.empty() || note.path.front() != '/' ||
        note.path.find('\0') != std::string::npos)
        return std::nullopt;
    return note;
}

std::string localTime(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = "an unknown time";
    if (localtime_r(&time, &local)) std::strftime(text, sizeof text, "%Y-%m-%d at %H:%M", &local);
    return text;
}

// An ended run's Edit Levels and the note that names them.
struct EndedLevels {
    platform::EndedRun& run;
    LevelsNote note;

    std::string levelFile(int level) const
    {
        return run.tempFileName(kLevelFilePrefix, static_cast<unsigned>(level));
    }
    std::string newest() const { return levelFile(note.levels); }
};

// "song (recovered).wav" beside "song.wav", or "song (recovered 2).wav" and on when taken.
std::string unusedNameBeside(const std::string& waveFile)
{
    const fs::path path(waveFile);
    const std::string stem = path.stem().string();
    const std::string extension = path.has_extension() ? path.extension().string() : ".wav";
    for (int n = 1; n < 1000; ++n) {
        const std::string mark = n == 1 ? " (recovered)" : " (recovered " + std::to_string(n) + ")";
        const fs::path candidate = path.parent_path() / (stem + mark + extension);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error))) return candidate.string();
    }
    return {};
}

// Keep: the newest level's bytes, as they are (a WAVE file already), in a new file beside
// the WaveFile. False, after a box, when it cannot be written.
bool keepBeside(const EndedLevels& ended)
{
    const std::string target = unusedNameBeside(ended.note.path);
    const platform::InputFile level(ended.newest());
    std::uint64_t at = 0;
    const bool written =
        !target.empty() && level.isOpen() &&
        platform::writeFileReplacing(target, level.size(), [&](std::uint8_t* buffer, std::size_t bytes) {
            const bool read = platform::readExactly(level.fd(), at, buffer, bytes);
            at += bytes;
            return read;
        }) == platform::WriteResult::Written;
    if (!written) {
        ReportMessage("Edits Not Kept",
                      "The edits could not be written beside " + ended.note.path +
                          ".  Please make sure its directory exists and can be written to, or "
                          "choose another answer.",
                      Icon::Error, Beep::Yes);
        return false;
    }
    ReportMessage("Edits Kept", "The edits of " + ended.note.path + " are kept in " + target + ".",
                  Icon::Information, Beep::No);
    return true;
}

// Moves the ended run's level files to this run's names for them; on a failure puts back
// what was moved.
bool adoptLevelFiles(const EndedLevels& ended)
{
    for (int level = 1; level <= ended.note.levels; ++level) {
        const std::string ours = platform::tempFileName(kLevelFilePrefix, static_cast<unsigned>(level));
        std::error_code error;
        if (!ours.empty()) fs::rename(ended.levelFile(level), ours, error);
        if (ours.empty() || error) {
            for (int back = level - 1; back >= 1; --back)
                fs::rename(platform::tempFileName(kLevelFilePrefix, static_cast<unsigned>(back)),
                           ended.levelFile(back), error);
            return false;
        }
    }
    return true;
}

// Open: the WaveFile as it was at the newest level, with every level to undo or save.
// False when the user kept the WaveFile open now, or the levels could not be taken over
// (the reader or a box has said why).
bool openWithLevels(const EndedLevels& ended)
{
    if (!document().edits().unaltered && !saveChangesPrompt()) return false;
    closeCurrentWaveFile();
    // No level is this run's until the newest has been read: a failed read deletes none.
    document().forgetEditLevels();
    document().setPath(ended.note.path);
    document().setChosenTitle(fs::path(ended.note.path).filename().string());
    document().setDisplayedName(document().wave().chosenTitle);
    if (ReloadWaveFileState(ended.newest()) != Reload::Loaded) return false;
    if (!adoptLevelFiles(ended)) {
        closeCurrentWaveFile();
        ReportMessage("Edits Not Opened",
                      "The edits of " + ended.note.path +
                          " could not be moved to Ardeko's temporary directory.  Please choose "
                          "another answer.",
                      Icon::Error, Beep::Yes);
        return false;
    }
    document().setEditLevelCount(static_cast<std::int16_t>(ended.note.levels));
    for (int level = 1; level <= ended.note.levels; ++level)
        document().setLevelFile(level, platform::tempFileName(kLevelFilePrefix, static_cast<unsigned>(level)));
    document().setMeasuredFileSize(MeasureFileSize(document().edits().levelFile[ended.note.levels - 1]));
    setWaveFileAltered(true);
    return true;
}

std::string levelsText(int levels)
{
    return levels == 1 ? "1 Edit Level" : std::to_string(levels) + " Edit Levels";
}

// Asks until an answer has been carried out.
void offer(const EndedLevels& ended)
{
    const std::string text =
        "Ardeko ended without saving the edits of the WaveFile " + ended.note.path + ": " +
        levelsText(ended.note.levels) + ", the newest made on " + localTime(ended.note.madeAt) +
        ".\n\n"
        "Open: open the WaveFile with these edits, to undo or save them.\n"
        "Keep as WaveFile: write the newest edit to a new WaveFile beside it.\n"
        "Discard: delete the edits.";
    for (;;) {
        platform::MessageBoxRequest request{"Unsaved Edits Found", text, Icon::Question,
                                            platform::Buttons::Choices};
        request.choices = {"Open", "Keep as WaveFile", "Discard"};
        disableWindows();
        platform::messageBeep();
        const Answer answer = platform::prompter().messageBox(request);
        enableWindows();
        if (answer == Answer::First && openWithLevels(ended)) return;
        if (answer == Answer::Second && keepBeside(ended)) return;
        if (answer == Answer::Third) return;
    }
}

}  // namespace

void noteEditLevels()
{
    const bool held = !document().edits().unaltered && document().edits().count >= 1 && document().edits().count <= kMaxEditLevels;
    // Without a note a crash only loses the chance to offer the levels back; the edit
    // itself stands, so a failure here is not worth a box.
    platform::setRunNote(held ? noteText({document().edits().count, static_cast<std::int64_t>(std::time(nullptr)),
                                          document().wave().path})
                              : std::string());
}

void offerEditsOfEndedRuns(std::vector<platform::EndedRun>& runs)
{
    for (platform::EndedRun& run : runs) {
        if (const std::optional<LevelsNote> note = parseNote(run.note())) {
            const EndedLevels ended{run, *note};
            if (measureRegularFile(ended.newest())) offer(ended);
        }
        run.remove();
    }
    runs.clear();
}

}  // namespace ardeko
