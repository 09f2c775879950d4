#pragma once

#include "platform/core/result.h"
#include "platform/crypto/sha256.h"
#include "platform/web/web_request.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Tolva {

// What a version log announces for a file: the size, and the CRC when the record has one.
struct ExpectedFile {
    int64_t Size = 0;
    std::optional<uint32_t> Crc;
    // The signed SHA-256, for a package with a public key.
    std::optional<Crypto::Sha256Digest> Sha256;
};

// A bundle file being downloaded: its bytes stream into ".velmor-dl-" + name + ".part" beside the
// final name, with the CRC computed on the way, and an info file beside it records the expected
// size, CRC and the server's validator, so that an interrupted download (a dropped connection, a
// killed process) continues where it stopped. The info file of a small file is written only when
// the partial is kept (Close): creating and removing one per file would cost more than fetching
// a small file again after a killed process. Finish verifies the whole file and renames it into
// place only when size and CRC match.
//
// Threads: Open and Finish block (run them on the pool); Begin and Write are called by the web I/O
// thread while a request runs; everything else on whichever thread owns the download between
// requests. Never two at a time.
class PartialDownload final : public Web::BodySink {
public:
    // The partial and info files of a final path.
    static std::filesystem::path PartialPath(std::filesystem::path const& finalPath);
    static std::filesystem::path InfoPath(std::filesystem::path const& finalPath);

    // Opens (creating the directory when missing) the partial file of `finalPath`. A partial left
    // for the same size and CRC is kept and its CRC recomputed; any other is started over.
    // `mayResume` false: the caller knows that no info file is there (a listing of the directory),
    // so none is looked for; each lookup waits on the directory's lock while others create and rename.
    static Velmor::Result<std::shared_ptr<PartialDownload>> Open(std::filesystem::path finalPath, ExpectedFile expected, bool mayResume = true);

    ~PartialDownload() override;

    // Bytes in the partial file: where the next request starts.
    uint64_t Length() const { return _length; }
    // The validator of the response that started the partial file; empty when none was given.
    std::string const& Validator() const { return _validator; }
    // True once a write failed for a reason of the disk (full, a file-size limit, an I/O error):
    // retrying cannot help.
    bool DiskFailed() const { return _diskFailed; }
    // Bytes written by responses since the last call (for speed samples).
    uint64_t TakeReceived() { return std::exchange(_received, 0); }
    uint32_t Crc() const;
    // False once Finish renamed the file (or failed past the point of return) or Close ran.
    bool IsOpen() const { return _fd >= 0; }

    // Web::BodySink: a 200 starts the file over; a 206 must continue exactly at Length().
    std::string Begin(long status, uint64_t offset, std::string_view validator) override;
    std::string Write(std::span<uint8_t const> bytes) override;

    // Once set, writes fail, which ends the request in flight.
    void StopWhen(std::shared_ptr<std::atomic<bool> const> flag) { _stop = std::move(flag); }
    bool Stopped() const { return _stop && _stop->load(); }

    // Starts over from an empty partial file.
    Velmor::Result<void> Reset();

    // Checks size and CRC against what was expected; a CRC mismatch starts the partial file over.
    Velmor::Result<void> Verify();
    // Closes the descriptor of a file whose bytes are all written and verified; Rename works by
    // name. Unlike Close, it keeps no info file: the file is about to go in place.
    void CloseWritten();
    // As CloseWritten, but hands the descriptor to the caller, who closes it; -1 when closed.
    int ReleaseWritten();
    // Closes the file and renames it over the final path (durable once its file system is synced
    // afterwards). The info file goes.
    Velmor::Result<void> Rename();
    std::filesystem::path const& FinalPath() const { return _finalPath; }
    std::filesystem::path const& PartialFilePath() const { return _partialPath; }

    // Closes and removes the partial and info files.
    void Discard();

    // Closes the partial file and keeps it for a later run (with its info file).
    void Close();

    // Files at least this large record their info as soon as their response begins.
    static constexpr int64_t kEagerInfoBytes = int64_t(1) << 20;

private:
    PartialDownload(std::filesystem::path finalPath, ExpectedFile expected, int fd);
    Velmor::Result<void> WriteInfo();
    std::string DiskError(std::string_view what, int error);

    std::filesystem::path _finalPath;
    std::filesystem::path _partialPath;
    ExpectedFile _expected;
    int _fd = -1;
    uint64_t _length = 0;
    uint64_t _received = 0;
    uint32_t _crc;
    std::optional<Crypto::Sha256> _sha256;
    std::string _validator;
    bool _diskFailed = false;
    bool _infoPending = false;
    bool _infoOnDisk = false;
    std::shared_ptr<std::atomic<bool> const> _stop;
};

// True for errors that say the disk cannot take more (full, quota, a file-size limit, I/O).
bool IsDiskFullError(int error);

}
