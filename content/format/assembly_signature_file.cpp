/*
 * Converts two nested formats to and from memory: the text statement about a hot assembly image,
 * and the binary signature file that can carry that text. The file functions treat the statement
 * as opaque bytes, so its text has to go through the statement parser separately. Parsing checks
 * layout only; neither signature is verified here.
 */
#include "content/format/assembly_signature_file.h"

#include "platform/crypto/hex.h"

#include <algorithm>
#include <cstring>

namespace Tolva {

namespace {

constexpr size_t kSignatureSize = 64;
// A statement is three short lines; anything longer is not one.
constexpr size_t kStatementMaxBytes = 4096;
constexpr std::string_view kHeader = "velmor verified image 1";

// The next line of `text` (without its line feed), or none at the end.
std::optional<std::string_view> NextLine(std::string_view& text)
{
    if (text.empty())
        return std::nullopt;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // With no line feed left, the rest of the text is the last line, so a statement lacking its
    // final line feed still parses.
    text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
    return line;
}

}

std::vector<uint8_t> DecryptedImageOf(std::span<uint8_t const> plain)
{
    constexpr size_t kBlock = 16;
    std::vector<uint8_t> out(plain.begin(), plain.end());
    // Ranges from 1 to 16, never 0: a 20-byte image gains 12 bytes of value 12, a 16-byte one a
    // whole block of 16s.
    size_t padding = kBlock - plain.size() % kBlock;
    out.insert(out.end(), padding, uint8_t(padding));
    return out;
}

std::string FormatVerifiedImage(VerifiedImage const& verified)
{
    // The bindings must hold no line feed, or the parser would find text after the third line and
    // refuse it.
    return std::string(kHeader) + "\nsha256 " + Crypto::ToHex(verified.image) + "\nbindings " + verified.bindings + "\n";
}

Velmor::Result<VerifiedImage> ParseVerifiedImage(std::string_view text)
{
    auto header = NextLine(text);
    auto digest = NextLine(text);
    auto bindings = NextLine(text);
    if (!header || *header != kHeader || !digest || !digest->starts_with("sha256 ") || !bindings || !bindings->starts_with("bindings ") || !text.empty())
        return Velmor::Error { "not a verified-image statement" };
    VerifiedImage out;
    auto read = [](std::string_view hex, Crypto::Sha256Digest& into) {
        auto bytes = Crypto::FromHex(hex);
        if (!bytes || bytes->size() != into.size())
            return false;
        std::copy(bytes->begin(), bytes->end(), into.begin());
        return true;
    };
    if (!read(digest->substr(7), out.image))
        return Velmor::Error { "the statement's hash is not 64 hexadecimal digits" };
    out.bindings = std::string(bindings->substr(9));
    return out;
}

std::vector<uint8_t> ComposeAssemblySignatureFile(AssemblySignatureFile const& file)
{
    std::vector<uint8_t> out(file.imageSignature);
    // Without a statement the file is the image signature alone, and any statementSignature is
    // left out.
    if (file.statement.empty())
        return out;
    uint32_t length = uint32_t(file.statement.size());
    // Lowest byte first: a length of 300 (0x12C) becomes 2C 01 00 00.
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(length >> (8 * i)));
    out.insert(out.end(), file.statement.begin(), file.statement.end());
    out.insert(out.end(), file.statementSignature.begin(), file.statementSignature.end());
    return out;
}

Velmor::Result<AssemblySignatureFile> ParseAssemblySignatureFile(std::span<uint8_t const> bytes)
{
    if (bytes.size() < kSignatureSize)
        return Velmor::Error { "the signature has " + std::to_string(bytes.size()) + " bytes, not 64" };
    AssemblySignatureFile file;
    file.imageSignature.assign(bytes.begin(), bytes.begin() + kSignatureSize);
    auto rest = bytes.subspan(kSignatureSize);
    if (rest.empty())
        return file;
    if (rest.size() < 4)
        return Velmor::Error { "the signature file ends inside its statement's length" };
    uint32_t length = uint32_t(rest[0]) | uint32_t(rest[1]) << 8 | uint32_t(rest[2]) << 16 | uint32_t(rest[3]) << 24;
    rest = rest.subspan(4);
    // The size must match exactly: a 300-byte statement needs 364 bytes here, its text plus a
    // 64-byte signature, so a truncated or extended file fails. Zero is refused because a file
    // without a statement ends after its first 64 bytes.
    if (length == 0 || length > kStatementMaxBytes || rest.size() != size_t(length) + kSignatureSize)
        return Velmor::Error { "the signature file's statement does not fit its length" };
    file.statement.assign(reinterpret_cast<char const*>(rest.data()), length);
    file.statementSignature.assign(rest.begin() + length, rest.end());
    return file;
}

}
