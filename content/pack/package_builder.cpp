/*
 * Builds a whole package in memory from a checked pack file, its secrets and its source files. The
 * hot assembly is encrypted and signed first, then every bundle is assembled, each feeding the
 * list of output files and the manifest records. Sizes and checksums of the finished bundles go
 * into the version log, and with a signing key, signatures and a hash list follow last. That order
 * matters, because each later file describes bytes that must already be final. Lists are sorted on
 * the way so that the output does not depend on the order of assets or bundles, except for group
 * records.
 */
#include "content/pack/package_builder.h"

#include "content/format/assembly_signature_file.h"
#include "content/format/file_hashes.h"
#include "content/pack/manifest_text.h"
#include "content/pack/source_path.h"
#include "platform/core/utf8.h"
#include "content/format/verify_helper.h"
#include "platform/crypto/aes_ecb.h"
#include "platform/crypto/ed25519.h"
#include "platform/crypto/sha256.h"
#include "platform/engine/assets/asset_bundle_decoder.h"
#include "content/format/package_file_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace Tolva::Pack {

namespace {

// The size is compared first, so a file shorter than the magic is a plain mismatch and memcmp
// never reads past its end.
bool StartsWith(std::vector<uint8_t> const& bytes, std::string_view magic)
{
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// The caller must make sure that four bytes exist from `at`. Each byte is widened before its
// shift, so the top one cannot overflow a signed int; 00 00 02 00 gives 512.
uint32_t BigEndian32(std::vector<uint8_t> const& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
}

// A sprite entry: its rectangle (the whole image unless given) and pivot before the PNG.
std::vector<uint8_t> SpriteEntry(PackAsset const& asset, std::vector<uint8_t> const& png)
{
    // A PNG under 24 bytes has no complete height field (bytes 20 to 23), so without a given
    // rectangle it keeps these zeros. The entry is still decoded by CheckEntry afterwards.
    std::array<float, 4> rect { 0, 0, 0, 0 };
    if (asset.spriteRect)
        rect = *asset.spriteRect;
    else if (png.size() >= 24) // IHDR follows the signature: width at byte 16, height at 20
        rect = { 0, 0, float(BigEndian32(png, 16)), float(BigEndian32(png, 20)) };
    auto const& pivot = asset.spritePivot;
    return Engine::AssetBundleWriter::SpritePayload(rect[0], rect[1], rect[2], rect[3], pivot[0], pivot[1], png);
}

// Decodes the entry as the engine will on a device, so that a source that does not fit its type
// (a broken PNG, audio that is not 16-bit PCM, text that is not JSON, a sprite rectangle outside
// its image) is refused here, naming its source.
Velmor::Result<void> CheckEntry(PackAsset const& asset, std::vector<uint8_t> const& data)
{
    // The trial bundle holds this one entry and is not XORed, so a decoding error can only concern
    // this asset.
    Engine::AssetBundleWriter single;
    single.Add(asset.path, asset.type, data);
    auto decoded = Engine::Detail::DecodeAssetBundle(single.Build(), asset.path);
    if (!decoded)
        return Velmor::Error { "asset \"" + asset.path + "\" (source \"" + asset.source + "\") cannot be read by the engine: " + decoded.GetError().message };
    return {};
}

// Reads each source file once, so that the assembly's cipher text and its signature agree.
class SourceReader {
public:
    explicit SourceReader(std::filesystem::path sourceDir)
        : _sourceDir(std::move(sourceDir))
    {
    }

    // The returned pointer stays valid as long as the reader, because inserting into a std::map
    // does not move its existing elements. Files are keyed by the path as written, so two
    // spellings of one file are read separately. A failed read stores nothing.
    Velmor::Result<std::vector<uint8_t> const*> Read(std::string const& relative, std::string_view what, uint64_t maxBytes)
    {
        auto found = _files.find(relative);
        if (found != _files.end())
            return &found->second;
        auto bytes = TRY(ReadSourceFile(_sourceDir, relative, what, maxBytes));
        return &_files.emplace(relative, std::move(bytes)).first->second;
    }

private:
    std::filesystem::path _sourceDir;
    std::map<std::string, std::vector<uint8_t>> _files;
};

// The signature stays empty when no signing key was read.
struct AssemblyFiles {
    std::vector<uint8_t> encrypted;
    std::vector<uint8_t> signature;
};

// Works from plain image to cipher text to signature file. One private key makes both signatures:
// one over the cipher text, the other over the verifier's statement, if there is one.
Velmor::Result<AssemblyFiles> BuildAssembly(HotAssembly const& assembly, PackSecrets const& secrets, std::optional<VerifiedImage> const& verified, SourceReader& reader)
{
    if (!secrets.aesKey)
        return Velmor::Error { "the hot assembly's AES key was not read" };
    auto dll = TRY(reader.Read(assembly.dll, "hotAssembly.dll", Velmor::kAssemblyFileMaxBytes));
    if (!StartsWith(*dll, "MZ"))
        return Velmor::Error { "hotAssembly.dll \"" + assembly.dll + "\": not an assembly (no \"MZ\" header)" };
    auto const& key = *secrets.aesKey;
    // The size counts bytes, not characters: sixteen characters of which one is "é" make 17 bytes
    // and are refused.
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        return Velmor::Error { "hot assembly AES key: must be 16, 24 or 32 bytes of UTF-8, not " + std::to_string(key.size()) };
    // PKCS#7 padding always adds 1 to 16 bytes, so an image of 4096 bytes becomes 4112 bytes of
    // cipher text.
    auto encrypted = Crypto::AesEcbEncrypt(*dll, Crypto::AsBytes(key), Crypto::Padding::Pkcs7);
    if (!encrypted)
        return Velmor::Error { "hot assembly AES key: " + encrypted.GetError().message };
    AssemblyFiles files { std::move(encrypted).Value(), {} };
    if (secrets.signingKeyPem) {
        auto privateKey = Crypto::DecodeEd25519PrivateKey(Crypto::AsBytes(*secrets.signingKeyPem));
        if (!privateKey)
            return Velmor::Error { "signing key: " + privateKey.GetError().message };
        // The signature covers the cipher text, so it can be checked without the AES key and
        // before anything is decrypted.
        auto signature = Crypto::Ed25519Sign(files.encrypted, privateKey.Value());
        if (!signature)
            return Velmor::Error { "signing key: " + signature.GetError().message };
        AssemblySignatureFile signatureFile;
        signatureFile.imageSignature.assign(signature->begin(), signature->end());
        if (verified) {
            // The hash is taken over DecryptedImageOf the file, so the verifier must have hashed
            // the image in that same form. The check ties the verdict to the bytes read in this
            // run; a file edited in between stops the build instead of being signed under an old
            // verdict.
            if (verified->image != Crypto::Sha256Of(DecryptedImageOf(*dll)))
                return Velmor::Error { "hotAssembly.dll \"" + assembly.dll + "\" changed after it was verified" };
            signatureFile.statement = FormatVerifiedImage(*verified);
            // The statement gets its own signature because the image signature says nothing about
            // the verdict. It covers the exact text stored in the file, so the text must not
            // change after this.
            auto vouch = Crypto::Ed25519Sign(Crypto::AsBytes(signatureFile.statement), privateKey.Value());
            if (!vouch)
                return Velmor::Error { "signing key: " + vouch.GetError().message };
            signatureFile.statementSignature.assign(vouch->begin(), vouch->end());
        }
        files.signature = ComposeAssemblySignatureFile(signatureFile);
    }
    return files;
}

}

// A linear search that does not rely on sorted files; BuildPackage calls it while the list is
// still out of order. Adding to `files` may invalidate the returned pointer.
PackageFile const* BuiltPackage::Find(std::string_view name) const
{
    auto found = std::find_if(files.begin(), files.end(), [&](PackageFile const& file) { return file.name == name; });
    return found == files.end() ? nullptr : &*found;
}

Velmor::Result<BuiltPackage> BuildPackage(PackFile const& pack, PackInputs const& inputs)
{
    auto const& secrets = inputs.secrets;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise compare as
    // -61, below 0x20, and be taken for a control character.
    bool headerSafe = std::none_of(inputs.buildTime.begin(), inputs.buildTime.end(), [](char c) { return c == '|' || static_cast<unsigned char>(c) < 0x20; });
    if (!headerSafe)
        return Velmor::Error { "a build time may not contain \"|\" or control characters" };
    // Fails in both directions: a key that is named but was not read would leave the bundles
    // unprotected without notice, and a key nobody named would protect them unexpectedly.
    if (pack.xorKey.IsSet() != secrets.xorKey.has_value())
        return Velmor::Error { "the bundle XOR key named by the pack file was not read" };
    std::optional<std::u16string> xorKey;
    if (secrets.xorKey) {
        // The key's characters are the XOR key: text that is not UTF-8 has none to offer.
        auto decoded = Velmor::Utf8ToUtf16Strict(*secrets.xorKey);
        if (!decoded)
            return Velmor::Error { "the bundle XOR key is " + decoded.GetError().message };
        xorKey = std::move(decoded).Value();
    }

    // One reader serves the assembly and all bundles, so a file used twice under the same path
    // yields the same bytes.
    SourceReader reader(inputs.sourceDir);
    std::optional<AssemblyFiles> assembly;
    if (pack.hotAssembly) {
        if (pack.hotAssembly->signingKey.IsSet() != secrets.signingKeyPem.has_value())
            return Velmor::Error { "the signing key named by the pack file was not read" };
        // Must run before the bundle loop, since addBundle copies the cipher text and signature
        // from `assembly`.
        auto built = TRY(BuildAssembly(*pack.hotAssembly, secrets, inputs.verifiedImage, reader));
        assembly = std::move(built);
    }

    BuiltPackage out;
    out.package = pack.package;
    std::vector<ManifestRecord> fileRecords, dependRecords, groupRecords;

    // Appends one bundle to both out.files and out.bundles. The assets are taken by value so that
    // they can be sorted while the pack keeps its own order.
    auto addBundle = [&](std::string const& file, std::vector<PackAsset> assets) -> Velmor::Result<void> {
        std::sort(assets.begin(), assets.end(), [](PackAsset const& a, PackAsset const& b) { return a.path < b.path; });
        Engine::AssetBundleWriter writer;
        BundleContents contents { file, {} };
        for (auto const& asset : assets) {
            std::vector<uint8_t> data;
            // The cipher text and signature come ready from BuildAssembly and skip CheckEntry; the
            // other origins are read and test-decoded here. An asset with either ready-made origin
            // requires pack.hotAssembly, because `assembly` is dereferenced without a check.
            switch (asset.origin) {
            case AssetOrigin::EncryptedAssembly:
                data = assembly->encrypted;
                break;
            case AssetOrigin::AssemblySignature:
                data = assembly->signature;
                break;
            case AssetOrigin::AssemblySymbols:
            case AssetOrigin::SourceFile: {
                auto cap = asset.origin == AssetOrigin::AssemblySymbols ? Velmor::kAssemblyFileMaxBytes : Velmor::kSourceAssetMaxBytes;
                auto bytes = TRY(reader.Read(asset.source, "asset \"" + asset.path + "\" source", cap));
                data = asset.type == Engine::AssetType::Sprite ? SpriteEntry(asset, *bytes) : *bytes;
                TRY(CheckEntry(asset, data));
                break;
            }
            }
            // The writer must get the data before the next statement moves it into the contents.
            writer.Add(asset.path, asset.type, data);
            contents.entries.push_back({ asset.path, asset.type, std::move(data) });
        }
        auto bytes = writer.Build();
        // Only the built file is XORed; `contents` keeps the plain entries. The size and CRC in
        // the version log are computed later from out.files, so they describe the protected bytes.
        if (xorKey)
            VerifyHelper::XorTransform(bytes, *xorKey);
        out.files.push_back({ file, std::move(bytes) });
        out.bundles.push_back(std::move(contents));
        return {};
    };

    for (auto const& bundle : pack.bundles) {
        TRY(addBundle(bundle.file, bundle.assets));
        switch (bundle.record) {
        case RecordKind::File:
            for (auto const& asset : bundle.assets) {
                // The fields are the asset path, its bundle, then the bundle's dependencies: an
                // asset "a.png" in bundle "ui" that depends on "common" gives { "a.png", "ui",
                // "common" }.
                ManifestRecord record { asset.path, bundle.file };
                record.insert(record.end(), bundle.dependencies.begin(), bundle.dependencies.end());
                fileRecords.push_back(std::move(record));
            }
            break;
        case RecordKind::Depend:
            dependRecords.push_back({ bundle.recordName, bundle.file });
            break;
        case RecordKind::Group: {
            ManifestRecord record { bundle.recordName, bundle.file };
            record.insert(record.end(), bundle.dependencies.begin(), bundle.dependencies.end());
            groupRecords.push_back(std::move(record));
            break;
        }
        }
    }
    // The shader bundle gets no manifest record, but it is already in out.files when the version
    // entries are made and so is listed there.
    if (!pack.shaders.empty()) {
        TRY(addBundle(ShaderBundleName(pack.package), pack.shaders));
    }

    std::sort(out.files.begin(), out.files.end(), [](PackageFile const& a, PackageFile const& b) { return a.name < b.name; });
    std::sort(out.bundles.begin(), out.bundles.end(), [](BundleContents const& a, BundleContents const& b) { return a.file < b.file; });
    std::vector<VersionEntry> entries;
    // At this point out.files holds only bundles, so the manifests and the version log itself get
    // no version entry.
    for (auto const& file : out.files)
        entries.push_back({ file.name, static_cast<int64_t>(file.bytes.size()), VerifyHelper::GetCRC32(file.bytes) });

    // File and dependency records by name; group records keep the pack file's order, which decides
    // which group a path belongs to.
    auto byName = [](ManifestRecord const& a, ManifestRecord const& b) { return a.front() < b.front(); };
    // Sorting by front() needs records that are not empty; those built above start with a name and
    // a bundle file.
    std::sort(fileRecords.begin(), fileRecords.end(), byName);
    std::sort(dependRecords.begin(), dependRecords.end(), byName);
    auto textFile = [](std::string_view name, std::string const& text) {
        return PackageFile { std::string(name), std::vector<uint8_t>(text.begin(), text.end()) };
    };
    // A type set in the pack file wins even if it disagrees with the key; without one, the
    // presence of an XOR key decides.
    auto type = pack.packageType.value_or(xorKey ? PackageType::Encrypt : PackageType::Normal);
    out.files.push_back(textFile(Tolva::kDependLogsFileName, ManifestText(dependRecords)));
    out.files.push_back(textFile(Tolva::kFileLogsFileName, ManifestText(fileRecords)));
    out.files.push_back(textFile(Tolva::kGroupLogsFileName, ManifestText(groupRecords)));
    out.files.push_back(textFile(Tolva::kVersionLogFileName, VersionLogText(inputs.buildTime, pack.version, type, entries)));
    if (secrets.signingKeyPem) {
        // Signed content: the version log's signature, and the signed SHA-256 of every other file.
        auto privateKey = Crypto::DecodeEd25519PrivateKey(Crypto::AsBytes(*secrets.signingKeyPem));
        if (!privateKey)
            return Velmor::Error { "signing key: " + privateKey.GetError().message };
        // The manifests and the version log were appended after the sorted bundles, so the list is
        // sorted again to put the hashes in name order.
        std::sort(out.files.begin(), out.files.end(), [](PackageFile const& a, PackageFile const& b) { return a.name < b.name; });
        std::vector<std::pair<std::string, Crypto::Sha256Digest>> hashes;
        // The hashes are collected before any package signature or the hash list is added, so none
        // of those appear in it. The version log is left out because it is signed directly.
        for (auto const& file : out.files)
            if (file.name != Tolva::kVersionLogFileName)
                hashes.emplace_back(file.name, Crypto::Sha256Of(file.bytes));
        auto sign = [&](std::string name, std::vector<uint8_t> const& bytes) -> Velmor::Result<void> {
            auto signature = Crypto::Ed25519Sign(bytes, privateKey.Value());
            if (!signature)
                return Velmor::Error { "signing key: " + signature.GetError().message };
            out.files.push_back(PackageFile { std::move(name), std::vector<uint8_t>(signature->begin(), signature->end()) });
            return {};
        };
        // Find cannot return null here, as the version log was added above. The bytes are copied
        // because `sign` appends to out.files, which may move its elements.
        auto versionLog = out.Find(Tolva::kVersionLogFileName)->bytes;
        TRY(sign(std::string(kVersionLogSignatureFileName), versionLog));
        auto hashesFile = textFile(std::string(kFileHashesFileName), FormatFileHashes(hashes));
        TRY(sign(std::string(kFileHashesSignatureFileName), hashesFile.bytes));
        // Added only after signing, since the move empties hashesFile.
        out.files.push_back(std::move(hashesFile));
    }
    // Restores the promised name order after the appended files, with or without a signing key.
    std::sort(out.files.begin(), out.files.end(), [](PackageFile const& a, PackageFile const& b) { return a.name < b.name; });
    return out;
}

}
