/*
 * Runs the update check and download against packages signed with a key pair made for the test.
 * SetUp registers the public key for "Main", PublishSigned writes the package and its signatures
 * to the server directory, and then Check and Download run as for a real update. Bad signatures,
 * unreadable keys and downgrades end Check with an exception, while content that differs from its
 * signed hash gets through Check and cancels the Download.
 */
#include "tests/content/update/update_fixture.h"

#include "content/format/file_hashes.h"
#include "content/update/content_signature.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/ed25519.h"
#include "platform/engine/log/log_capture.h"

namespace Tolva::Testing {
namespace {

using Engine::LogCapture;

// A view without a copy: the string must outlive the span.
std::span<uint8_t const> Bytes(std::string const& text)
{
    return { reinterpret_cast<uint8_t const*>(text.data()), text.size() };
}

class SignedContent : public UpdateFixture {
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        auto raw = keys.publicKey.Raw();
        ContentSignature::PackagePublicKeys["Main"] = Crypto::Base64Encode({ raw.data(), raw.size() });
    }

    std::string Signature(std::string const& text) const
    {
        auto signature = Crypto::Ed25519Sign(Bytes(text), keys.privateKey).Value();
        // The signature is raw bytes, which may include NUL, so the string is built from the
        // iterator range and not from a C string.
        return { signature.begin(), signature.end() };
    }

    // Publishes a signed package as the content tool does: the version log's signature and the
    // signed hashes of the files and manifests. `hashOverride` signs another content for a file.
    void PublishSigned(std::vector<PackageFile> const& files, int version, std::map<std::string, std::string> const& hashOverride = {}) const
    {
        Publish("Main", files, version);
        std::vector<std::pair<std::string, Crypto::Sha256Digest>> hashes;
        auto add = [&](std::string const& name, std::string const& content) {
            auto found = hashOverride.find(name);
            // An override changes the hash alone; the server still serves the original content.
            // That gives a validly signed list that disagrees with one file.
            hashes.emplace_back(name, Crypto::Sha256Of(Bytes(found == hashOverride.end() ? content : found->second)));
        };
        for (auto const& file : files)
            add(file.name, file.content);
        for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
            add(name, ManifestText("Main", name));
        // Kept in a variable because the signature covers these exact bytes: the text written and
        // the text signed must be the same.
        auto hashesText = FormatFileHashes(hashes);
        dir.Write("server/Main/FileHashes.txt", hashesText);
        dir.Write("server/Main/FileHashes.txt.sig", Signature(hashesText));
        // Signs the text built from the arguments, not the file on the server, so it verifies as
        // long as Publish wrote the same text.
        dir.Write("server/Main/VersionLogs.txt.sig", Signature(VersionLog(files, version)));
    }

    // Made when the fixture is constructed, before SetUp registers the public half. Each test gets
    // a new fixture and so a new pair.
    Crypto::Ed25519KeyPair keys = Crypto::GenerateEd25519KeyPair().Value();
};

TEST_F(SignedContent, OnlyWhatTheKeySignedIsInstalled)
{
    std::vector<PackageFile> const files = { { "a.ab", "signed bytes" }, { "dir\\b.ab", "more" } };
    PublishSigned(files, 2);
    auto record = Check({ { "Main", false } });
    Download(record);
    EXPECT_TRUE(record->FinishUpdate);
    for (auto const& file : files)
        EXPECT_EQ(DeviceFile("Main", file.name), file.content);
    // The installed copy ends with a line feed that the signed text does not have.
    EXPECT_EQ(DeviceFile("Main", "VersionLogs.txt"), VersionLog(files, 2) + "\n");
}

TEST_F(SignedContent, TheCheckRefusesWhatDoesNotVerify)
{
    std::vector<PackageFile> const files = { { "a.ab", "bytes" } };
    auto other = Crypto::GenerateEd25519KeyPair().Value();
    auto otherRaw = other.publicKey.Raw();
    struct Row {
        std::string what;
        std::function<void()> tamper;
        std::string errorPart;
    };
    // The lambdas capture by reference, so files and otherRaw must stay alive until the loop below
    // has run them.
    Row const rows[] = {
        { "the version log changed after signing", [&] { dir.Write("server/Main/VersionLogs.txt", VersionLog(files, 2) + "\nx.ab|1|2"); }, "does not verify" },
        { "no signature", [&] { std::filesystem::remove(ServerRoot() / "Main/VersionLogs.txt.sig"); }, "cannot be fetched" },
        { "signed by another key", [&] { ContentSignature::PackagePublicKeys["Main"] = Crypto::Base64Encode({ otherRaw.data(), otherRaw.size() }); }, "does not verify" },
        { "the hashes changed after signing", [&] { dir.Write("server/Main/FileHashes.txt", "a.ab|" + std::string(64, '0') + "\n"); }, "does not verify" },
        { "a key that does not read", [&] { ContentSignature::PackagePublicKeys["Main"] = "not a key"; }, "neither PEM nor Base64" },
        { "a lower version than the device's", [&] { dir.Write("data/Main/VersionLogs.txt", "d|5|false\n"); }, "downgrades are not allowed" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from a good state. Without putting the key back, the row after "signed
        // by another key" would fail for the wrong key and not for its changed hashes. Publishing
        // again also restores the deleted signature, and tampering has to come after it.
        std::filesystem::remove_all(DataRoot());
        auto raw = keys.publicKey.Raw();
        ContentSignature::PackagePublicKeys["Main"] = Crypto::Base64Encode({ raw.data(), raw.size() });
        PublishSigned(files, 2);
        row.tamper();
        try {
            Check({ { "Main", false } });
            ADD_FAILURE() << "the check passed";
        } catch (std::exception const& error) {
            EXPECT_NE(std::string(error.what()).find(row.errorPart), std::string::npos) << error.what();
        }
        EXPECT_FALSE(DeviceHas("Main", "a.ab"));
    }

    // A downgrade goes through once allowed.
    std::filesystem::remove_all(DataRoot());
    // The last row left the right key registered, so the downgrade from 5 to 2 is the one thing
    // that could still be refused.
    PublishSigned(files, 2);
    dir.Write("data/Main/VersionLogs.txt", "d|5|false\n");
    ContentSignature::AllowDowngrade = true;
    auto record = Check({ { "Main", false } });
    Download(record);
    EXPECT_TRUE(record->FinishUpdate);
    EXPECT_EQ(DeviceFile("Main", "VersionLogs.txt"), VersionLog(files, 2) + "\n");
}

TEST_F(SignedContent, TheDownloadRefusesFilesThatAreNotTheSignedOnes)
{
    std::vector<PackageFile> const files = { { "a.ab", "served bytes" } };
    struct Row {
        std::string what;
        std::map<std::string, std::string> signedInstead;
        std::string errorPart;
        // Whether a.ab is on the device after the cancellation. In the manifest row it is, because
        // the bundle matches its own signed hash and stays when the manifest is refused.
        bool fileInPlace;
    };
    Row const rows[] = {
        // The version log's size and CRC match what is served; only the signed hash tells.
        { "a bundle", { { "a.ab", "other bytes!" } }, "not the signed one", false },
        { "a manifest", { { "FileLogs.txt", "<x|y>" } }, "is not the signed one", true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(DataRoot());
        PublishSigned(files, 2, row.signedInstead);
        // This passes in both rows: the signatures are valid, and the wrong content is found once
        // it is downloaded.
        auto record = Check({ { "Main", false } });
        LogCapture log;
        Download(record);
        EXPECT_TRUE(record->Cancel);
        EXPECT_TRUE(log.Contains(row.errorPart)) << testing::PrintToString(log.Lines(Engine::LogType::Log)) << testing::PrintToString(log.Lines(Engine::LogType::Error));
        EXPECT_EQ(DeviceHas("Main", "a.ab"), row.fileInPlace);
        // With no version log installed, the device does not claim version 2 after a cancelled
        // update, even where the bundle is in place.
        EXPECT_FALSE(DeviceHas("Main", "VersionLogs.txt"));
        EXPECT_FALSE(DeviceHas("Main", "FileLogs.txt"));
    }
}

}
}
