/*
 * Checks which paths count as inside a folder, first by comparing components and then by opening
 * files below a real root that holds links and a fifo. An open is refused for the form of the
 * path, for a link that leads out of the root, or for a target that is not a regular file, and the
 * message must tell which. The last test covers reading a whole file under a size cap.
 */
#include "platform/core/path_inside_folder.h"
#include "platform/core/regular_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(PathInsideFolder, ComparesWholeComponents)
{
    struct Case {
        char const* folder;
        char const* path;
        // The folder itself counts as inside and a trailing slash makes no difference. "/a/bc"
        // begins with the same characters as "/a/b" but is another component; an empty folder or
        // path gives false.
        bool inside;
    };
    Case const cases[] = {
        { "/a/b", "/a/b/c", true },
        { "/a/b", "/a/b", true },
        { "/a/b/", "/a/b/c", true },
        { "/a/b", "/a/bc", false },
        { "/a/b", "/a", false },
        { "/a/b", "/x/a/b/c", false },
        { "/a/b", "", false },
        { "", "/a", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Velmor::IsPathInside(c.folder, c.path), c.inside) << c.folder << " ~ " << c.path;
}

TEST(PathInsideFolder, OpensOnlyPlainPathsThatStayInside)
{
    TestSupport::TempDir dir;
    dir.Write("root/a/file.txt", "inside");
    dir.Write("root/bc/sibling.txt", "sibling");
    dir.Write("outside.txt", "outside");
    auto root = dir / "root";
    // Three kinds of link: straight to a file outside, to a directory elsewhere under the root,
    // which is allowed, and to the root's parent, so that a path can escape through a component in
    // its middle.
    fs::create_symlink(dir / "outside.txt", root / "out-link");
    fs::create_symlink(dir / "root/bc", root / "a/dir-link-inside");
    fs::create_symlink(dir.Path(), root / "up-link");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0644), 0);

    struct Case {
        char const* relative;
        char const* content; // null: refused
        // A part of the expected message; accepted rows leave it empty and do not read it.
        char const* why;
    };
    // The form is judged before the target: "a/../a/file.txt" would end at a file inside and is
    // refused all the same.
    Case const cases[] = {
        { "a/file.txt", "inside", "" },
        { "a/dir-link-inside/sibling.txt", "sibling", "" },
        { "../outside.txt", nullptr, "not a plain path" },
        { "a/../a/file.txt", nullptr, "not a plain path" },
        { "./a/file.txt", nullptr, "not a plain path" },
        { "a//file.txt", nullptr, "not a plain path" },
        { "/etc/passwd", nullptr, "not a plain path" },
        { "a\\file.txt", nullptr, "not a plain path" },
        { "", nullptr, "not a plain path" },
        { "out-link", nullptr, "a symbolic link leads outside" },
        { "up-link/outside.txt", nullptr, "a symbolic link leads outside" },
        { "fifo", nullptr, "not a regular file" },
        { "a", nullptr, "a directory" },
        { "missing.txt", nullptr, "No such file" },
    };
    for (auto const& c : cases) {
        auto file = Velmor::OpenInsideFolder(root, c.relative, 1024);
        if (c.content) {
            // An assertion, not an expectation, because the lines below use the opened file.
            ASSERT_TRUE(file) << c.relative << ": " << file.GetError().message;
            auto bytes = file->ReadAll();
            ASSERT_TRUE(bytes);
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.content) << c.relative;
        } else {
            ASSERT_FALSE(file) << c.relative;
            EXPECT_NE(file.GetError().message.find(c.why), std::string::npos) << c.relative << ": " << file.GetError().message;
        }
    }
    // The fourth argument names the folder in the message.
    auto named = Velmor::OpenInsideFolder(root, "out-link", 1024, "the source folder");
    ASSERT_FALSE(named);
    EXPECT_NE(named.GetError().message.find("leads outside the source folder"), std::string::npos) << named.GetError().message;
}

TEST(RegularFileText, ReadsUpToTheCapAndRefusesWhatIsNotAFile)
{
    TestSupport::TempDir dir;
    // The length is given because the literal holds a NUL, at which a plain conversion would stop
    // after 13 bytes. The 16 bytes are those 13, the NUL and "ta".
    auto file = dir.Write("text.json", std::string("{\"a\": \"\xE4\xB8\xAD\"}\n\0tail", 16));
    auto text = Velmor::ReadRegularFileText(file.string(), 16);
    ASSERT_TRUE(text) << text.GetError().message;
    EXPECT_EQ(text->size(), 16u); // an embedded NUL is kept
    // The cap is inclusive: 16 bytes pass with a cap of 16 and fail with 15.
    auto over = Velmor::ReadRegularFileText(file.string(), 15);
    ASSERT_FALSE(over);
    EXPECT_NE(over.GetError().message.find("exceed the size cap of 15 bytes"), std::string::npos) << over.GetError().message;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    EXPECT_FALSE(Velmor::ReadRegularFileText((dir / "fifo").string(), 1024)); // no writer: must not wait
    EXPECT_FALSE(Velmor::ReadRegularFileText(dir.Path().string(), 1024));
    // An empty file fits even a cap of zero, and is a success rather than an error.
    auto empty = Velmor::ReadRegularFileText(dir.Write("empty", "").string(), 0);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

}
