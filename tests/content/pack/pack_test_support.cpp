#include "tests/content/pack/pack_test_support.h"
#include "tests/support/test_media.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <stdexcept>

namespace PackTest {

std::string const kTinyPackJson = R"({
  "package": "Demo",
  "version": 7,
  "buildTime": "2026-01-02 03:04:05",
  "bundles": [
    { "file": "ui.bundle", "record": "group", "groupKey": "Assets/UI/", "dependencies": ["common"],
      "assets": [ { "path": "Assets/UI/Panel.prefab", "source": "ui/panel.json", "type": "template" } ] },
    { "file": "text_b.bundle", "record": "file", "dependencies": ["common", "Assets/UI/"],
      "assets": [ { "path": "Assets/Text/b.txt", "source": "text/b.txt", "type": "text" } ] },
    { "file": "text_a.bundle", "record": "file", "dependencies": ["common"],
      "assets": [ { "path": "Assets/Text/a.txt", "source": "text/a.txt", "type": "text" } ] },
    { "file": "common.bundle", "record": "depend", "dependName": "common",
      "assets": [ { "path": "Assets/Common/font.txt", "source": "text/font.txt", "type": "text" } ] }
  ],
  "shaders": [ { "path": "Shaders/Sprite", "source": "shaders/sprite.shader" } ]
})";

TinySource::TinySource()
{
    source = dir.Path() / "src";
    dir.Write("src/text/a.txt", "alpha");
    dir.Write("src/text/b.txt", "bravo");
    dir.Write("src/text/font.txt", "font");
    dir.Write("src/ui/panel.json", R"({"name":"Panel","children":[]})");
    dir.Write("src/shaders/sprite.shader", "Shader \"Sprite\" {}");
    packFile = WritePack(kTinyPackJson);
}

std::string TinySource::WritePack(std::string_view json) const
{
    dir.Write("src/pack.json", json);
    return (source / "pack.json").string();
}

std::map<std::string, std::string> ReadTree(std::filesystem::path const& root)
{
    std::map<std::string, std::string> files;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] = TestSupport::ReadFile(entry.path());
    }
    return files;
}

std::vector<uint8_t> Bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

std::string Png(int width, int height)
{
    auto png = TestMedia::EncodePng(width, height, std::vector<uint8_t>(size_t(width * height * 4), 0xff));
    return { png.begin(), png.end() };
}

std::vector<uint8_t> AesEcbDecrypt(std::vector<uint8_t> const& cipher, std::string_view key)
{
    EVP_CIPHER const* type = key.size() == 16 ? EVP_aes_128_ecb() : key.size() == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<uint8_t> plain(cipher.size() + 16);
    int n = 0, last = 0;
    bool ok = EVP_DecryptInit_ex(ctx, type, nullptr, reinterpret_cast<uint8_t const*>(key.data()), nullptr) == 1
        && EVP_DecryptUpdate(ctx, plain.data(), &n, cipher.data(), int(cipher.size())) == 1
        && EVP_DecryptFinal_ex(ctx, plain.data() + n, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("AES decryption failed");
    plain.resize(size_t(n + last));
    return plain;
}

bool Ed25519Verify(std::string const& publicKeyPem, std::vector<uint8_t> const& message, std::vector<uint8_t> const& signature)
{
    BIO* bio = BIO_new_mem_buf(publicKeyPem.data(), int(publicKeyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(), message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

}
