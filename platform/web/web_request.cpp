/*
 * Runs one GET per request object: the kind of URL selects curl, a file read on the thread pool or
 * an immediate error, and the outcome travels back to the main thread as posted work. Background
 * threads share the Transfer, whose atomics carry progress and abort, while the response and done
 * flag change through MainState::Complete. GetSync bypasses that state and blocks its caller
 * instead. A response can be read or taken only once the request is done, and releasing an
 * unfinished request also makes it done, with an error.
 */
#include "platform/web/web_request.h"

#include "platform/core/verify.h"
#include "platform/tasks/main_thread.h"
#include "platform/tasks/task_completion_source.h"
#include "platform/tasks/thread_pool.h"
#include "platform/web/curl_loop.h"
#include "platform/web/local_file.h"
#include "platform/web/location.h"

#include <cassert>
#include <future>

namespace Web {

namespace {

// The main thread's view of one request, shared with the completion posted from the background.
struct MainState {
    Response response;
    bool done = false;
    Tasks::TaskCompletionSource<> completion;

    void Complete(Response&& result)
    {
        // Releasing cannot recall a completion that is already posted, so the later of the two
        // calls is dropped and the completion source is set once.
        if (done)
            return; // released meanwhile
        response = std::move(result);
        done = true;
        // Comes last so that code continuing from the task finds done and the response already in
        // place.
        completion.SetResult();
    }
};

Response Unsupported(std::string const& url)
{
    Response response;
    response.error = "unsupported URL scheme: " + url;
    return response;
}

}

struct WebRequest::Impl {
    std::string url;
    Detail::Location::Kind kind;
    std::shared_ptr<Detail::Transfer> transfer;
    // Allocated apart from Impl because the posted completion may run after the request is
    // destroyed.
    std::shared_ptr<MainState> state = std::make_shared<MainState>();
};

WebRequest::WebRequest(std::unique_ptr<Impl> impl)
    : _impl(std::move(impl))
{
}

void WebRequest::CloseIdleConnections()
{
    Detail::CurlLoop::Instance().CloseIdleConnections();
}

WebRequest::~WebRequest()
{
    Release();
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, RequestOptions options)
{
    VERIFY(Tasks::MainThread::IsMainThread(), "WebRequest::Get off the main thread");
    auto location = Detail::Classify(url);
    auto impl = std::make_unique<Impl>();
    impl->url = url;
    impl->kind = location.kind;
    impl->transfer = std::make_shared<Detail::Transfer>(std::move(url), std::move(options));
    // Runs once, on the finishing thread: it hands its reference to the posted work, so that the
    // request's state is never released off the main thread.
    impl->transfer->onDone = [state = impl->state](Response&& result) mutable {
        // Moving the state out leaves onDone holding null, so a second call would post work that
        // dereferences null.
        Tasks::MainThread::Post([state = std::move(state), result = std::move(result)]() mutable { state->Complete(std::move(result)); });
    };

    // onDone is set before this point because another thread may finish the transfer as soon as it
    // is handed over.
    switch (location.kind) {
    case Detail::Location::Kind::Remote:
        Detail::CurlLoop::Instance().Start(impl->transfer);
        break;
    case Detail::Location::Kind::LocalFile:
        Tasks::ThreadPool::Submit([transfer = impl->transfer, path = std::move(location.path)] {
            auto result = Detail::ReadLocalFile(path, *transfer);
            // A release just after this check still lets onDone run; Complete then ignores the
            // result.
            if (!transfer->cancelled.load())
                transfer->onDone(std::move(result));
        });
        break;
    case Detail::Location::Kind::Unsupported:
        // Completes through the queue like every other request, never inside Get.
        impl->transfer->onDone(Unsupported(impl->url));
        break;
    }
    return std::make_shared<WebRequest>(std::move(impl));
}

Response WebRequest::GetSync(std::string url, RequestOptions options)
{
    auto location = Detail::Classify(url);
    if (location.kind == Detail::Location::Kind::Unsupported)
        return Unsupported(url);
    auto transfer = std::make_shared<Detail::Transfer>(std::move(url), std::move(options));
    if (location.kind == Detail::Location::Kind::LocalFile)
        return Detail::ReadLocalFile(location.path, *transfer);

    auto& loop = Detail::CurlLoop::Instance();
    assert(!loop.IsLoopThread() && "GetSync on the web I/O thread would wait for itself");
    auto promise = std::make_shared<std::promise<Response>>();
    auto result = promise->get_future();
    // The promise is shared because std::function needs a copyable callable and std::promise can
    // only be moved.
    transfer->onDone = [promise](Response&& response) { promise->set_value(std::move(response)); };
    loop.Start(std::move(transfer));
    return result.get();
}

std::string const& WebRequest::Url() const
{
    return _impl->url;
}

float WebRequest::Progress() const
{
    if (_impl->state->done)
        return 1.0f;
    auto announced = _impl->transfer->announced.load(std::memory_order_relaxed);
    // Covers an unknown length (-1) and an announced 0, which would otherwise be a division by
    // zero.
    if (announced <= 0)
        return 0.0f;
    auto received = _impl->transfer->received.load(std::memory_order_relaxed);
    // 50 of 200 bytes gives 0.25; 150 of an announced 100 is capped at 1.
    return std::min(1.0f, static_cast<float>(static_cast<double>(received) / static_cast<double>(announced)));
}

bool WebRequest::IsDone() const
{
    return _impl->state->done;
}

Tasks::Task<> WebRequest::Completion()
{
    return _impl->state->completion.GetTask();
}

Response const& WebRequest::GetResponse() const
{
    VERIFY(_impl->state->done, "GetResponse before the request is done");
    return _impl->state->response;
}

std::vector<uint8_t> WebRequest::TakeBody()
{
    VERIFY(_impl->state->done, "TakeBody before the request is done");
    // Moves the body out, so a second call returns an empty vector while the response's other
    // fields stay.
    return std::move(_impl->state->response.body);
}

void WebRequest::Release()
{
    auto& state = *_impl->state;
    if (state.done) {
        state.response.body = {};
        return;
    }
    if (_impl->kind == Detail::Location::Kind::Remote)
        Detail::CurlLoop::Instance().Cancel(_impl->transfer);
    else
        _impl->transfer->cancelled.store(true);
    Response released;
    released.error = "request released";
    // Completes within this call, so whoever awaits the task is not left waiting for a cancelled
    // transfer.
    state.Complete(std::move(released));
}

}
