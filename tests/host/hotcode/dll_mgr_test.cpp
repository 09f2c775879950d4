/*
 * Checks where DllMgr looks for hot assemblies and their symbol files, how it reads them, and how
 * it encrypts an image in memory; whole-file reads, writes and deletes of FileMgr follow. The
 * paths are relative, so the file tests share a fixture that makes a temporary directory the
 * working directory and puts the old one back. Failures are compared as the full error text, and
 * the encrypted image is read back through VStream with the same key.
 */
#include "host/hotcode/dll_mgr.h"
#include "host/hotcode/file_mgr.h"
#include "host/host_error.h"
#include "host/hotcode/v_stream.h"

#include "tests/host/error_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Velmor::Core;
using HostTest::ErrorText;
namespace fs = std::filesystem;

namespace {

// Runs the test body with the working directory inside a fresh temporary project.
class ProjectDir : public testing::Test {
protected:
    void SetUp() override
    {
        // The old directory has to be saved before the change, or TearDown would have nothing to
        // return to.
        _previous = fs::current_path();
        fs::current_path(_dir.Path());
    }
    // Runs before the members are destroyed, so the process has left the directory by the time
    // _dir goes away.
    void TearDown() override { fs::current_path(_previous); }

    TestSupport::TempDir _dir;
    fs::path _previous;
};

using DllFiles = ProjectDir;

}

TEST(DllMgr, Paths)
{
    struct Case {
        // All four path functions share this signature, which lets one table drive them.
        std::string (*function)(std::string_view);
        std::string_view name;
        std::string_view expected;
    };
    Case const cases[] = {
        { DllMgr::GetDllInEditorPath, "HotUpdateScripts", "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll" },
        { DllMgr::GetDllInEditorPath, "A.dll", "Assets/HotUpdateResources/Dll/Hidden~/A.dll" },
        { DllMgr::GetDllInRuntimePath, "HotUpdateScripts", "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes" },
        { DllMgr::GetDllInRuntimePath, "A.bytes", "Assets/HotUpdateResources/Dll/A.bytes" },
        { DllMgr::GetPdbInEditorPath, "HotUpdateScripts", "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.pdb" },
        { DllMgr::GetPdbInRuntimePath, "HotUpdateScripts", "Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes" },
        { DllMgr::GetPdbInRuntimePath, "A.pdb", "Assets/HotUpdateResources/Dll/A.pdb.bytes" },
        { DllMgr::GetPdbInRuntimePath, "A.pdb.bytes", "Assets/HotUpdateResources/Dll/A.pdb.bytes.pdb.bytes" }, // each suffix checked alone
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.function(c.name), c.expected);
}

TEST_F(DllFiles, EditorAssemblyIsReadFromTheProject)
{
    EXPECT_EQ(ErrorText([] { (void)DllMgr::GetDllBytes("HotUpdateScripts", true); }),
        "System.IO.FileNotFoundException: DLL not found in: Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll");
    // _dir.Write places the file under the temporary directory, which is also the working
    // directory, so the relative path in DllMgr reaches it.
    _dir.Write("Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll", "MZ plain");
    auto bytes = DllMgr::GetDllBytes("HotUpdateScripts", true);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "MZ plain");
}

// The age is the DLL's write time minus the symbol file's, and the seconds component of it
// decides: below 30 is accepted, 30 to 59 is refused. A symbol file 130 s older has component 10
// and passes, one 90 s older has component 30 and does not.
TEST_F(DllFiles, SymbolFileMustNotBeStale)
{
    auto dll = _dir.Write("Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll", "dll");
    auto pdb = _dir.Write("Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.pdb", "pdb");
    EXPECT_EQ(ErrorText([] { (void)DllMgr::GetPdbBytes("HotUpdateScripts", true); }), "no error");

    using namespace std::chrono_literals;
    auto base = fs::last_write_time(dll);
    struct Case {
        std::chrono::seconds pdbAfterDll;
        bool valid;
    };
    Case const cases[] = {
        { 45s, true }, // seconds component -45
        { -45s, false }, // 45
        { -130s, true }, // 2 min 10 s before: component 10
        { -29s, true },
        { -30s, false },
        { -90s, false }, // component 30
    };
    for (auto const& c : cases) {
        // Each case is set from the DLL's fixed time, so the cases don't depend on one another.
        fs::last_write_time(pdb, base + c.pdbAfterDll);
        auto text = ErrorText([] { (void)DllMgr::GetPdbBytes("HotUpdateScripts", true); });
        EXPECT_EQ(text, c.valid ? "no error" : "System.InvalidOperationException: Pdb is invalid") << c.pdbAfterDll.count();
    }

    // A missing symbol file raises the same error as a refused one.
    fs::remove(pdb);
    EXPECT_EQ(ErrorText([] { (void)DllMgr::GetPdbBytes("HotUpdateScripts", true); }), "System.InvalidOperationException: Pdb is invalid");
}

TEST(DllMgr, PdbAgeSecondsIsTheSignedSecondsComponent)
{
    using namespace std::chrono_literals;
    EXPECT_EQ(DllMgr::PdbAgeSeconds(-45s), -45);
    EXPECT_EQ(DllMgr::PdbAgeSeconds(130s), 10);
    EXPECT_EQ(DllMgr::PdbAgeSeconds(-130s), -10);
    // Fractions are cut off, not rounded: 59.999 s gives 59.
    EXPECT_EQ(DllMgr::PdbAgeSeconds(59999ms), 59);
    EXPECT_EQ(DllMgr::PdbAgeSeconds(3600s), 0);
}

TEST(DllMgr, SimulatedEncryptionDecryptsThroughVStream)
{
    std::vector<uint8_t> plain(100);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i);
    auto bytes = plain;
    // The lengths are 0, 15 and 17, so both neighbours of 16 are refused.
    for (std::string_view key : { "", "0123456789abcde", "0123456789abcdefg" })
        EXPECT_EQ(ErrorText([&] { DllMgr::SimulateEncryption(bytes, key); }),
            "System.InvalidOperationException: key to encrypt has to be length of 16");
    // A refused key must leave the caller's bytes as they were.
    EXPECT_EQ(bytes, plain);

    DllMgr::SimulateEncryption(bytes, "0123456789abcdef");
    // The vector is replaced in place by the padded cipher: 100 bytes grow to (100 / 16 + 1) * 16
    // = 112.
    EXPECT_EQ(bytes.size(), 112u);
    VStream stream(bytes, "0123456789abcdef");
    std::vector<uint8_t> back(112);
    ASSERT_EQ(stream.Read(back, 0, 112), 112);
    // VStream hands out the padding too, so its 12 bytes are dropped before comparing.
    back.resize(100);
    EXPECT_EQ(back, plain);

    // Sixteen characters that are not sixteen bytes: the cipher refuses, the image is none.
    auto other = plain;
    // The key passes the length check as 16 characters, but takes 48 bytes in UTF-8, which is no
    // AES key size.
    DllMgr::SimulateEncryption(other, "密钥密钥密钥密钥密钥密钥密钥密钥");
    EXPECT_TRUE(other.empty());
}

using FileMgrTest = ProjectDir;

TEST_F(FileMgrTest, WholeFiles)
{
    std::vector<uint8_t> bytes { 1, 2, 3 };
    EXPECT_FALSE(FileMgr::HasFile("a.bin"));
    EXPECT_FALSE(FileMgr::FileToByte("a.bin"));
    EXPECT_TRUE(FileMgr::ByteToFile(bytes, "a.bin"));
    EXPECT_TRUE(FileMgr::HasFile("a.bin"));
    EXPECT_EQ(FileMgr::FileToByte("a.bin"), bytes);
    // A write replaces the whole file: one byte is left of the earlier three.
    EXPECT_TRUE(FileMgr::ByteToFile(std::vector<uint8_t> { 9 }, "a.bin"));
    EXPECT_EQ(FileMgr::FileToByte("a.bin"), std::vector<uint8_t> { 9 });
    // Missing parent directories are not created; the write answers false.
    EXPECT_FALSE(FileMgr::ByteToFile(bytes, "missing/dir/a.bin"));

    FileMgr::Delete("a.bin");
    EXPECT_FALSE(FileMgr::HasFile("a.bin"));
    _dir.Write("d/e/f.txt", "x");
    // A directory does not count as a file, yet Delete below removes it with everything in it.
    EXPECT_FALSE(FileMgr::HasFile("d"));
    FileMgr::Delete("d");
    EXPECT_FALSE(fs::exists("d"));
    // Deleting a name that doesn't exist must pass without an exception, which would fail the
    // test.
    FileMgr::Delete("nothing");
}
