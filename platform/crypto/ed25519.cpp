/*
 * Creates Ed25519 keys, signs and verifies with them, and converts them between raw bytes, PEM
 * text and files with OpenSSL's help. The key types hold only raw bytes, and an OpenSSL key object
 * is built from them for each operation that needs one. Loading reads a file of limited size,
 * tells PEM from raw by its first visible characters, decodes it and adds the path to a decoding
 * error; saving encodes first and then writes with a fixed file mode. Temporary buffers with
 * private key bytes are wiped at several steps, which must come after the bytes were copied on.
 */
#include "platform/crypto/ed25519.h"

#include "platform/crypto/base64.h"
#include "platform/crypto/openssl_error.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Crypto {

namespace {

// These owners free their OpenSSL objects on every return path, so the functions below can leave
// early on an error without any cleanup of their own.
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

struct MdContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextDeleter>;

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioDeleter>;

// Key files are small; anything larger is not a key.
constexpr size_t kMaxKeyFile = 64 * 1024;

// Only the start of the marker is compared, so a PEM block of any kind goes to the PEM reader and
// fails there with a fitting message, not as a raw key of the wrong length.
constexpr std::string_view kPemStart = "-----BEGIN";

Velmor::Error WrongSize(std::string_view what, size_t expected, size_t given)
{
    return { std::string(what) + " must be " + std::to_string(expected) + " bytes long, not " + std::to_string(given) };
}

// OpenSSL works out the public half while it builds the key object, which is what lets
// Ed25519PublicKeyOf read it back from the result.
Velmor::Result<Pkey> PrivatePkey(Ed25519PrivateKey const& privateKey)
{
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, privateKey.Raw().data(), kEd25519KeySize));
    if (!key)
        return Detail::OpensslError("Ed25519 private key could not be set up");
    return key;
}

Velmor::Result<Pkey> PublicPkey(Ed25519PublicKey const& publicKey)
{
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.Raw().data(), kEd25519KeySize));
    if (!key)
        return Detail::OpensslError("Ed25519 public key is not a valid key");
    return key;
}

Velmor::Result<Ed25519PrivateKey> PrivateFromPkey(EVP_PKEY* key)
{
    std::array<uint8_t, kEd25519KeySize> raw {};
    // The size goes in as the room available and comes back as the bytes written; FromRaw then
    // checks that it is a full key.
    size_t size = raw.size();
    if (!EVP_PKEY_get_raw_private_key(key, raw.data(), &size))
        return Detail::OpensslError("Ed25519 private key could not be read");
    auto result = Ed25519PrivateKey::FromRaw(std::span(raw).first(size));
    // FromRaw has copied the bytes by now, so the stack copy can go, whether or not it succeeded.
    OPENSSL_cleanse(raw.data(), raw.size());
    return result;
}

Velmor::Result<Ed25519PublicKey> PublicFromPkey(EVP_PKEY* key)
{
    std::array<uint8_t, kEd25519KeySize> raw {};
    size_t size = raw.size();
    if (!EVP_PKEY_get_raw_public_key(key, raw.data(), &size))
        return Detail::OpensslError("Ed25519 public key could not be read");
    return Ed25519PublicKey::FromRaw(std::span(raw).first(size));
}

// Both decoders use this to choose between PEM and raw. Whitespace before the marker is allowed;
// empty or blank input is not PEM and goes on to the raw length check.
bool LooksLikePem(std::span<uint8_t const> bytes)
{
    std::string_view text(reinterpret_cast<char const*>(bytes.data()), bytes.size());
    auto start = text.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && text.substr(start).starts_with(kPemStart);
}

// The 32 key bytes of the PEM text a key writer gives for an Ed25519 public key (one PUBLIC KEY
// block of the 44-byte SubjectPublicKeyInfo, nothing else), read without OpenSSL's decoders, whose
// setup costs milliseconds a call; none for any other text, which the decoders then read.
std::optional<std::array<uint8_t, kEd25519KeySize>> PlainEd25519Pem(std::span<uint8_t const> bytes)
{
    static constexpr std::string_view kBegin = "-----BEGIN PUBLIC KEY-----";
    static constexpr std::string_view kEnd = "-----END PUBLIC KEY-----";
    // The decoded text must start with exactly these 12 bytes; with the 32 key bytes after them
    // that makes the 44 bytes required below.
    static constexpr uint8_t kPrefix[] = { 0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00 };
    std::string_view text(reinterpret_cast<char const*>(bytes.data()), bytes.size());
    auto first = text.find_first_not_of(" \t\r\n");
    auto last = text.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, last - first + 1);
    // The two markers can share their dashes: a text of 45 characters can start with the 26 of one
    // and end with the 24 of the other. The length check refuses it, as the subtraction below
    // would wrap around.
    if (!text.starts_with(kBegin) || !text.ends_with(kEnd) || text.size() < kBegin.size() + kEnd.size())
        return std::nullopt;
    std::string body;
    // Line breaks are dropped, and any other character outside the Base64 set ends the attempt.
    // That covers spaces, header lines and the dashes of a second block, all of which are left to
    // OpenSSL's reader.
    for (char c : text.substr(kBegin.size(), text.size() - kBegin.size() - kEnd.size())) {
        if (c == '\n' || c == '\r')
            continue;
        // The cast matters: isalnum is undefined for a negative char, which a byte of 0x80 or
        // above can be.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
            return std::nullopt;
        body += c;
    }
    auto der = Base64Decode(body);
    // The size is compared before the prefix, so the comparison cannot run past the decoded bytes.
    // A decoding error is dropped here, since the caller then tries OpenSSL's reader and reports
    // what that finds.
    if (!der || der->size() != sizeof kPrefix + kEd25519KeySize || !std::equal(std::begin(kPrefix), std::end(kPrefix), der->begin()))
        return std::nullopt;
    std::array<uint8_t, kEd25519KeySize> raw {};
    std::copy(der->begin() + sizeof kPrefix, der->end(), raw.begin());
    return raw;
}

// Refuses a passphrase: an encrypted key is an error here, never a prompt on the terminal.
int NoPassphrase(char*, int, int, void*)
{
    return 0;
}

// The buffer is read in place and not copied, so the bytes must stay alive until the key has been
// parsed.
Velmor::Result<Pkey> ReadPem(std::span<uint8_t const> bytes, bool isPrivate)
{
    Bio bio(BIO_new_mem_buf(bytes.data(), int(bytes.size())));
    if (!bio)
        return Detail::OpensslError("PEM buffer allocation failed");
    Pkey key(isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr)
                       : PEM_read_bio_PUBKEY(bio.get(), nullptr, NoPassphrase, nullptr));
    if (!key)
        return Detail::OpensslError(isPrivate ? "PEM text holds no readable unencrypted private key" : "PEM text holds no readable public key");
    // PEM can carry other key types, such as RSA. Checking here gives a clear message before
    // anyone asks for the raw Ed25519 bytes.
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return Velmor::Error { std::string("PEM ") + (isPrivate ? "private" : "public") + " key is not an Ed25519 key" };
    return key;
}

Velmor::Result<std::string> WritePem(EVP_PKEY* key, bool isPrivate)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio)
        return Detail::OpensslError("PEM buffer allocation failed");
    // No cipher and no passphrase are given, so the private key is written unencrypted, the only
    // form ReadPem accepts back.
    int ok = isPrivate ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                       : PEM_write_bio_PUBKEY(bio.get(), key);
    if (!ok)
        return Detail::OpensslError("PEM encoding of the key failed");
    char* data = nullptr;
    // This yields a pointer into the BIO's own memory, so the text must be copied before the BIO
    // is freed at the end of the function.
    long size = BIO_get_mem_data(bio.get(), &data);
    std::string text(data, size_t(size));
    // This wipes the BIO's copy only. The returned string holds the key as well and is the
    // caller's to wipe, as SaveEd25519PrivateKey does.
    if (isPrivate)
        OPENSSL_cleanse(data, size_t(size));
    return text;
}

// The reason is taken from errno, so this must run before any call that can change it. That is why
// the callers build the message first and close the file afterwards.
std::string SystemError(std::string_view what, std::filesystem::path const& path)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// The mode is set again after opening because the process's umask can take bits away when a file
// is created. The content is written only once the mode is in place.
Velmor::Result<void> WriteFile(std::filesystem::path const& path, std::string_view content, mode_t mode)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return Velmor::Error { SystemError("cannot create key file", path) };
    // An existing file keeps its old mode through O_CREAT; a private key must not stay readable.
    if (::fchmod(fd, mode) != 0) {
        auto error = SystemError("cannot restrict key file", path);
        ::close(fd);
        return Velmor::Error { error };
    }
    size_t done = 0;
    // A write may take fewer bytes than offered, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a count of zero is treated as a failure so that the loop
    // cannot spin forever.
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            auto error = SystemError("cannot write key file", path);
            ::close(fd);
            return Velmor::Error { error };
        }
        done += size_t(n);
    }
    // Some file systems report a failed write only on close, so its result counts as part of the
    // write.
    if (::close(fd) != 0)
        return Velmor::Error { SystemError("cannot write key file", path) };
    return {};
}

// Reads until the end of the file instead of asking for its size first. The limit is checked after
// each piece, so at most 4096 bytes beyond it are ever held; a file of exactly 65536 bytes still
// passes.
Velmor::Result<std::vector<uint8_t>> ReadKeyFile(std::filesystem::path const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Velmor::Error { SystemError("cannot open key file", path) };
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            auto error = SystemError("cannot read key file", path);
            ::close(fd);
            return Velmor::Error { error };
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > kMaxKeyFile) {
            ::close(fd);
            OPENSSL_cleanse(bytes.data(), bytes.size());
            return Velmor::Error { "key file " + path.string() + " is larger than " + std::to_string(kMaxKeyFile) + " bytes: not a key" };
        }
    }
    // The file may be a private key, and its last pieces would otherwise stay on the stack.
    OPENSSL_cleanse(buffer, sizeof buffer);
    ::close(fd);
    return bytes;
}

// The decoders see only bytes, so the loaders add the path here. Errors of ReadKeyFile name the
// path already and do not pass through this.
template<typename Key>
Velmor::Result<Key> WithPath(Velmor::Result<Key> result, std::filesystem::path const& path)
{
    if (!result)
        return Velmor::Error { "key file " + path.string() + ": " + result.GetError().message };
    return result;
}

}

// Only the length is checked here; OpenSSL first sees the bytes when PublicPkey builds a key
// object from them.
Velmor::Result<Ed25519PublicKey> Ed25519PublicKey::FromRaw(std::span<uint8_t const> raw)
{
    if (raw.size() != kEd25519KeySize)
        return WrongSize("Ed25519 public key", kEd25519KeySize, raw.size());
    Ed25519PublicKey key;
    std::memcpy(key._raw.data(), raw.data(), kEd25519KeySize);
    return key;
}

Velmor::Result<Ed25519PrivateKey> Ed25519PrivateKey::FromRaw(std::span<uint8_t const> raw)
{
    if (raw.size() != kEd25519KeySize)
        return WrongSize("Ed25519 private key", kEd25519KeySize, raw.size());
    Ed25519PrivateKey key;
    std::memcpy(key._raw.data(), raw.data(), kEd25519KeySize);
    return key;
}

// Runs for copies and temporaries too, so each key object wipes its own bytes when its life ends.
Ed25519PrivateKey::~Ed25519PrivateKey()
{
    OPENSSL_cleanse(_raw.data(), _raw.size());
}

// Both halves are read from the same OpenSSL key object, so they belong together.
Velmor::Result<Ed25519KeyPair> GenerateEd25519KeyPair()
{
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key)
        return Detail::OpensslError("Ed25519 key generation failed");
    auto privateKey = TRY(PrivateFromPkey(key.get()));
    auto publicKey = TRY(PublicFromPkey(key.get()));
    return Ed25519KeyPair { privateKey, publicKey };
}

Velmor::Result<Ed25519PublicKey> Ed25519PublicKeyOf(Ed25519PrivateKey const& privateKey)
{
    auto key = TRY(PrivatePkey(privateKey));
    return PublicFromPkey(key.get());
}

Velmor::Result<Ed25519Signature> Ed25519Sign(std::span<uint8_t const> message, Ed25519PrivateKey const& privateKey)
{
    auto key = TRY(PrivatePkey(privateKey));
    MdContext context(EVP_MD_CTX_new());
    Ed25519Signature signature {};
    size_t size = signature.size();
    // No digest is named because Ed25519 does its own hashing and takes the whole message in one
    // call. The context is tested first, so a failed allocation never reaches the calls after it.
    // The size holds the room on entry and the length written afterwards.
    if (!context || !EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get())
        || !EVP_DigestSign(context.get(), signature.data(), &size, message.data(), message.size()) || size != signature.size())
        return Detail::OpensslError("Ed25519 signing failed");
    return signature;
}

// An empty result means the signature matches. A signature of the wrong length, a key that cannot
// be set up and a mismatch all come back as errors, so the caller must check the result.
Velmor::Result<void> Ed25519Verify(std::span<uint8_t const> message, std::span<uint8_t const> signature, Ed25519PublicKey const& publicKey)
{
    if (signature.size() != kEd25519SignatureSize)
        return WrongSize("Ed25519 signature", kEd25519SignatureSize, signature.size());
    auto key = TRY(PublicPkey(publicKey));
    MdContext context(EVP_MD_CTX_new());
    if (!context || !EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()))
        return Detail::OpensslError("Ed25519 verification could not start");
    int verdict = EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size());
    // A failed verification can leave entries in the thread's OpenSSL error queue, where a later
    // failure could be blamed on them. The verdict is already stored, so clearing them does not
    // affect it.
    Detail::ClearOpensslErrors();
    // OpenSSL returns 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors. Testing for anything but 1 matters, because a negative value would count as true.
    if (verdict != 1)
        return Velmor::Error { "Ed25519 signature does not match the data and the public key" };
    return {};
}

Velmor::Result<std::string> EncodeEd25519PrivateKey(Ed25519PrivateKey const& privateKey, KeyFormat format)
{
    // The raw form is the key bytes themselves, which may include zeros, so the string must be
    // used with its size and not as C text.
    if (format == KeyFormat::Raw)
        return std::string(reinterpret_cast<char const*>(privateKey.Raw().data()), kEd25519KeySize);
    auto key = TRY(PrivatePkey(privateKey));
    return WritePem(key.get(), true);
}

Velmor::Result<std::string> EncodeEd25519PublicKey(Ed25519PublicKey const& publicKey, KeyFormat format)
{
    if (format == KeyFormat::Raw)
        return std::string(reinterpret_cast<char const*>(publicKey.Raw().data()), kEd25519KeySize);
    auto key = TRY(PublicPkey(publicKey));
    return WritePem(key.get(), false);
}

Velmor::Result<Ed25519PrivateKey> DecodeEd25519PrivateKey(std::span<uint8_t const> bytes)
{
    if (!LooksLikePem(bytes))
        return Ed25519PrivateKey::FromRaw(bytes);
    auto key = TRY(ReadPem(bytes, true));
    return PrivateFromPkey(key.get());
}

Velmor::Result<Ed25519PublicKey> DecodeEd25519PublicKey(std::span<uint8_t const> bytes)
{
    if (!LooksLikePem(bytes))
        return Ed25519PublicKey::FromRaw(bytes);
    // The quick reader goes first; when it returns nothing, the text may still be a valid key in
    // another layout, so OpenSSL decides.
    if (auto raw = PlainEd25519Pem(bytes))
        return Ed25519PublicKey::FromRaw(*raw);
    auto key = TRY(ReadPem(bytes, false));
    return PublicFromPkey(key.get());
}

Velmor::Result<void> SaveEd25519PrivateKey(std::filesystem::path const& path, Ed25519PrivateKey const& privateKey, KeyFormat format)
{
    auto text = TRY(EncodeEd25519PrivateKey(privateKey, format));
    // The outcome is held until the encoded key is wiped, so a failed write leaves no copy in this
    // string either. Mode 0600 lets only the owner read and write the file.
    auto written = WriteFile(path, text, 0600);
    OPENSSL_cleanse(text.data(), text.size());
    return written;
}

Velmor::Result<void> SaveEd25519PublicKey(std::filesystem::path const& path, Ed25519PublicKey const& publicKey, KeyFormat format)
{
    auto text = TRY(EncodeEd25519PublicKey(publicKey, format));
    return WriteFile(path, text, 0644);
}

Velmor::Result<Ed25519PrivateKey> LoadEd25519PrivateKey(std::filesystem::path const& path)
{
    auto bytes = TRY(ReadKeyFile(path));
    // Decoding comes before the wipe because it reads these bytes, and its result is kept so that
    // the wipe also happens when decoding fails.
    auto key = DecodeEd25519PrivateKey(bytes);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return WithPath(std::move(key), path);
}

// A public key is no secret, so unlike the private loader this one wipes nothing.
Velmor::Result<Ed25519PublicKey> LoadEd25519PublicKey(std::filesystem::path const& path)
{
    auto bytes = TRY(ReadKeyFile(path));
    return WithPath(DecodeEd25519PublicKey(bytes), path);
}

}
