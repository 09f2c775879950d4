#include "platform/web/curl_loop.h"

#include "platform/core/verify.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cctype>
#include <charconv>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Web::Detail {

namespace {

using Clock = std::chrono::steady_clock;

// Reasons the loop itself ends a transfer before curl does.
enum class Abort { None, SizeCap, Stall, Slow, Deadline, OutOfMemory, Sink };

// A transfer while curl drives it. I/O thread only.
struct Active {
    std::shared_ptr<Transfer> transfer;
    CURL* easy = nullptr;
    CURLSH* pool = nullptr; // the connection pool it draws from
    std::vector<uint8_t> body;
    uint64_t bodyBytes = 0; // of the current response, kept or handed to the sink
    std::string reason;     // reason phrase of the last status line
    std::string etag;
    std::string lastModified;
    std::optional<uint64_t> rangeStart; // from a Content-Range header
    std::string sinkError;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Clock::time_point started;
    Clock::time_point lastActivity;
    Clock::time_point windowStart; // of the low-speed window
    uint64_t windowBytes = 0;      // bodyBytes when the window started
    uint64_t cap = UINT64_MAX;
    bool connected = false;
    bool reserved = false;
    Abort abort = Abort::None;
};

std::string_view HeaderValue(std::string_view line, std::string_view name)
{
    if (line.size() <= name.size() || line[name.size()] != ':')
        return {};
    for (size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return {};
    }
    auto value = line.substr(name.size() + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    return value;
}

// "bytes START-END/TOTAL": the start, or none for anything else.
std::optional<uint64_t> ContentRangeStart(std::string_view value)
{
    if (!value.starts_with("bytes "))
        return std::nullopt;
    value.remove_prefix(6);
    uint64_t start = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), start);
    if (error != std::errc {} || end == value.data() + value.size() || *end != '-')
        return std::nullopt;
    return start;
}

// A hostile Content-Length must not reserve the machine's memory up front; past this the body
// grows as bytes really arrive.
constexpr uint64_t kReserveLimit = uint64_t(1) << 30;
constexpr long kBufferSize = 512 * 1024;
constexpr size_t kIdleHandles = 64;

// A large body is written once, front to back, into fresh memory. Faulting it in 2 MiB pages instead
// of 4 KiB ones, and letting a pool thread fault (and zero) those pages ahead of the writer, keeps the
// I/O thread from spending its time in the kernel. Prefaulting changes no bytes, so it is harmless
// even if the body is freed before the pool gets to it (the call then fails or faults in memory
// that is about to be used anyway).
void PrepareLargeBody(uint8_t* data, size_t size)
{
    constexpr uintptr_t kHugePage = 2 << 20;
    if (size < 2 * kHugePage)
        return;
    auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (end <= begin)
        return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    Tasks::ThreadPool::Submit([begin, end] {
        constexpr uintptr_t kStep = 8 * kHugePage;
        for (auto at = begin; at < end; at += kStep)
            if (::madvise(reinterpret_cast<void*>(at), std::min(kStep, end - at), MADV_POPULATE_WRITE) != 0)
                return;
    });
}

// Takes the size of a 2xx body from its headers: progress gets its total and the body its room,
// so it is never reallocated while it arrives.
// A sink instead learns where the body starts. False when the sink refused the response.
bool OnHeadersDone(Active& active)
{
    active.reserved = true;
    long status = 0;
    curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t announced = -1;
    curl_easy_getinfo(active.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (status < 200 || status > 299)
        return true;
    // A body announced over the cap fails before any of it arrives.
    if (announced >= 0 && static_cast<uint64_t>(announced) > active.cap) {
        active.abort = Abort::SizeCap;
        return false;
    }
    if (auto const& sink = active.transfer->options.sink) {
        if (announced >= 0)
            active.transfer->announced.store(announced, std::memory_order_relaxed);
        uint64_t offset = status == 206 && active.rangeStart ? *active.rangeStart : 0;
        active.sinkError = sink->Begin(status, offset, active.etag.empty() ? active.lastModified : active.etag);
        if (!active.sinkError.empty()) {
            active.abort = Abort::Sink;
            return false;
        }
        return true;
    }
    if (announced < 0)
        return true;
    active.transfer->announced.store(announced, std::memory_order_relaxed);
    auto want = std::min({ static_cast<uint64_t>(announced), active.cap, kReserveLimit });
    try {
        active.body.reserve(want);
    } catch (std::bad_alloc const&) {
        // Growing as the bytes come may still work.
        return true;
    }
    PrepareLargeBody(active.body.data(), active.body.capacity());
    return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& active = *static_cast<Active*>(user);
    size_t length = size * count;
    active.lastActivity = Clock::now();
    if (!active.reserved && !OnHeadersDone(active))
        return 0;
    if (active.bodyBytes + length > active.cap) {
        active.abort = Abort::SizeCap;
        return 0;
    }
    auto bytes = reinterpret_cast<uint8_t const*>(data);
    if (auto const& sink = active.transfer->options.sink) {
        active.sinkError = sink->Write({ bytes, length });
        if (!active.sinkError.empty()) {
            active.abort = Abort::Sink;
            return 0;
        }
    } else {
        try {
            active.body.insert(active.body.end(), bytes, bytes + length);
        } catch (std::bad_alloc const&) {
            active.abort = Abort::OutOfMemory;
            return 0;
        }
    }
    active.bodyBytes += length;
    active.transfer->received.store(active.bodyBytes, std::memory_order_relaxed);
    return length;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& active = *static_cast<Active*>(user);
    size_t length = size * count;
    active.lastActivity = Clock::now();
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new response (after a redirect or an interim reply): take its reason and size afresh.
        active.reserved = false;
        active.reason.clear();
        active.etag.clear();
        active.lastModified.clear();
        active.rangeStart.reset();
        auto code = line.find(' ');
        auto reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
        if (reason != std::string_view::npos) {
            auto text = line.substr(reason + 1);
            while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
                text.remove_suffix(1);
            active.reason = text;
        }
    } else if (line == "\r\n" || line == "\n") {
        if (!OnHeadersDone(active))
            return 0;
    } else if (auto etag = HeaderValue(line, "etag"); !etag.empty()) {
        active.etag = etag;
    } else if (auto modified = HeaderValue(line, "last-modified"); !modified.empty()) {
        active.lastModified = modified;
    } else if (auto range = HeaderValue(line, "content-range"); !range.empty()) {
        active.rangeStart = ContentRangeStart(range);
    }
    return length;
}

// Called once the connection is up (new or reused), right before the request goes out: from here on
// the stall limit applies instead of the connect timeout.
int OnConnected(void* user, char*, char*, int, int)
{
    auto& active = *static_cast<Active*>(user);
    active.connected = true;
    active.lastActivity = Clock::now();
    active.windowStart = active.lastActivity;
    active.windowBytes = active.bodyBytes;
    return CURL_PREREQFUNC_OK;
}

std::string WithDetail(std::string text, char const* detail)
{
    if (detail && *detail) {
        std::string_view view(detail);
        while (!view.empty() && (view.back() == '\n' || view.back() == '\r'))
            view.remove_suffix(1);
        text += " (";
        text += view;
        text += ")";
    }
    return text;
}

std::string HttpStatusText(long status, std::string const& reason)
{
    auto text = "HTTP " + std::to_string(status);
    if (!reason.empty())
        text += " " + reason;
    return text;
}

std::string Describe(Active const& active, CURLcode code, long status)
{
    auto const& options = active.transfer->options;
    switch (active.abort) {
    case Abort::SizeCap:
        return "body exceeds the size cap of " + std::to_string(active.cap) + " bytes";
    case Abort::Stall:
        return "stalled: no data for " + std::to_string(options.stallTimeout.count()) + " ms";
    case Abort::Slow:
        return "too slow: fewer than " + std::to_string(options.lowSpeedBytes) + " bytes in " + std::to_string(options.lowSpeedWindow.count()) + " ms";
    case Abort::Deadline:
        return "took longer than " + std::to_string(options.deadline.count()) + " ms";
    case Abort::OutOfMemory:
        return "out of memory after " + std::to_string(active.body.size()) + " bytes";
    case Abort::Sink:
        return active.sinkError;
    case Abort::None:
        break;
    }
    char const* detail = active.errorBuffer[0] ? active.errorBuffer : curl_easy_strerror(code);
    switch (code) {
    case CURLE_HTTP_RETURNED_ERROR:
        return HttpStatusText(status, active.reason);
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl_easy_getinfo(active.easy, CURLINFO_OS_ERRNO, &osError);
        return WithDetail(osError == ECONNREFUSED ? "connection refused" : "cannot connect", detail);
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        return WithDetail("cannot resolve host", detail);
    case CURLE_OPERATION_TIMEDOUT:
        if (!active.connected)
            return WithDetail("connect timeout after " + std::to_string(options.connectTimeout.count()) + " ms", detail);
        return WithDetail("timed out", detail);
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: {
        auto announced = active.transfer->announced.load();
        auto text = "connection dropped after " + std::to_string(active.bodyBytes);
        if (announced >= 0)
            text += " of " + std::to_string(announced);
        return WithDetail(text + " bytes", detail);
    }
    case CURLE_PEER_FAILED_VERIFICATION:
        return WithDetail("TLS certificate verification failed", detail);
    case CURLE_SSL_CONNECT_ERROR:
        return WithDetail("TLS handshake failed", detail);
    case CURLE_TOO_MANY_REDIRECTS:
        return WithDetail("too many redirects", detail);
    case CURLE_UNSUPPORTED_PROTOCOL:
        return WithDetail("unsupported protocol", detail);
    case CURLE_URL_MALFORMAT:
        return WithDetail("malformed URL", detail);
    default:
        return WithDetail(curl_easy_strerror(code), active.errorBuffer);
    }
}

}

struct CurlLoop::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Transfer>> starts;   // guarded by mutex
    std::vector<std::shared_ptr<Transfer>> cancels;  // guarded by mutex
    bool stopping = false;                           // guarded by mutex
    bool closeIdle = false;                          // guarded by mutex
    std::atomic<bool> polling { false };             // the loop is in (or about to enter) its wait

    CURLM* multi = nullptr;
    std::thread thread;
    std::thread::id threadId;

    // I/O thread only.
    std::unordered_map<Transfer*, std::unique_ptr<Active>> active;
    std::vector<CURL*> idle;
    // Connections live in share handles, one per generation: new transfers draw from the newest;
    // an older one is cleaned up (closing its connections) once its last transfer is gone.
    CURLSH* pool = nullptr;
    std::unordered_map<CURLSH*, size_t> poolUsers;

    void Run();
    CURLSH* NewPool();
    void RetirePool();
    void Leave(Active& record);
    void Begin(std::shared_ptr<Transfer> transfer);
    void Finish(Active& active, CURLcode code, bool removeHandle);
    void Drop(Transfer* transfer);
    void Recycle(CURL* easy);
    void CheckStalls(Clock::time_point now);
    long NextWaitMs(Clock::time_point now);
};

CurlLoop& CurlLoop::Instance()
{
    // Completions post to the main-thread queue and large bodies use the pool, so both must outlive
    // the loop: touching them first makes them the older statics.
    Tasks::MainThread::IsMainThread();
    Tasks::ThreadPool::ThreadCount();
    static CurlLoop loop;
    return loop;
}

CurlLoop::CurlLoop()
    : _state(std::make_unique<State>())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _state->multi = curl_multi_init();
    VERIFY(_state->multi, "curl_multi_init failed");
    // Keep enough idle connections for many parallel downloads from one server.
    curl_multi_setopt(_state->multi, CURLMOPT_MAXCONNECTS, 64L);
    curl_multi_setopt(_state->multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    _state->thread = std::thread([state = _state.get()] { state->Run(); });
    _state->threadId = _state->thread.get_id();
}

CurlLoop::~CurlLoop()
{
    {
        std::lock_guard lock(_state->mutex);
        _state->stopping = true;
    }
    curl_multi_wakeup(_state->multi);
    _state->thread.join();
    curl_multi_cleanup(_state->multi);
    curl_global_cleanup();
}

void CurlLoop::Start(std::shared_ptr<Transfer> transfer)
{
    {
        std::lock_guard lock(_state->mutex);
        if (!_state->stopping) {
            _state->starts.push_back(std::move(transfer));
            transfer = nullptr;
        }
    }
    if (transfer) {
        Response response;
        response.error = "web requests are shut down";
        transfer->onDone(std::move(response));
        return;
    }
    // A loop that is not waiting sees the start before it waits again (it checks under the mutex
    // after raising the flag), so only a waiting loop needs the wake-up and its two system calls.
    if (_state->polling.load())
        curl_multi_wakeup(_state->multi);
}

void CurlLoop::CloseIdleConnections()
{
    {
        std::lock_guard lock(_state->mutex);
        _state->closeIdle = true;
    }
    curl_multi_wakeup(_state->multi);
}

void CurlLoop::Cancel(std::shared_ptr<Transfer> transfer)
{
    transfer->cancelled.store(true);
    {
        std::lock_guard lock(_state->mutex);
        _state->cancels.push_back(std::move(transfer));
    }
    curl_multi_wakeup(_state->multi);
}

bool CurlLoop::IsLoopThread() const
{
    return std::this_thread::get_id() == _state->threadId;
}

void CurlLoop::State::Run()
{
    std::vector<std::shared_ptr<Transfer>> newStarts;
    std::vector<std::shared_ptr<Transfer>> newCancels;
    bool stop = false;
    pool = NewPool();
    while (!stop) {
        bool renew = false;
        {
            std::lock_guard lock(mutex);
            newStarts.swap(starts);
            newCancels.swap(cancels);
            stop = stopping;
            renew = std::exchange(closeIdle, false);
        }
        if (renew) {
            RetirePool();
            pool = NewPool();
        }
        for (auto& transfer : newStarts)
            if (!transfer->cancelled.load())
                Begin(std::move(transfer));
        newStarts.clear();
        for (auto& transfer : newCancels)
            Drop(transfer.get());
        newCancels.clear();
        if (stop)
            break;

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Active* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            Finish(*done, message->data.result, true);
        }
        auto now = Clock::now();
        CheckStalls(now);
        polling.store(true);
        bool pending = false;
        {
            std::lock_guard lock(mutex);
            pending = !starts.empty() || !cancels.empty() || closeIdle || stopping;
        }
        if (!pending)
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(NextWaitMs(now)), nullptr);
        polling.store(false);
    }

    // Nobody waits forever on a loop that is gone.
    while (!active.empty()) {
        auto& first = *active.begin()->second;
        std::strncpy(first.errorBuffer, "web requests are shut down", CURL_ERROR_SIZE - 1);
        Finish(first, CURLE_ABORTED_BY_CALLBACK, true);
    }
    {
        std::lock_guard lock(mutex);
        newStarts.swap(starts);
    }
    for (auto& transfer : newStarts) {
        Response response;
        response.error = "web requests are shut down";
        if (!transfer->cancelled.load())
            transfer->onDone(std::move(response));
    }
    for (auto* easy : idle)
        curl_easy_cleanup(easy);
    idle.clear();
    RetirePool();
}

CURLSH* CurlLoop::State::NewPool()
{
    // Only this thread touches the pools, so they need no locks.
    CURLSH* share = curl_share_init();
    VERIFY(share, "curl_share_init failed");
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    poolUsers.emplace(share, 0);
    return share;
}

void CurlLoop::State::RetirePool()
{
    if (poolUsers.at(pool) == 0) {
        poolUsers.erase(pool);
        curl_share_cleanup(pool);
    }
    pool = nullptr;
}

// Detaches a transfer that is out of the multi handle from its pool, cleaning up an old pool that
// nobody uses any more.
void CurlLoop::State::Leave(Active& record)
{
    curl_easy_setopt(record.easy, CURLOPT_SHARE, static_cast<CURLSH*>(nullptr));
    auto found = poolUsers.find(record.pool);
    if (--found->second == 0 && record.pool != pool) {
        poolUsers.erase(found);
        curl_share_cleanup(record.pool);
    }
    record.pool = nullptr;
}

void CurlLoop::State::Begin(std::shared_ptr<Transfer> transfer)
{
    CURL* easy = nullptr;
    if (!idle.empty()) {
        easy = idle.back();
        idle.pop_back();
    } else {
        easy = curl_easy_init();
    }
    auto owned = std::make_unique<Active>();
    auto& record = *owned;
    record.transfer = std::move(transfer);
    record.easy = easy;
    record.started = record.lastActivity = record.windowStart = Clock::now();
    auto const& options = record.transfer->options;
    if (options.maxBytes)
        record.cap = *options.maxBytes;

    curl_easy_setopt(easy, CURLOPT_URL, record.transfer->url.c_str());
    curl_easy_setopt(easy, CURLOPT_SHARE, pool);
    record.pool = pool;
    ++poolUsers.at(pool);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &record);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &record);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &record);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &record);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, record.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Only the web: a redirect must never turn a download into a local file read.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Velmor");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    if (!options.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    if (options.rangeFrom) {
        auto range = std::to_string(*options.rangeFrom) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str()); // curl copies option strings
        if (!options.ifRange.empty()) {
            record.headers = curl_slist_append(nullptr, ("If-Range: " + options.ifRange).c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, record.headers);
        }
    }

    auto* key = record.transfer.get();
    active.emplace(key, std::move(owned));
    if (auto code = curl_multi_add_handle(multi, easy); code != CURLM_OK) {
        std::strncpy(record.errorBuffer, curl_multi_strerror(code), CURL_ERROR_SIZE - 1);
        Finish(record, CURLE_FAILED_INIT, false);
    }
}

void CurlLoop::State::Finish(Active& record, CURLcode code, bool removeHandle)
{
    long status = 0;
    curl_easy_getinfo(record.easy, CURLINFO_RESPONSE_CODE, &status);
    Response response;
    response.status = status;
    response.validator = record.etag.empty() ? record.lastModified : record.etag;
    // Without a range only the whole file is an answer: a 206 or a 204 carries something else.
    bool wanted = record.transfer->options.rangeFrom ? status == 200 || status == 206 : status == 200;
    if (record.abort != Abort::None || code != CURLE_OK) {
        response.error = Describe(record, code, status);
        response.transportFailure = record.abort == Abort::Stall || record.abort == Abort::Slow || record.abort == Abort::Deadline
            || (record.abort == Abort::None && code != CURLE_HTTP_RETURNED_ERROR);
    } else if (!wanted) {
        response.error = HttpStatusText(status, record.reason);
    } else {
        response.success = true;
        response.body = std::move(record.body);
    }

    if (removeHandle)
        curl_multi_remove_handle(multi, record.easy);
    curl_slist_free_all(std::exchange(record.headers, nullptr));
    Leave(record);
    Recycle(record.easy);
    auto transfer = std::move(record.transfer);
    active.erase(transfer.get()); // record is gone from here on
    if (!transfer->cancelled.load())
        transfer->onDone(std::move(response));
}

void CurlLoop::State::Drop(Transfer* transfer)
{
    auto found = active.find(transfer);
    if (found == active.end())
        return; // finished already, or never started
    curl_multi_remove_handle(multi, found->second->easy);
    curl_slist_free_all(std::exchange(found->second->headers, nullptr));
    Leave(*found->second);
    Recycle(found->second->easy);
    active.erase(found);
}

// Easy handles are kept for reuse: a reset keeps their TLS session cache.
void CurlLoop::State::Recycle(CURL* easy)
{
    if (idle.size() < kIdleHandles) {
        curl_easy_reset(easy);
        idle.push_back(easy);
    } else {
        curl_easy_cleanup(easy);
    }
}

void CurlLoop::State::CheckStalls(Clock::time_point now)
{
    std::vector<Active*> stalled;
    for (auto& [key, record] : active) {
        auto const& options = record->transfer->options;
        auto limit = options.stallTimeout;
        if (options.deadline.count() > 0 && now - record->started >= options.deadline) {
            record->abort = Abort::Deadline;
        } else if (record->connected && limit.count() > 0 && now - record->lastActivity >= limit) {
            record->abort = Abort::Stall;
        } else if (record->connected && options.lowSpeedBytes > 0 && options.lowSpeedWindow.count() > 0
            && now - record->windowStart >= options.lowSpeedWindow) {
            if (record->bodyBytes - record->windowBytes < options.lowSpeedBytes)
                record->abort = Abort::Slow;
            record->windowStart = now;
            record->windowBytes = record->bodyBytes;
        }
        if (record->abort != Abort::None)
            stalled.push_back(record.get());
    }
    for (auto* record : stalled)
        Finish(*record, CURLE_OK, true);
}

long CurlLoop::State::NextWaitMs(Clock::time_point now)
{
    long wait = 1000;
    long curlWait = -1;
    curl_multi_timeout(multi, &curlWait);
    if (curlWait >= 0)
        wait = std::min(wait, curlWait);
    auto until = [&](Clock::time_point at) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count() + 1;
        wait = std::min(wait, std::max(0L, static_cast<long>(left)));
    };
    for (auto& [key, record] : active) {
        auto const& options = record->transfer->options;
        if (options.deadline.count() > 0)
            until(record->started + options.deadline);
        if (!record->connected)
            continue;
        if (options.stallTimeout.count() > 0)
            until(record->lastActivity + options.stallTimeout);
        if (options.lowSpeedBytes > 0 && options.lowSpeedWindow.count() > 0)
            until(record->windowStart + options.lowSpeedWindow);
    }
    return wait;
}

}
