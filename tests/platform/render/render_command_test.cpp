/*
 * Runs the render command as a child process and judges it from outside: by its exit code, by the
 * text in its log file and by the PNG it leaves. A parameterised suite packs a small sprite into a
 * bundle, draws a scene that refers to a bundle by name and compares single pixels. Two further
 * tests give the command awkward paths for its output, input and font, or no display. Each test
 * works in its own temporary directory, where scenes, bundles and FIFOs must be in place before
 * the child starts.
 */
#include "platform/engine/assets/asset_bundle.h"
#include "platform/render/png_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Engine::Render::Pixels;

// BUNDLE is a placeholder that the test replaces with the bundle name of its case; the lower-case
// "bundle" key does not match the search for it.
constexpr char const* kScene = R"({"objects": [
  {"id": 1, "name": "Canvas", "transform": {"kind": "rect"}, "components": [{"id": 2, "type": "Engine.UI.Canvas"}]},
  {"id": 3, "name": "Icon", "parent": 1, "transform": {"kind": "rect", "sizeDelta": [40, 40]},
   "components": [{"id": 4, "type": "Engine.UI.Image", "fields": {"sprite": {"bundle": "BUNDLE", "asset": "Assets/UI/Icon.png"}}}]}
]})";

// A 4x4 sprite: red on the left half, blue on the right.
std::vector<uint8_t> IconBundle(TestSupport::TempDir const& dir)
{
    Pixels icon { 4, 4, {} };
    // Pixels are appended row by row as RGBA, so x must be the inner loop. At x = 1 the bytes are
    // 255, 0, 0, 255 and at x = 2 they are 0, 0, 255, 255; y changes nothing.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            icon.rgba.insert(icon.rgba.end(), { uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), 255 });
    // The payload takes encoded PNG bytes, not raw pixels, so the image goes through a file and is
    // read back.
    auto png = (dir / "icon.png").string();
    EXPECT_TRUE(Engine::Render::WritePng(png, icon));
    auto bytes = TestSupport::ReadFile(png);
    Engine::AssetBundleWriter writer;
    writer.Add("Assets/UI/Icon.png", Engine::AssetType::Sprite,
        Engine::AssetBundleWriter::SpritePayload(0, 0, 4, 4, 0.5f, 0.5f, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return writer.Build();
}

// One way for the scene to name its bundle, with the result expected in the picture and in the
// log.
struct CommandCase {
    char const* name;
    char const* bundle; // named by the scene
    bool spriteDrawn;
    char const* output; // part of what the command prints
};

class RenderCommand : public testing::TestWithParam<CommandCase> { };

// The bundle on disk is the same in every case; what varies is the name the scene uses for it. A
// sprite that cannot be found still gives exit code 0 and a picture, with the sprite's area left
// black.
TEST_P(RenderCommand, DrawsTheSceneWithItsPackageSprites)
{
    TestSupport::TempDir dir;
    auto bundle = IconBundle(dir);
    dir.Write("package/ui.ab", std::string(bundle.begin(), bundle.end()));
    std::string scene = kScene;
    // The 6 is the length of the placeholder BUNDLE.
    scene.replace(scene.find("BUNDLE"), 6, GetParam().bundle);
    auto scenePath = dir.Write("icon.scene", scene).string();
    auto out = (dir / "shot.png").string();
    // The package argument is the directory that holds ui.ab, not the bundle itself. The 80 pixel
    // width is repeated in the offsets computed by at below, so the two must change together.
    TestSupport::ChildProcess velmor({ "render", scenePath, "--out", out, "--size", "80x80", "--package", (dir / "package").string() }, (dir / "log.txt").string());
    EXPECT_EQ(velmor.ExitCode(), 0);
    auto log = TestSupport::ReadFile(dir / "log.txt");
    EXPECT_NE(log.find(GetParam().output), std::string::npos) << log;
    auto shot = Engine::Render::ReadPng(out);
    ASSERT_TRUE(shot) << shot.GetError().message;
    // Four bytes per pixel, of which the first three are compared, leaving alpha out. For (30, 40)
    // the offset is (40 * 80 + 30) * 4 = 12920.
    auto at = [&](int x, int y) { return std::vector<uint8_t>(shot.Value().rgba.begin() + (y * 80 + x) * 4, shot.Value().rgba.begin() + (y * 80 + x) * 4 + 3); };
    std::vector<uint8_t> red { 255, 0, 0 }, blue { 0, 0, 255 }, black { 0, 0, 0 };
    // The 40 pixel icon sits in the middle of the 80 pixel frame and spans 20 to 59 on both axes.
    // So x = 30 falls in its red half, x = 50 in its blue half, and (5, 5) lies outside it.
    EXPECT_EQ(at(30, 40), GetParam().spriteDrawn ? red : black);
    EXPECT_EQ(at(50, 40), GetParam().spriteDrawn ? blue : black);
    EXPECT_EQ(at(5, 5), black);
}

INSTANTIATE_TEST_SUITE_P(Render, RenderCommand,
    testing::Values(
        CommandCase { "sprite", "ui.ab", true, "" },
        CommandCase { "missingBundle", "none.ab", false,
            "UI: Canvas/Icon: Engine.UI.Image: sprite \"Assets/UI/Icon.png\" of bundle \"none.ab\" not found: cannot read" },
        CommandCase { "notAFileName", "../ui.ab", false, "\"../ui.ab\" is not a bundle file name" }),
    [](testing::TestParamInfo<CommandCase> const& param) { return std::string(param.param.name); });

}

namespace {

TEST(RenderCommandOutput, NeitherFollowsAPlantedLinkNorReplacesADevice)
{
    TestSupport::TempDir dir;
    auto scenePath = dir.Write("empty.scene", R"({"objects": []})").string();
    auto victim = dir.Write("victim.txt", "victim");
    // Renders the empty scene to the given path and returns the exit code; the log stays in
    // log.txt for the checks that follow.
    auto render = [&](std::string const& out) {
        TestSupport::ChildProcess velmor({ "render", scenePath, "--out", out, "--size", "8x8" }, (dir / "log.txt").string());
        return velmor.ExitCode();
    };
    // The name the temporary file once had, planted as a link to someone's file.
    auto shot = (dir / "shot.png").string();
    // If the command wrote through this link, the text of victim.txt would change, which the check
    // after the render would show.
    std::filesystem::create_symlink(victim, shot + ".part");
    EXPECT_EQ(render(shot), 0) << TestSupport::ReadFile(dir / "log.txt");
    EXPECT_EQ(TestSupport::ReadFile(victim), "victim");
    EXPECT_TRUE(Engine::Render::ReadPng(shot));

    // Nobody opens the other end of this FIFO. The command must refuse it with exit code 1, and
    // the last check shows that it was not swapped for a regular file either.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0644), 0);
    EXPECT_EQ(render((dir / "fifo.png").string()), 1);
    EXPECT_NE(TestSupport::ReadFile(dir / "log.txt").find("not a regular file"), std::string::npos) << TestSupport::ReadFile(dir / "log.txt");
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.png"));
}


// Inputs that would leave the command waiting for good end it with an error instead: a FIFO as the
// scripted input or as a text's font, and a window with no display to show it on.
TEST(RenderCommandInput, NothingThatCanBlockIsWaitedFor)
{
    TestSupport::TempDir dir;
    auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    auto plain = dir.Write("empty.scene", R"({"objects": []})").string();
    // The FIFO's path is spliced between two raw strings that carry the surrounding quotes. It is
    // not escaped, so it must hold no character that JSON would need escaped.
    auto text = dir.Write("text.scene", R"({"objects": [
      {"id": 1, "name": "Canvas", "transform": {"kind": "rect"}, "components": [{"id": 2, "type": "Engine.UI.Canvas"}]},
      {"id": 3, "name": "Label", "parent": 1, "transform": {"kind": "rect", "sizeDelta": [60, 20]},
       "components": [{"id": 4, "type": "Engine.UI.Text", "fields": {"text": "x", "font": ")" + fifo.string() + R"("}}]}]})").string();
    auto out = (dir / "shot.png").string();
    struct Row {
        char const* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string printed;
    };
    // A FIFO given as the input ends the command with 1, while one given as a font is reported and
    // the frame is still rendered, hence the 0.
    Row const rows[] = {
        { "a FIFO as the input", { "render", plain, "--out", out, "--size", "8x8", "--input", fifo.string() }, 1, "not a regular file" },
        { "a FIFO as a font", { "render", text, "--out", out, "--size", "80x40" }, 0, "not a regular file" },
        { "a window without a display", { "render", plain, "--window" }, 1, "--window needs a display" },
    };
    // The display variables must be gone before the children start, or the window case could find
    // a display. They are not restored afterwards.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::ChildProcess velmor(row.arguments, (dir / "log.txt").string());
        // The wait is bounded at 60 seconds, so a child that hangs fails the test here. The exit
        // code is asked for after the child is known to have ended.
        ASSERT_TRUE(TestSupport::WaitFor([&] { return !velmor.IsRunning(); }, std::chrono::seconds(60)));
        auto log = TestSupport::ReadFile(dir / "log.txt");
        EXPECT_EQ(velmor.ExitCode(), row.exitCode) << log;
        EXPECT_NE(log.find(row.printed), std::string::npos) << log;
    }
}

}
