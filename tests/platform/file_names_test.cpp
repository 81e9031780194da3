#include "platform/files/file_names.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;

// The program refuses to reopen the file it holds and to open a ClipFile over itself: a
// link or a second spelling must count as the same file, a case twin must not.
TEST(SameFile, PathsAreComparedByTheFileTheyName)
{
    test::TempDir dir;
    test::writeFile(dir.file("song.wav"), {1, 2, 3});
    test::writeFile(dir.file("SONG.wav"), {1, 2, 3});
    fs::create_symlink(dir.file("song.wav"), dir.file("link.wav"));
    fs::create_hard_link(dir.file("song.wav"), dir.file("hard.wav"));
    fs::create_directory(dir.file("sub"));
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {dir.file("song.wav"), dir.file("song.wav"), true},
        {dir.file("song.wav"), dir.file("sub/../song.wav"), true},
        {dir.file("song.wav"), dir.file("link.wav"), true},
        {dir.file("song.wav"), dir.file("hard.wav"), true},
        {dir.file("song.wav"), dir.file("SONG.wav"), false},
        // Neither can be looked up: only the spelling can tell.
        {dir.file("gone.wav"), dir.file("gone.wav"), true},
        {dir.file("gone.wav"), dir.file("GONE.wav"), false},
        {dir.file("song.wav"), dir.file("gone.wav"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(platform::sameFile(c.a, c.b), c.same);
        EXPECT_EQ(platform::sameFile(c.b, c.a), c.same);
    }
}

}  // namespace
}  // namespace ardeko
