// The WAVE reader and writer: every outcome of a read over small files made here, a read
// that changes nothing, a read as the current WaveFile, the writer's exact bytes,
// replacing a file and failing without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "shell/view_responses.h"
#include "storage/wave_document.h"
#include "storage/wave_file.h"
#include "support/address_space.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_prompter.h"
#include "storage/wave_document_testing.h"
#include "views/expanded_view.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using platform::Icon;

// ---- fixtures: RIFF files chunk by chunk -------------------------------------------

void put32(Bytes& v, std::uint32_t x)
{
    // Low byte first, as RIFF stores its numbers: 0x12345678 is appended as 78 56 34 12. Shifting
    // the value instead of copying its memory gives the same bytes on a machine of either byte
    // order.
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void put16(Bytes& v, std::uint16_t x)
{
    // The cast keeps the low eight bits, so 0x1234 gives 34 and then 12.
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
std::uint32_t get32(const Bytes& v, std::size_t at)
{
    // The top byte is widened to an unsigned 32-bit value before its shift: as a plain int, a byte
    // of 0x80 or more moved up 24 places would run into the sign bit. Nothing checks the range, so
    // the caller must know that at + 3 lies inside v; the layout test asserts the file size first.
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | std::uint32_t{v[at + 3]} << 24;
}
std::uint16_t get16(const Bytes& v, std::size_t at)
{
    return static_cast<std::uint16_t>(v[at] | v[at + 1] << 8);
}

// One chunk to be laid out by riff(). The id is copied as it stands, with no padding or check, so
// it must be exactly four characters, the space in "fmt " included.
struct Chunk {
    std::string id;
    Bytes body;
    // When unset, riff() writes the real size of the body. When set, only the number in the header
    // changes: the body and its pad byte still follow from the real bytes.
    std::optional<std::uint32_t> declaredSize{};  // a header that lies about the body
};

// Builds the body of a fmt chunk, 16 bytes long without extraBytes. It takes any combination of
// values, valid or not, so that a case can hold a format the reader has to refuse.
Bytes fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
              std::size_t extraBytes = 0)
{
    Bytes b;
    // Bits are rounded up to whole bytes per sample: 12 bits in mono give (12 + 7) / 8 = 2 bytes,
    // and 24 bits in stereo give 2 * 3 = 6.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    // Average bytes per second, derived from the block size: 22050 * 2 = 44100 for 16-bit mono.
    put32(b, rate * align);
    put16(b, align);
    put16(b, bits);
    // The extra bytes are zeros after the 16 fixed ones. With two of them the body has 18 bytes,
    // and those two are the extension size field, here 0.
    b.resize(b.size() + extraBytes, 0);
    return b;
}

// Tag 1 is plain PCM. The defaults describe 22050 Hz, 8-bit mono, which the cases use when the
// format itself does not matter to them.
Chunk fmtChunk(std::uint16_t channels = 1, std::uint32_t rate = 22050, std::uint16_t bits = 8)
{
    return {"fmt ", fmtBody(1, channels, rate, bits)};
}

// A pattern that depends on the position alone: 5, 18, 31 and so on, wrapping at 256, so index 20
// holds 265 - 256 = 9. A test can therefore build the expected bytes again from the count, and a
// shifted or swapped block shows up as a difference. Since 13 is odd, the values repeat only after
// 256 bytes.
Bytes samples(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + 5);
    return b;
}

Chunk dataChunk(std::size_t n) { return {"data", samples(n)}; }

// A RIFF file of these chunks, each padded to an even size; the RIFF size covers them
// unless given.
Bytes riff(const std::vector<Chunk>& chunks, const char* form = "WAVE",
           std::optional<std::uint32_t> riffSize = std::nullopt)
{
    // The form type goes into the body because the RIFF size counts it. Exactly four characters
    // are copied, so form needs at least that many, as in "AVI " with its space.
    Bytes body(form, form + 4);
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        // The size field leaves out the pad byte added below, so a data chunk of 33 bytes says 33
        // and takes up 34.
        put32(body, c.declaredSize.value_or(static_cast<std::uint32_t>(c.body.size())));
        body.insert(body.end(), c.body.begin(), c.body.end());
        // The padding follows the real body, not the declared size, so the next chunk starts at an
        // even offset even when the header claims something else.
        if (c.body.size() & 1u) body.push_back(0);
    }
    Bytes file{'R', 'I', 'F', 'F'};
    // With just a 16-byte fmt chunk the size comes to 4 + 8 + 16 = 28. The eight bytes of "RIFF"
    // and the size field itself are not counted.
    put32(file, riffSize.value_or(static_cast<std::uint32_t>(body.size())));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// ---- the boxes ----------------------------------------------------------------------

enum class Outcome { Read, CannotOpen, Invalid, ReadError, Unsupported, NoMemory };

// What one message box must look like. Caption and text are compared in full, so a change of
// wording, punctuation or double spaces in the program must be made here too.
struct Box {
    const char* caption;
    const char* text;
    Icon icon;
    bool beep;
};

// The box expected for each failed outcome. CannotOpen and ReadError share caption and icon; the
// end of the text and the beep tell them apart, which is why expectOnlyBox() compares every field.
Box boxFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::CannotOpen:
        return {"Unknown Error",
                "An error occured while trying to read this WaveFile.  Please try this operation again.",
                Icon::Information, true};
    case Outcome::Invalid:
        return {"WaveFile Invalid",
                "This is not a valid WaveFile.  Please choose another from the File Menu.", Icon::Error,
                true};
    case Outcome::ReadError:
        return {"Unknown Error", "An error occured while trying to read this WaveFile.  Please try again.",
                Icon::Information, false};
    case Outcome::Unsupported:
        return {"WaveFile Format Not Supported",
                "The Sound Card currently installed in this system does not support this WaveFile "
                "format.  Please choose another WaveFile from the File Menu.",
                Icon::Warning, true};
    case Outcome::NoMemory:
        return {"File Corrupt Or System Low On Memory",
                "Your system ran out of memory trying to complete this task or the specified "
                "WaveFile has been corrupted.  Please quit one or more applications to free memory "
                "or try using another WaveFile.",
                Icon::Information, false};
    case Outcome::Read:
        // A successful read shows no box. The empty Box returned below is a filler, and the tests
        // call expectNoBox() for this outcome instead.
        break;
    }
    return {};
}

// The target could not be opened for writing at all, as opposed to kWriteFailed, where writing
// began and then broke off. Only the end of the text differs.
const Box kCannotCreate{"Unknown Error",
                        "An error occured while trying to write this WaveFile.  Please make sure "
                        "the filename is valid.",
                        Icon::Error, false};
const Box kWriteFailed{"Unknown Error",
                       "An error occured while trying to write this WaveFile.  Please try again.",
                       Icon::Error, false};

// Base of all tests here. The document and its marks live in program state shared by the whole
// process, so that state is reset on both sides of a test, while the temporary directory and the
// prompter that records boxes are members and thus new for each test.
class WaveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        // Every valid PCM format plays; asking the device itself is left to one test.
        platform::overrideOutputAvailable(true);
    }
    void TearDown() override
    {
        // An empty optional takes the override away, so that a test which refused the output does
        // not influence the next one.
        platform::overrideOutputAvailable(std::nullopt);
        resetProgramState();
    }

    test::TestPrompter& prompter() { return scoped_.get(); }

    // Exactly one box, this one, with its beep (or none) just before it.
    void expectOnlyBox(const Box& box)
    {
        // The assertion must stop here when no box was shown, since the next line takes the first
        // element. It leaves this helper only; the calling test goes on with its own checks.
        ASSERT_EQ(prompter().boxes().size(), 1u);
        const platform::MessageBoxRequest& shown = prompter().boxes()[0];
        EXPECT_EQ(shown.caption, box.caption);
        EXPECT_EQ(shown.text, box.text);
        EXPECT_EQ(shown.icon, box.icon);
        EXPECT_EQ(shown.buttons, platform::Buttons::Ok);
        EXPECT_TRUE(shown.ownedByMainWindow);
        EXPECT_EQ(prompter().beepBefore(0), box.beep);
    }
    void expectNoBox() { EXPECT_TRUE(prompter().boxes().empty()); }

    // A WaveFile "open" before the read, to see whether the read leaves it alone.
    void openSomeWaveFile()
    {
        // The path is only a name: no open.wav is created on disk. The values (4 bytes, mono,
        // 8-bit) differ from those of the files that the tests load, so a field that was or was
        // not replaced can be told. Each call makes a new buffer, which lets loops call this again
        // after a pass that closed the document.
        CurrentWave& w = waveToSetUp();
        w.buffer = WaveBuffer(4);
        w.dataBytes = 4;
        w.path = dir_.file("open.wav");
        w.displayedName = "OPEN.WAV";
        w.channels = 1;
        w.bitsPerSample = 8;
    }

    // Cases that keep the default name overwrite one another. A test that needs several files at
    // once must name them, as must one that checks the directory listing.
    std::string write(const Bytes& bytes, const std::string& name = "case.wav")
    {
        const std::string path = dir_.file(name);
        test::writeFile(path, bytes);
        return path;
    }

    test::TempDir dir_;

private:
    test::ScopedTestPrompter scoped_;
};

// ---- the reader's outcomes ------------------------------------------------------------

struct ReadCase {
    // One file and what reading it must give. The four numbers are compared only when the outcome
    // is Read, so rows that fail may leave them out or fill them with anything.
    const char* name;
    Bytes file;
    Outcome outcome;
    std::uint32_t dataBytes = 0;  // when read
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;   // as stored for the current WaveFile
    std::uint32_t bits = 0;
};

std::vector<ReadCase> readCases()
{
    // The whole file has 144 bytes: 12 of header, 24 of fmt chunk and 108 of data chunk. Dropping
    // the last one leaves 99 sample bytes behind a header that still claims 100.
    Bytes truncatedData = riff({fmtChunk(), dataChunk(100)});
    truncatedData.resize(truncatedData.size() - 1);
    Bytes halfHeader = riff({fmtChunk(), dataChunk(10)});
    // Ten bytes end in the middle of the form type, after "RIFF", the size and "WA".
    halfHeader.resize(10);
    Bytes fmtCut = riff({fmtChunk()});
    // The RIFF header (12), the chunk header (8) and 10 of the 16 fmt bytes remain.
    fmtCut.resize(12 + 8 + 10);

    // A wrong or incomplete RIFF WAVE header is Invalid; once the header is right, a fault in the
    // chunks is ReadError. The short RIFF chunk has size 4 + 8 + 16 = 28 and so ends right after
    // fmt. The chunks claiming 0xFFFFFFF0 bytes are there for overflow: added to a body offset of
    // 20 in 32-bit arithmetic, that size would wrap round to 4 and lead the search back into the
    // header.
    std::vector<ReadCase> cases = {
        {"8-bit mono", riff({fmtChunk(1, 22050, 8), dataChunk(100)}), Outcome::Read, 100, 22050, 1, 8},
        {"8-bit stereo", riff({fmtChunk(2, 11025, 8), dataChunk(64)}), Outcome::Read, 64, 11025, 2, 8},
        {"16-bit mono", riff({fmtChunk(1, 44100, 16), dataChunk(50)}), Outcome::Read, 50, 44100, 1, 16},
        {"16-bit stereo", riff({fmtChunk(2, 44100, 16), dataChunk(80)}), Outcome::Read, 80, 44100, 2, 16},
        {"odd data size with its pad byte", riff({fmtChunk(), dataChunk(33)}), Outcome::Read, 33, 22050, 1, 8},
        {"18-byte fmt", riff({{"fmt ", fmtBody(1, 2, 22050, 16, 2)}, dataChunk(40)}), Outcome::Read, 40, 22050, 2, 16},
        {"chunks before fmt and between fmt and data",
         riff({{"LIST", samples(7)}, {"junk", samples(2)}, fmtChunk(2, 22050, 8), {"fact", samples(5)},
               dataChunk(30)}),
         Outcome::Read, 30, 22050, 2, 8},
        {"bits 12 held as 16", riff({{"fmt ", fmtBody(1, 1, 22050, 12)}, dataChunk(30)}), Outcome::Read, 30,
         22050, 1, 16},
        {"extensible with a float sub-format",
         riff({{"fmt ", test::formatChunkBody({2, 16, 4, true, 16, false})}, dataChunk(10)}), Outcome::ReadError},
        {"extensible cut to 18 bytes",
         riff({{"fmt ", fmtBody(0xFFFE, 2, 22050, 16, 2)}, dataChunk(10)}), Outcome::ReadError},
        {"data after the end of a short RIFF chunk is not seen",
         riff({fmtChunk(), dataChunk(10)}, "WAVE", 4 + 8 + 16), Outcome::ReadError},
        {"missing fmt", riff({dataChunk(10)}), Outcome::ReadError},
        {"data only before fmt", riff({dataChunk(10), fmtChunk()}), Outcome::ReadError},
        {"missing data", riff({fmtChunk(), {"LIST", samples(4)}}), Outcome::ReadError},
        {"data size 0", riff({fmtChunk(), dataChunk(0)}), Outcome::ReadError},
        {"format tag 2", riff({{"fmt ", fmtBody(2, 1, 22050, 4)}, dataChunk(10)}), Outcome::ReadError},
        {"fmt of 14 bytes", riff({{"fmt ", Bytes(14, 1)}, dataChunk(10)}), Outcome::ReadError},
        {"fmt cut off by the end of the file", fmtCut, Outcome::ReadError},
        {"fmt claiming more than the RIFF chunk",
         riff({{"fmt ", fmtBody(1, 1, 22050, 8), 4000}, dataChunk(10)}), Outcome::ReadError},
        {"data claiming one byte more than the file", truncatedData, Outcome::ReadError},
        {"a chunk claiming 4 GB hides the fmt after it", riff({{"data", samples(8), 0xFFFFFFF0u}, fmtChunk()}), Outcome::ReadError},
        {"data claiming 4 GB after fmt", riff({fmtChunk(), {"data", samples(8), 0xFFFFFFF0u}}),
         Outcome::ReadError},
        {"header cut after 10 bytes", halfHeader, Outcome::Invalid},
        {"not RIFF", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, Outcome::Invalid},
        {"RIFF but AVI", riff({fmtChunk(), dataChunk(10)}, "AVI "), Outcome::Invalid},
        {"empty file", Bytes{}, Outcome::Invalid},
    };
    // Formats from the shared table of the document tests, each in an otherwise sound file with 48
    // bytes of data, so that the format alone decides between Read and Unsupported. The held
    // channels and bits are what the reader must report, which can differ from what the file says.
    for (const test::FormatCase& f : test::formatCases()) {
        cases.push_back({f.name, riff({{"fmt ", test::formatChunkBody(f.fields, 11025)}, dataChunk(48)}),
                         f.held ? Outcome::Read : Outcome::Unsupported, 48, 11025, f.heldChannels, f.heldBits});
    }
    return cases;
}

// The current WaveFile as it stood, to see that a read leaves it alone.
struct CurrentWaveFileSnapshot {
    explicit CurrentWaveFileSnapshot(const WaveDocument& d)
        : buffer(d.wave().buffer.data()), dataBytes(d.wave().dataBytes), rate(d.wave().samplingRate),
          channels(d.wave().channels), bits(d.wave().bitsPerSample), path(d.wave().path),
          name(d.wave().displayedName), beginMarked(d.marks().beginMarked)
    {
    }
    // Compares member by member, the buffer by its address. Replacing or freeing the block
    // therefore counts as a change even if the new one holds equal bytes.
    bool operator==(const CurrentWaveFileSnapshot&) const = default;
    const std::uint8_t* buffer;
    std::uint32_t dataBytes, rate, channels, bits;
    std::string path, name;
    bool beginMarked;
};

// Runs each case against a document that is already open. ReadWaveFile() hands its result back to
// the caller, and putting it into the document is left to loadDocument(), so the snapshot must
// match after successes as well as failures.
TEST_F(WaveFileTest, ReaderGivesEachOutcomeWithItsBoxAndChangesNothing)
{
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        // Boxes pile up in the prompter, and the checks below expect none or exactly one, so each
        // case starts with an empty record.
        prompter().clear();
        openSomeWaveFile();
        marksToSetUp().beginMarked = true;
        // Taken after the document is set up and before the read, so that the read is the only
        // step in between that could change it.
        const CurrentWaveFileSnapshot before(document());
        const std::string path = write(c.file);
        const WaveRead read = ReadWaveFile(path);
        ASSERT_EQ(static_cast<bool>(read), c.outcome == Outcome::Read);
        if (read) {
            expectNoBox();
            EXPECT_EQ(read.dataBytes(), c.dataBytes);
            // Asserted, not merely expected, because the comparison below walks c.dataBytes bytes
            // of this buffer.
            ASSERT_EQ(read.buffer.size(), c.dataBytes);
            EXPECT_TRUE(std::equal(read.buffer.data(), read.buffer.data() + c.dataBytes,
                                   samples(c.dataBytes).begin()));
            ASSERT_TRUE(read.format);
            EXPECT_EQ(read.format->samplesPerSecond, c.rate);
            EXPECT_EQ(read.format->channels, c.channels);
            EXPECT_EQ(read.format->bitsPerSample, c.bits);
        } else {
            expectOnlyBox(boxFor(c.outcome));
            EXPECT_TRUE(read.buffer.empty());
        }
        EXPECT_TRUE(CurrentWaveFileSnapshot(document()) == before);
    }
}

// Four paths that give nothing to read: a missing file, a directory, a FIFO and an empty name. All
// go through loadDocument(), since the open document must also survive.
TEST_F(WaveFileTest, FilesThatCannotBeOpenedGiveTheOpenBox)
{
    const std::string fifo = dir_.file("pipe.wav");
    // Nobody opens the other end of this FIFO. A plain blocking open for reading would wait for a
    // writer and hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir_.file("folder.wav"));
    for (const std::string& path : {dir_.file("missing.wav"), dir_.file("folder.wav"), fifo, std::string()}) {
        SCOPED_TRACE(path);
        prompter().clear();
        openSomeWaveFile();
        EXPECT_FALSE(loadDocument(path));  // a FIFO must not block
        expectOnlyBox(boxFor(Outcome::CannotOpen));
        EXPECT_TRUE(waveToSetUp().isOpen());  // opening failed: nothing else changes
    }
}

// As an ordinary user: permissions do not stop root.
TEST_F(WaveFileTest, UnreadableFileGivesTheOpenBox)
{
    // Where this returns false the test is over; the rest of the body runs only where it returns
    // true, in a process for which mode 0 really bars reading.
    if (!test::continueInChildProcessAs({})) return;
    const std::string path = write(riff({fmtChunk(), dataChunk(10)}));
    ::chmod(path.c_str(), 0);
    EXPECT_FALSE(ReadWaveFile(path));
    expectOnlyBox(boxFor(Outcome::CannotOpen));
}

// The file is ordinary 16-bit stereo PCM that reads well in the other tests, so only the answer of
// the output can cause the refusal.
TEST_F(WaveFileTest, FormatTheOutputRefusesGivesTheWarning)
{
    platform::overrideOutputAvailable(false);
    const std::string path = write(riff({fmtChunk(2, 44100, 16), dataChunk(20)}));
    EXPECT_FALSE(ReadWaveFile(path));
    expectOnlyBox(boxFor(Outcome::Unsupported));
}

// ---- a read as the current WaveFile ------------------------------------------------------

TEST_F(WaveFileTest, ReadAsTheCurrentWaveFileMakesItCurrent)
{
    // Starting from an open document makes the checks tell more: stale values would be 4 bytes,
    // mono and 8-bit instead of 40, stereo and 16-bit.
    openSomeWaveFile();
    const std::string path = write(riff({fmtChunk(2, 11025, 16), dataChunk(40)}));
    ASSERT_TRUE(loadDocument(path));
    expectNoBox();
    const CurrentWave& w = waveToSetUp();
    EXPECT_EQ(w.dataBytes, 40u);
    ASSERT_EQ(w.buffer.size(), 40u);
    EXPECT_TRUE(std::equal(w.buffer.data(), w.buffer.data() + 40, samples(40).begin()));
    EXPECT_EQ(w.samplingRate, 11025u);
    EXPECT_EQ(w.channels, 2u);
    EXPECT_EQ(w.bitsPerSample, 16u);
}

// Puts the same three files through both routes. loadDocument() closes the open document for an
// invalid file or a refused format, while ReadWaveFile() shows the same box and leaves the
// document as it was.
TEST_F(WaveFileTest, InvalidFileClosesTheCurrentWaveFileOnlyWhenReadAsIt)
{
    const std::string notWave = write(Bytes(64, 'x'));
    const std::string refused = write(riff({fmtChunk(), dataChunk(10)}), "refused.wav");
    // The output is said to accept everything for this file, so the 24 bits themselves must be
    // refused. Stereo at 24 bits makes blocks of 6 bytes, so the 12 bytes are two whole blocks.
    const std::string deep = write(riff({{"fmt ", fmtBody(1, 2, 22050, 24)}, dataChunk(12)}), "deep.wav");
    struct Row {
        const char* name;
        bool asCurrent;
        // Refers to one of the strings above, which outlive the table.
        const std::string& path;
        bool refuseFormat;
        Outcome outcome;
    };
    const Row rows[] = {
        {"not WAVE as the current WaveFile", true, notWave, false, Outcome::Invalid},
        {"format refused as the current WaveFile", true, refused, true, Outcome::Unsupported},
        {"24-bit as the current WaveFile", true, deep, false, Outcome::Unsupported},
        {"not WAVE to the reader", false, notWave, false, Outcome::Invalid},
        {"format refused to the reader", false, refused, true, Outcome::Unsupported},
        {"24-bit to the reader", false, deep, false, Outcome::Unsupported},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A row that closes the document also clears its marks, so each row builds its starting
        // state anew.
        resetProgramState();
        prompter().clear();
        openSomeWaveFile();
        marksToSetUp().beginMarked = true;
        marksToSetUp().scrollStepCount = 5;
        platform::overrideOutputAvailable(!row.refuseFormat);
        // The cast gives both branches the type bool; WaveRead by itself is tested through its
        // conversion.
        EXPECT_FALSE(row.asCurrent ? loadDocument(row.path) : static_cast<bool>(ReadWaveFile(row.path)));
        expectOnlyBox(boxFor(row.outcome));
        const bool closes = row.asCurrent;
        const CurrentWave& w = waveToSetUp();
        // Document, path, name and marks go together: either all of them are reset or none is.
        // Checking both directions catches a close that is only half done.
        EXPECT_EQ(w.isOpen(), !closes);
        EXPECT_EQ(w.path.empty(), closes);
        EXPECT_EQ(w.displayedName, closes ? kNoFileSelected : "OPEN.WAV");
        EXPECT_EQ(marksToSetUp().beginMarked, !closes);
        EXPECT_EQ(marksToSetUp().scrollStepCount, closes ? 0 : 5);
    }
}

// Loading stores the format when the fmt chunk has been accepted, before the data chunk is judged.
// Here stereo and 16-bit replace the mono and 8-bit of the open file, then the data size of 0
// fails the read, and the old buffer stays open beside the new format.
TEST_F(WaveFileTest, FormatStoredBeforeALaterFailureStays)
{
    openSomeWaveFile();
    const std::string path = write(riff({fmtChunk(2, 22050, 16), dataChunk(0)}));
    EXPECT_FALSE(loadDocument(path));
    expectOnlyBox(boxFor(Outcome::ReadError));
    EXPECT_EQ(waveToSetUp().channels, 2u);
    EXPECT_EQ(waveToSetUp().bitsPerSample, 16u);
    EXPECT_TRUE(waveToSetUp().isOpen());  // a read error closes nothing
}

using test::AddressSpaceLimit;
using test::addressSpaceInUse;
using test::kUnderAddressSanitizer;

// Under an address-space limit, a data chunk larger than the memory we allow, in a file
// that must be read whole (open for writing elsewhere), is the memory box when the file
// really holds it, and the read error when it only claims to: such a claim is refused
// before any memory is asked for.
TEST_F(WaveFileTest, BlockTooLargeForMemoryAgainstAClaimTooLargeForTheFile)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves its shadow memory outside any address-space "
                        "limit and reports a huge allocation as an error instead of throwing "
                        "std::bad_alloc, so the memory box cannot be reached under it";
    // 3 * 2^29 = 1610612736 bytes. It is far above the memory left by the limit below, yet still
    // fits the 32-bit size fields together with the headers.
    constexpr std::uint32_t kHuge = 3u << 29;  // 1.5 GB
    // The RIFF size has to cover the form type (4), the fmt chunk (24), the data header (8) and
    // the claimed data. If it counted only the chunks passed in, the data chunk would lie beyond
    // the end of the RIFF chunk and the read would fail for that reason instead.
    Bytes header = riff({fmtChunk()}, "WAVE", 4 + 24 + 8 + kHuge);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    put32(header, kHuge);
    const std::string claims = write(header, "claims.wav");
    const std::string holds = write(header, "holds.wav");
    // Both files start as the same 44 header bytes. Growing this one leaves a hole that reads as
    // zeros and needs next to no disk space, so its claim becomes true.
    ASSERT_EQ(::truncate(holds.c_str(), static_cast<off_t>(header.size() + kHuge)), 0);  // sparse
    // Must stay open until the loop has ended, because an open writer is what makes the reader
    // take this file into memory whole.
    const int writer = ::open(holds.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    struct Row {
        const std::string& path;
        bool asCurrent;
        Outcome outcome;
        // Running out of memory closes the document when the file was being loaded as the current
        // one. A false claim is a read error, which closes nothing.
        bool closes;
    };
    const Row rows[] = {
        {holds, true, Outcome::NoMemory, true},
        {holds, false, Outcome::NoMemory, false},
        {claims, true, Outcome::ReadError, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        prompter().clear();
        openSomeWaveFile();
        bool ok = true;
        {
            // What the process uses now plus 256 MB: enough for small allocations, too little for
            // 1.5 GB. The scope holds just the read, so that the checks afterwards run without the
            // limit.
            const AddressSpaceLimit limit(addressSpaceInUse() + (256u << 20));
            ok = row.asCurrent ? loadDocument(row.path) : static_cast<bool>(ReadWaveFile(row.path));
        }
        EXPECT_FALSE(ok);
        expectOnlyBox(boxFor(row.outcome));
        EXPECT_EQ(waveToSetUp().isOpen(), !row.closes);
    }
    ::close(writer);
}

// ---- Close Current WaveFile --------------------------------------------------------

TEST_F(WaveFileTest, CloseCurrentWaveFileEmptiesTheDocument)
{
    openSomeWaveFile();
    marksToSetUp().positionIndicated = true;
    marksToSetUp().endMark = 99;
    // Clears the buffer, path, name and marks but keeps the numbers of the last file. Whether a
    // file is open must thus be asked with isOpen(), not read from dataBytes, which is still 4
    // here.
    closeCurrentWaveFile();
    const CurrentWave& w = waveToSetUp();
    EXPECT_FALSE(w.isOpen());
    EXPECT_TRUE(w.path.empty());
    EXPECT_EQ(w.displayedName, kNoFileSelected);
    EXPECT_FALSE(marksToSetUp().positionIndicated);
    EXPECT_EQ(marksToSetUp().endMark, 0u);
    EXPECT_EQ(w.dataBytes, 4u);  // the last file's values stay
}

TEST_F(WaveFileTest, CloseCurrentWaveFileWithNothingOpenDoesNothing)
{
    // With no buffer, the document does not count as open even though it has a path. The path and
    // the mark are planted so that any clearing would be noticed.
    waveToSetUp().path = "kept";
    marksToSetUp().positionIndicated = true;
    closeCurrentWaveFile();
    EXPECT_EQ(waveToSetUp().path, "kept");
    EXPECT_TRUE(marksToSetUp().positionIndicated);
}

// What the views see when the document closes: the repaint, the scroll range 0..0 with a
// scroll to the top, and the Close ClipFile command while the ClipFile list has entries.
struct SeenByWindows {
    std::vector<platform::Message> expanded;
    std::vector<int> mainCommands;
};
// Global because the window procedures below are plain functions with no object of their own to
// write to. It must be emptied before each measurement, since creating windows may add messages.
SeenByWindows seen;

long recordMain(Hwnd, const platform::Message& m)
{
    // Keeps the command's id alone, which is enough to show that a command came.
    if (m.kind == platform::MessageKind::Command) seen.mainCommands.push_back(m.id);
    return 0;
}
long recordExpanded(Hwnd, const platform::Message& m)
{
    if (m.kind == platform::MessageKind::HScroll || m.kind == platform::MessageKind::Paint)
        seen.expanded.push_back(m);
    return 0;
}
long ignore(Hwnd, const platform::Message&) { return 0; }

// Adds a small set of real windows to the fixture, with recording procedures in place of the
// program's own, so that tests can see which messages a change of the document causes.
class WindowsTest : public WaveFileTest {
protected:
    void SetUp() override
    {
        // The base goes first because it resets the program state, which would wipe the window
        // handles stored below.
        WaveFileTest::SetUp();
        seen = {};
        // The classes must exist before the windows, which name them when they are created.
        platform::registerClass({"TestMain", recordMain, platform::kWhite});
        platform::registerClass({"TestExpanded", recordExpanded, platform::kWhite});
        platform::registerClass({"TestPlain", ignore, platform::kWhite});
        WindowHandles& w = state().windows;
        w.main = platform::createWindow({"TestMain", "main", platform::WindowKind::Main, {0, 0, 640, 480}});
        // Reads w.main at each call, so the main window has to be created before the first tool
        // window.
        const auto tool = [&](const char* cls, Rect frame) {
            return platform::createWindow({cls, cls, platform::WindowKind::Tool, frame, w.main, true});
        };
        w.expandedView = tool("TestExpanded", {3, 39, 637, 217});
        w.compressedView = tool("TestPlain", {3, 303, 637, 371});
        w.attributes = tool("TestPlain", {3, 373, 321, 477});
        w.clipFileWindow = tool("TestPlain", {323, 373, 637, 477});
        expandedViewWindows().expandedScrollBar = platform::createControl(
            w.expandedView, {platform::ControlKind::HScrollBar, "", 1, {0, 140, 632, 157}});
        w.clipList = platform::createControl(w.clipFileWindow,
                                             {platform::ControlKind::ListBox, "", 2, {0, 0, 200, 60}});
        // A range other than 0..0, so that a reset of the scroll bar can be seen.
        platform::setScrollRange(expandedViewWindows().expandedScrollBar, 0, 500);
        // Start-up is not run here, so the views' responses are registered as it would.
        registerViewResponses();
    }
    void TearDown() override
    {
        // The order matters: the handle is read from the program state before the base resets it,
        // and pending messages are processed while the classes are still registered.
        platform::destroyWindow(state().windows.main);
        platform::processPendingMessages();
        platform::unregisterAllClasses();
        WaveFileTest::TearDown();
    }
};

TEST_F(WindowsTest, ClosingTheDocumentResetsTheViewsAndClosesTheClipFileList)
{
    const WindowHandles& w = state().windows;
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "ClipFile list with entries" : "empty ClipFile list");
        // The second pass must not find messages from the first, so the record is cleared, and the
        // scroll range, which the first pass left at 0..0, is set again below.
        seen = {};
        platform::listReset(w.clipList);
        if (listed) platform::listAddString(w.clipList, "CLIP1");
        openSomeWaveFile();
        platform::setScrollRange(expandedViewWindows().expandedScrollBar, 0, 500);
        prompter().clear();

        // Twenty zero bytes are no RIFF header, so loading them fails as Invalid and closes the
        // document, which is the event under test.
        EXPECT_FALSE(loadDocument(write(Bytes(20, 0))));
        expectOnlyBox(boxFor(Outcome::Invalid));

        EXPECT_EQ(platform::scrollRangeMin(expandedViewWindows().expandedScrollBar), 0);
        EXPECT_EQ(platform::scrollRangeMax(expandedViewWindows().expandedScrollBar), 0);
        // No pending messages are processed between the load and this search, so the scroll and
        // the repaint must have reached the window by the time loadDocument() returned.
        const auto top = std::find_if(seen.expanded.begin(), seen.expanded.end(), [&](const auto& m) {
            return m.kind == platform::MessageKind::HScroll &&
                   m.id == static_cast<int>(platform::ScrollCode::Top) && m.source == expandedViewWindows().expandedScrollBar;
        });
        EXPECT_NE(top, seen.expanded.end());
        EXPECT_TRUE(std::any_of(seen.expanded.begin(), seen.expanded.end(),
                                [](const auto& m) { return m.kind == platform::MessageKind::Paint; }));
        // The ClipFile Window closes its list on the notice; no command reaches the main window.
        EXPECT_EQ(platform::listCount(w.clipList), 0);
        EXPECT_TRUE(seen.mainCommands.empty());
    }
}

// ---- the writer ---------------------------------------------------------------------

TEST_F(WaveFileTest, WriterProducesTheExactLayout)
{
    // The input of one write and the two fields the writer must derive from it: align is channels
    // times bytes per sample, and avg is rate times align, as in 44100 * 4 = 176400.
    struct Row {
        std::uint32_t bytes, rate, channels, bits;
        std::uint16_t align;
        std::uint32_t avg;
    };
    const Row rows[] = {
        {100, 11025, 1, 8, 1, 11025},
        {101, 22050, 1, 8, 1, 22050},   // odd: a pad byte follows
        {200, 44100, 2, 16, 4, 176400},
        {64, 22050, 2, 8, 2, 44100},
        {1, 8000, 1, 16, 2, 16000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        // Every row writes to the same path, so all but the first also replace a file of another
        // length.
        const std::string path = dir_.file("out.wav");
        const Bytes data = samples(r.bytes);
        ASSERT_TRUE(WriteWaveFile(path, data.data(), r.bytes, r.rate, r.channels, r.bits));
        expectNoBox();
        const Bytes file = test::readFile(path);
        const std::uint32_t pad = r.bytes & 1u;
        // The fixed part is 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header. With
        // 101 bytes of data and one pad byte the file has 146.
        ASSERT_EQ(file.size(), 44u + r.bytes + pad);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
        // The file size less the first eight bytes: 36 + 101 + 1 = 138 for the odd row, so the pad
        // byte is counted here.
        EXPECT_EQ(get32(file, 4), 36u + r.bytes + pad);
        EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(get32(file, 16), 16u);
        EXPECT_EQ(get16(file, 20), 1u);
        EXPECT_EQ(get16(file, 22), r.channels);
        EXPECT_EQ(get32(file, 24), r.rate);
        EXPECT_EQ(get32(file, 28), r.avg);
        EXPECT_EQ(get16(file, 32), r.align);
        EXPECT_EQ(get16(file, 34), r.bits);
        EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
        // Here the pad byte is left out, and the odd row says 101. The last row stores a single
        // byte of 16-bit sound, so the size is written as given and not rounded to whole samples.
        EXPECT_EQ(get32(file, 40), r.bytes);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + 44));
        if (pad) {
            EXPECT_EQ(file.back(), 0);
        }
        // Checks the shared helper against the writer as well; later tests rely on it for their
        // expected bytes.
        EXPECT_EQ(file, test::waveFileBytes(data, r.rate, static_cast<std::uint16_t>(r.channels),
                                            static_cast<std::uint16_t>(r.bits)));
    }
}

TEST_F(WaveFileTest, WrittenFileReadsBack)
{
    platform::overrideOutputAvailable(std::nullopt);  // the sound output is asked for real
    // 12345 is odd and no multiple of the 4-byte block (3086 * 4 + 1), so the count has to survive
    // both the pad byte and the incomplete last block.
    const Bytes data = samples(12345);
    const std::string path = dir_.file("round.wav");
    ASSERT_TRUE(WriteWaveFile(path, data.data(), 12345, 44100, 2, 16));
    const WaveRead read = ReadWaveFile(path);
    // Stops the test on a failed read, as the format is dereferenced below.
    ASSERT_TRUE(read);
    EXPECT_EQ(read.dataBytes(), 12345u);
    EXPECT_EQ(read.format->samplesPerSecond, 44100u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), read.buffer.data()));
    EXPECT_EQ(read.format->channels, 2u);
    EXPECT_EQ(read.format->bitsPerSample, 16u);
}

std::vector<std::string> namesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to make lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WaveFileTest, WritingOverAFileReplacesItWholeAndKeepsItsPermissions)
{
    // The old file is much longer than the 54 bytes that replace it, so any tail left over from it
    // would show in the comparison.
    const std::string path = write(Bytes(5000, 0xAB));
    ::chmod(path.c_str(), 0640);
    const Bytes data = samples(10);
    ASSERT_TRUE(WriteWaveFile(path, data.data(), 10, 22050, 1, 8));
    EXPECT_EQ(test::readFile(path), test::waveFileBytes(data));
    // Mode 0640 again. A replacement made as a new file would have its own default mode unless the
    // old one were carried over.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"case.wav"});  // no file left over
}

TEST_F(WaveFileTest, WritingThroughALinkReplacesTheLinkedFile)
{
    const std::string real = write(Bytes(100, 1), "real.wav");
    const std::string link = dir_.file("link.wav");
    fs::create_symlink(real, link);
    const Bytes data = samples(6);
    ASSERT_TRUE(WriteWaveFile(link, data.data(), 6, 22050, 1, 8));
    // Looks at the link itself without following it. A writer that put its new file in the place
    // of the link would fail here and leave real.wav with its old content.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::readFile(real), test::waveFileBytes(data));
}

TEST_F(WaveFileTest, TargetThatCannotBeCreatedIsReportedAndNothingChanges)
{
    fs::create_directory(dir_.file("folder.wav"));
    const Bytes data = samples(10);
    // A directory that does not exist, a target that is itself a directory, and no name at all.
    for (const std::string& path : {dir_.file("no-such-dir/new.wav"), dir_.file("folder.wav"), std::string()}) {
        SCOPED_TRACE(path);
        prompter().clear();
        EXPECT_FALSE(WriteWaveFile(path, data.data(), 10, 22050, 1, 8));
        expectOnlyBox(kCannotCreate);
        // Neither the missing directory nor a temporary file may appear, so the listing is checked
        // after each attempt.
        EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"folder.wav"});
        EXPECT_TRUE(fs::is_empty(dir_.file("folder.wav")));
    }
}

// Lowers the file size limit (and ignores the signal it raises) until the end of scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. Ignored, it lets the write that passes the limit
        // fail with an error, which the writer can then report.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Restored after the limit, in the reverse order of the constructor, so the old signal
        // handling is not back in force while the low limit still holds.
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(WaveFileTest, FailedWriteLeavesTheOldFileUntouched)
{
    // 344 bytes in all, below the limit set later, while the new file would need 5044.
    const Bytes original = test::waveFileBytes(samples(300));
    const std::string path = write(original);
    const Bytes data = samples(5000);
    bool ok = true;
    {
        // The scope ends before the checks, so that nothing the test does afterwards is bound by
        // the limit.
        const FileSizeLimit limit(1000);  // the disk "fills up" part-way through the data
        ok = WriteWaveFile(path, data.data(), 5000, 22050, 1, 8);
    }
    EXPECT_FALSE(ok);
    expectOnlyBox(kWriteFailed);
    // The old bytes survive only if the new content is completed elsewhere before it takes the
    // place of the file. The listing below shows that the unfinished copy is gone too.
    EXPECT_EQ(test::readFile(path), original);
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"case.wav"});
}

// ---- any bytes at all ------------------------------------------------------------------

TEST_F(WaveFileTest, RandomAndMutatedFilesAlwaysGiveAnOutcome)
{
    // A fixed seed makes each run produce the same files, so a failing round can be reproduced by
    // its number.
    std::mt19937 random(20240611u);
    // 138 bytes: 12 of header, then chunks that take 18 (with a pad byte), 24, 12 and 72.
    const Bytes valid = riff({{"LIST", samples(9)}, fmtChunk(2, 22050, 16), {"fact", samples(4)}, dataChunk(64)});
    const std::string path = dir_.file("fuzz.wav");
    // The memory box is not in the list, as none of these small files may lead to it. "Unknown
    // Error" stands for both the open and the read error.
    const std::vector<std::string> captions = {"Unknown Error", "WaveFile Invalid",
                                               "WaveFile Format Not Supported"};
    int reads = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes file = valid;
        switch (round % 4) {
        case 0:  // a few bytes changed anywhere
            // Counts down to 0 inclusive, so between one and six bytes are written, perhaps the
            // same one twice.
            for (int i = random() % 6; i >= 0; --i) file[random() % file.size()] = static_cast<std::uint8_t>(random());
            break;
        case 1:  // cut short
            // The remainder is below the full size, so at least one byte is lost and the file may
            // become empty.
            file.resize(random() % file.size());
            break;
        case 2:  // chunk size fields made up
            // The last write ends at offset 68, well inside the 138 bytes. Each place is changed
            // with even odds, so most rounds mix new and old values.
            for (std::size_t at : {4u, 16u, 40u, 56u, 64u}) {
                if (random() % 2) {
                    const std::uint32_t v = random();
                    std::memcpy(&file[at], &v, 4);
                }
            }
            break;
        default:  // noise after a RIFF WAVE header
            // 12 to 211 bytes, which may be shorter or longer than the valid file. All bytes after
            // the header are overwritten, so none of its chunks remain.
            file.resize(12 + random() % 200);
            for (std::size_t i = 12; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(random());
            break;
        }
        test::writeFile(path, file);
        prompter().clear();
        if (const WaveRead read = ReadWaveFile(path)) {
            ++reads;
            EXPECT_TRUE(prompter().boxes().empty());
            EXPECT_GT(read.dataBytes(), 0u);
            // However large a size the header claims, a read may not report more data than the
            // file could hold.
            EXPECT_LE(read.dataBytes(), file.size());
        } else {
            ASSERT_EQ(prompter().boxes().size(), 1u) << "round " << round;
            EXPECT_NE(std::find(captions.begin(), captions.end(), prompter().boxes()[0].caption), captions.end());
        }
    }
    // Without this the loop would also pass with a reader that refused every file.
    EXPECT_GT(reads, 0);  // the mutations leave some files readable
}

}  // namespace
}  // namespace ardeko
