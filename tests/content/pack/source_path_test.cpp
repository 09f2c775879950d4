/*
 * Pins down which relative paths the source resolver accepts, which existing files the reader
 * hands out, and which names may serve as package file names. The path and name rules are checked
 * with tables of strings. The reading rules need a real directory tree, because a symbolic link
 * can leave the folder without a suspicious segment in its path.
 */
#include "content/pack/source_path.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace Tolva::Pack {
namespace {

TEST(SourcePath, RefusesPathsThatLeaveTheFolder)
{
    struct Case {
        std::string path;
        char const* why; // empty: accepted
    };
    // Dots are refused only as a whole segment, so "..a/b.." passes. The NUL case gives its length
    // of 3 because a plain literal would end at the zero byte and become the acceptable path "a".
    Case const cases[] = {
        { "a.txt", "" },
        { "dir/sub/a.txt", "" },
        { "..a/b..", "" },
        { "", "empty path" },
        { "/etc/passwd", "absolute" },
        { "../outside.txt", "\"..\"" },
        { "dir/../../outside.txt", "\"..\"" },
        { "dir/..", "\"..\"" },
        { "./a.txt", "\".\"" },
        { "dir//a.txt", "empty" },
        { "dir/", "empty" },
        { "C:/x.txt", "drive" },
        { "c:x.txt", "drive" },
        { "dir\\a.txt", "\\" },
        { std::string("a\0b", 3), "NUL" },
    };
    for (auto const& c : cases) {
        auto result = ResolveSourcePath("/src", c.path, "asset source");
        if (!*c.why) {
            ASSERT_TRUE(result) << c.path << ": " << result.GetError().message;
            EXPECT_EQ(result.Value(), std::filesystem::path("/src") / c.path);
        } else {
            ASSERT_FALSE(result) << c.path;
            EXPECT_NE(result.GetError().message.find(c.why), std::string::npos) << result.GetError().message;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // check: the message opens with the description passed in, then the quoted path.
            EXPECT_EQ(result.GetError().message.rfind("asset source \"", 0), 0u) << result.GetError().message;
        }
    }
}

TEST(SourcePath, ReadsOnlyExistingFilesInsideTheFolder)
{
    TestSupport::TempDir dir;
    dir.Write("src/in.txt", "inside");
    dir.Write("secret.txt", "outside");
    // The link points at the parent of src, so "up/secret.txt" reaches the outer file without a
    // ".." segment.
    std::filesystem::create_directory_symlink(dir.Path(), dir / "src/up");
    std::filesystem::create_symlink(dir / "src/in.txt", dir / "src/alias.txt");
    auto source = dir / "src";

    auto inside = ReadSourceFile(source, "in.txt", "source");
    ASSERT_TRUE(inside);
    EXPECT_EQ(std::string(inside->begin(), inside->end()), "inside");
    EXPECT_TRUE(ReadSourceFile(source, "alias.txt", "source")) << "a link that stays inside is fine";

    auto escaped = ReadSourceFile(source, "up/secret.txt", "source");
    ASSERT_FALSE(escaped);
    EXPECT_NE(escaped.GetError().message.find("outside the source folder"), std::string::npos) << escaped.GetError().message;

    auto missing = ReadSourceFile(source, "missing.txt", "source");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.GetError().message.find("\"missing.txt\": no such file"), std::string::npos) << missing.GetError().message;
    EXPECT_FALSE(ReadSourceFile(source, "up", "source")) << "a directory is no source file";
}

TEST(SourcePath, PackageFileNames)
{
    for (std::string_view good : { "ui.bundle", "Main_01", "a b.ab", "界面.ab" })
        EXPECT_TRUE(IsPackageFileName(good)) << good;
    for (std::string_view bad : { "", ".", "..", "ui/main.ab", "ui\\main.ab", "c:x", "a|b", "a>b", "a<b", "a\nb" })
        EXPECT_FALSE(IsPackageFileName(bad)) << bad;
}

}
}
