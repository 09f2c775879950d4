/*
 * Streams a download's body into a partial file beside its final name, keeping the length, CRC and
 * optional SHA-256 in step with the bytes written. Open either continues a partial whose info line
 * matches the expectation or truncates it. For each response Begin then settles where the body
 * starts, and Write appends it. Verify compares the totals, and Rename puts the file in place. The
 * descriptor doubles as the open state: whichever method closes it or hands it over leaves -1
 * behind, which turns a later Close into a no-op.
 */
#include "content/update/partial_download.h"

#include "content/format/verify_helper.h"
#include "platform/core/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tolva {

namespace {

constexpr std::string_view kPartialPrefix = ".velmor-dl-";
constexpr std::string_view kInfoTag = "velmor-partial";

std::string ErrnoText(std::string_view what, std::filesystem::path const& path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// The line a partial is matched by. Size 1000, CRC 42 and validator "abc" give
// "velmor-partial|1000|42|abc" and a line feed; without a CRC the third field is "-".
std::string InfoText(ExpectedFile const& expected, std::string_view validator)
{
    std::string text(kInfoTag);
    text += "|" + std::to_string(expected.Size) + "|" + (expected.Crc ? std::to_string(*expected.Crc) : std::string("-")) + "|";
    // A validator is a header value: it holds no line feed, but keep the file one line whatever.
    for (char c : validator)
        if (c != '\n' && c != '\r')
            text += c;
    text += '\n';
    return text;
}

// The validator recorded for a partial of exactly this expectation, or none. An info file is the
// one line written here; a longer file, or one cut before its line feed, is none.
std::optional<std::string> ReadInfo(std::filesystem::path const& path, ExpectedFile const& expected)
{
    constexpr size_t kMaxLine = 4096;
    auto bytes = Velmor::ReadRegularFile(path.string(), kMaxLine + 1);
    if (!bytes)
        return std::nullopt;
    std::string_view text(reinterpret_cast<char const*>(bytes->data()), bytes->size());
    auto end = text.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    auto line = text.substr(0, end);
    // With an empty validator the text ends in "|" once the line feed is gone, so the comparison
    // covers whole fields: a recorded size of 1000 does not pass for 100.
    auto prefix = InfoText(expected, "");
    prefix.pop_back(); // the line feed
    if (!line.starts_with(prefix))
        return std::nullopt;
    // This may be an empty string, which still differs from none: a partial whose server sent no
    // validator can be continued.
    return std::string(line.substr(prefix.size()));
}

// Repeats pwrite because one call may take fewer bytes than asked. The explicit offset makes the
// descriptor's own position irrelevant, so truncating needs no seek afterwards. On false, errno
// still holds the reason for the caller.
bool WriteAll(int fd, uint8_t const* data, size_t size, uint64_t offset)
{
    while (size > 0) {
        ssize_t written = ::pwrite(fd, data, size, off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
        offset += uint64_t(written);
    }
    return true;
}

}

// Wider than its name: an I/O error and a read-only file system count too. DiskError uses it to
// set _diskFailed, which stays set from then on.
bool IsDiskFullError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO || error == EROFS;
}

// The partial shares the final file's directory because rename cannot cross file systems.
// "a.bundle" becomes ".velmor-dl-a.bundle.part".
std::filesystem::path PartialDownload::PartialPath(std::filesystem::path const& finalPath)
{
    return finalPath.parent_path() / (std::string(kPartialPrefix) + finalPath.filename().string() + ".part");
}

std::filesystem::path PartialDownload::InfoPath(std::filesystem::path const& finalPath)
{
    return finalPath.parent_path() / (std::string(kPartialPrefix) + finalPath.filename().string() + ".info");
}

// Takes ownership of `fd`. The partial path is built from _finalPath, which must therefore stay
// declared before it.
PartialDownload::PartialDownload(std::filesystem::path finalPath, ExpectedFile expected, int fd)
    : _finalPath(std::move(finalPath))
    , _partialPath(PartialPath(_finalPath))
    , _expected(expected)
    , _fd(fd)
    , _crc(VerifyHelper::kInitialRegister)
{
    if (_expected.Sha256)
        _sha256.emplace();
}

// Dropping the last reference still records a pending info line through Close, so the bytes can be
// continued later.
PartialDownload::~PartialDownload()
{
    Close();
}

Velmor::Result<std::shared_ptr<PartialDownload>> PartialDownload::Open(std::filesystem::path finalPath, ExpectedFile expected, bool mayResume)
{
    auto directory = finalPath.parent_path();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
        return Velmor::Error { "cannot create " + directory.string() + ": " + error.message() };
    auto partialPath = PartialPath(finalPath);
    auto infoPath = InfoPath(finalPath);

    auto validator = mayResume ? ReadInfo(infoPath, expected) : std::nullopt;
    int fd = -1;
    // There is no O_CREAT here: an info file whose partial has gone makes the open fail, and the
    // code below starts afresh.
    if (validator)
        fd = ::open(partialPath.c_str(), O_RDWR | O_CLOEXEC);
    bool resumed = fd >= 0;
    if (!resumed) {
        // Without mayResume there is no info file to remove; each remove locks the directory.
        if (mayResume)
            std::filesystem::remove(infoPath, error);
        // O_TRUNC drops leftover bytes that no matching info line vouches for.
        fd = ::open(partialPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            int failure = errno;
            return Velmor::Error { ErrnoText("cannot create", partialPath, failure) };
        }
        // The blocks are taken now, on this thread, rather than by the write-back of a sync that
        // other downloads' creates and renames wait for. Where it fails (no room, no support) the
        // writes say so, as without it.
        if (expected.Crc && expected.Size > 0)
            (void)::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(expected.Size));
    }
    // From here the object owns the descriptor, so an early return below closes it through the
    // destructor.
    std::shared_ptr<PartialDownload> partial(new PartialDownload(std::move(finalPath), expected, fd));
    if (!resumed)
        return partial;

    // Continue the CRC over what an earlier run wrote.
    partial->_validator = std::move(*validator);
    partial->_infoOnDisk = true;
    std::vector<uint8_t> buffer(size_t(1) << 20);
    while (true) {
        // The space reserved when the partial was created did not change the file's size, so
        // reading ends after the bytes really written and not at the expected size.
        ssize_t got = ::pread(fd, buffer.data(), buffer.size(), off_t(partial->_length));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // An unreadable partial is no basis to continue from.
            TRY(partial->Reset());
            break;
        }
        if (got == 0)
            break;
        partial->_crc = VerifyHelper::UpdateCRC32(partial->_crc, { buffer.data(), size_t(got) });
        if (partial->_sha256)
            partial->_sha256->Update({ buffer.data(), size_t(got) });
        partial->_length += uint64_t(got);
    }
    // A partial longer than announced cannot be the start of the wanted file. One of exactly the
    // announced length is kept, and Verify can judge it.
    if (expected.Crc && partial->_length > uint64_t(expected.Size))
        TRY(partial->Reset());
    return partial;
}

uint32_t PartialDownload::Crc() const
{
    return _crc;
}

// Truncates first: if that fails, the length and checksums still describe the bytes in the file.
// _validator stays as it was, but Begin records a new one whenever the length is 0.
Velmor::Result<void> PartialDownload::Reset()
{
    if (::ftruncate(_fd, 0) != 0)
        return Velmor::Error { DiskError("cannot truncate", errno) };
    _length = 0;
    _crc = VerifyHelper::kInitialRegister;
    if (_sha256)
        _sha256->Reset();
    return {};
}

std::string PartialDownload::DiskError(std::string_view what, int error)
{
    if (IsDiskFullError(error))
        _diskFailed = true;
    return ErrnoText(what, _partialPath, error);
}

// The line feed is written last, so a process killed midway leaves a line that ReadInfo refuses.
Velmor::Result<void> PartialDownload::WriteInfo()
{
    auto text = InfoText(_expected, _validator);
    auto path = InfoPath(_finalPath);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Velmor::Error { DiskError("cannot write", errno) };
    bool written = WriteAll(fd, reinterpret_cast<uint8_t const*>(text.data()), text.size(), 0);
    // Saved before close, which may overwrite errno.
    int error = errno;
    ::close(fd);
    if (!written)
        return Velmor::Error { DiskError("cannot write", error) };
    _infoPending = false;
    _infoOnDisk = true;
    return {};
}

// Returns an empty string to go on, or the reason for refusing the response; Write does the same.
std::string PartialDownload::Begin(long status, uint64_t offset, std::string_view validator)
{
    if (status == 206) {
        if (offset != _length) {
            auto reset = Reset();
            return "the server resumed at byte " + std::to_string(offset) + " instead of " + std::to_string(_length)
                + (reset ? std::string() : "; " + reset.GetError().message);
        }
    } else if (_length > 0) {
        // The whole file again (a server that ignores ranges, or a file that changed): start over.
        if (auto reset = Reset(); !reset)
            return reset.GetError().message;
    }
    // The length test matters for a fresh file without a validator: the two empty strings are
    // equal, yet no info has been recorded.
    if (_length == 0 || validator != _validator) {
        _validator = validator;
        _infoPending = true;
        // A small file's info waits for Close; a later response may change it again meanwhile.
        bool eager = !_expected.Crc || _expected.Size >= kEagerInfoBytes;
        // A file without an announced CRC is recorded at once whatever its size. With a CRC,
        // 1048576 bytes are recorded now and 1048575 wait.
        if (eager) {
            if (auto written = WriteInfo(); !written)
                return written.GetError().message;
        }
    }
    return {};
}

std::string PartialDownload::Write(std::span<uint8_t const> bytes)
{
    if (Stopped())
        return "the update was cancelled";
    // Checked before writing, so an overlong body does not reach the disk. With 1000 announced and
    // 990 present, a chunk of 10 passes and one of 11 is refused.
    if (_expected.Crc && _length + bytes.size() > uint64_t(_expected.Size))
        return "the body is longer than the " + std::to_string(_expected.Size) + " bytes the version log announces";
    if (!WriteAll(_fd, bytes.data(), bytes.size(), _length))
        return DiskError("cannot write", errno);
    // The CRC, digest and length move on together, after the whole chunk is written. A failed
    // write leaves them at the previous chunk, and the next write starts at that same offset.
    _crc = VerifyHelper::UpdateCRC32(_crc, bytes);
    if (_sha256)
        _sha256->Update(bytes);
    _length += bytes.size();
    _received += bytes.size();
    return {};
}

Velmor::Result<void> PartialDownload::Verify()
{
    if (!_expected.Crc)
        return {};
    // A short file keeps its bytes so that another request can continue it, whereas the mismatches
    // below reset it because its content is wrong.
    if (_length != uint64_t(_expected.Size))
        return Velmor::Error { "received " + std::to_string(_length) + " bytes, the version log announces " + std::to_string(_expected.Size) };
    if (_crc != *_expected.Crc) {
        // Copied for the message, since Reset puts the register back to its initial value.
        auto crc = _crc;
        TRY(Reset());
        return Velmor::Error { "received data with CRC " + std::to_string(crc) + ", the version log announces " + std::to_string(*_expected.Crc) };
    }
    // The constructor creates _sha256 exactly when a digest is expected, so the dereference is
    // valid here.
    if (_expected.Sha256 && _sha256->Digest() != *_expected.Sha256) {
        TRY(Reset());
        return Velmor::Error { "received data whose SHA-256 is not the signed one" };
    }
    return {};
}

// Replaces an existing final file in one step, so readers of the name see either the old file or
// the new one. If it fails, the partial stays under its own name, but its descriptor is closed.
Velmor::Result<void> PartialDownload::Rename()
{
    CloseWritten();
    if (::rename(_partialPath.c_str(), _finalPath.c_str()) != 0) {
        int error = errno;
        return Velmor::Error { ErrnoText("cannot replace", _finalPath, error) };
    }
    // Skips a directory operation for files whose info was never written.
    if (_infoOnDisk) {
        std::error_code ignored;
        std::filesystem::remove(InfoPath(_finalPath), ignored);
    }
    return {};
}

// Leaving -1 behind gives the descriptor a single owner: neither CloseWritten nor the destructor
// closes it again.
int PartialDownload::ReleaseWritten()
{
    return std::exchange(_fd, -1);
}

void PartialDownload::CloseWritten()
{
    if (_fd >= 0)
        ::close(std::exchange(_fd, -1));
}

// Does nothing after CloseWritten, ReleaseWritten or Rename, so no info file appears for a file
// already on its way into place.
void PartialDownload::Close()
{
    if (_fd < 0)
        return;
    CloseWritten();
    // Without its info a partial is started over; losing that is no reason to fail.
    if (_infoPending && _length > 0)
        (void)WriteInfo();
}

// Clearing the pending flag first keeps Close from writing an info file that would be removed
// straight away. Files that do not exist are no error here.
void PartialDownload::Discard()
{
    _infoPending = false;
    Close();
    std::error_code ignored;
    std::filesystem::remove(_partialPath, ignored);
    std::filesystem::remove(InfoPath(_finalPath), ignored);
}

}
