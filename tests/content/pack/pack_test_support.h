#pragma once

#include "tests/support/temp_dir.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace PackTest {

// A source folder with a few sources of every kind the tiny package uses, and its pack file.
struct TinySource {
    TinySource();
    TestSupport::TempDir dir;
    std::filesystem::path source; // dir/src
    std::filesystem::path packFile; // dir/src/pack.json
    std::string WritePack(std::string_view json) const;
};

// The pack file of the tiny package: a depend bundle, a group bundle, two file bundles and a
// shader.
extern std::string const kTinyPackJson;

// Every file of a directory (recursively) by relative path.
std::map<std::string, std::string> ReadTree(std::filesystem::path const& root);

std::vector<uint8_t> Bytes(std::string_view text);

// A PNG file of an opaque RGBA image.
std::string Png(int width, int height);

// AES-ECB/PKCS#7 decryption and Ed25519 verification straight through OpenSSL, as a reader would.
std::vector<uint8_t> AesEcbDecrypt(std::vector<uint8_t> const& cipher, std::string_view key);
bool Ed25519Verify(std::string const& publicKeyPem, std::vector<uint8_t> const& message, std::vector<uint8_t> const& signature);

}
