/*
 * Generates an Ed25519 key pair and stores both halves as PEM in two new files.
 * WriteSigningKeyFiles checks the names and does the generating and encoding before it touches the
 * disk, so a failure there leaves nothing behind. CreateFile then writes the private key first and
 * the public key second, and a failed public key takes the private file with it.
 */
#include "content/pack/signing_key_files.h"

#include "platform/crypto/ed25519.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Tolva::Pack {

namespace {

// Creates the file (never replacing one) with `mode` and writes `text`.
Velmor::Result<void> CreateFile(std::filesystem::path const& path, std::string const& text, mode_t mode)
{
    // O_EXCL refuses an existing path in the same step that would create it, and the mode holds
    // from creation on, so a 0600 key is at no moment readable by others.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return Velmor::Error { "cannot create " + path.string() + ": " + std::strerror(errno) };
    size_t done = 0;
    // write may take fewer bytes than asked: of 119 bytes, a first result of 100 leaves 19 to be
    // written from offset 100.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Built before close and unlink, since either may change errno.
            auto message = "cannot write " + path.string() + ": " + std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            return Velmor::Error { message };
        }
        done += size_t(n);
    }
    if (close(fd) != 0)
        return Velmor::Error { "cannot write " + path.string() + ": " + std::strerror(errno) };
    return {};
}

}

Velmor::Result<SigningKeyFiles> WriteSigningKeyFiles(std::string const& prefix)
{
    if (prefix.empty())
        return Velmor::Error { "an output prefix is needed" };
    SigningKeyFiles files { prefix + ".key", prefix + ".pub" };
    std::error_code error;
    // Reports an existing name early; the O_EXCL in CreateFile still decides if a file appears
    // after this check.
    for (auto const& path : { files.privateKey, files.publicKey }) {
        if (std::filesystem::exists(path, error))
            return Velmor::Error { path.string() + " already exists; not overwriting it" };
    }
    auto pair = TRY(Crypto::GenerateEd25519KeyPair());
    auto privatePem = TRY(Crypto::EncodeEd25519PrivateKey(pair.privateKey, Crypto::KeyFormat::Pem));
    auto publicPem = TRY(Crypto::EncodeEd25519PublicKey(pair.publicKey, Crypto::KeyFormat::Pem));
    TRY(CreateFile(files.privateKey, privatePem, 0600));
    auto writtenPublic = CreateFile(files.publicKey, publicPem, 0644);
    if (!writtenPublic) {
        unlink(files.privateKey.c_str());
        return writtenPublic.GetError();
    }
    return files;
}

}
