#pragma once

#include "platform/web/transfer.h"

#include <memory>

namespace Web::Detail {

// The one I/O thread: drives a curl multi handle (connection reuse, HTTP/1.1 and 2, many transfers
// in flight) and finishes each transfer by calling its onDone on that thread.
class CurlLoop {
public:
    // The process-wide loop, started on first use and stopped at exit.
    static CurlLoop& Instance();

    // Queues a transfer of an http(s) URL. Any thread.
    void Start(std::shared_ptr<Transfer> transfer);
    // Aborts a queued or running transfer; its onDone is not called any more. Any thread.
    void Cancel(std::shared_ptr<Transfer> transfer);
    // Transfers queued after this never reuse a connection opened before it: idle connections close
    // at once, busy ones when no transfer uses them any more. Any thread.
    void CloseIdleConnections();

    // True on the I/O thread (where blocking on a transfer would deadlock).
    bool IsLoopThread() const;

    ~CurlLoop();
    CurlLoop(CurlLoop const&) = delete;
    CurlLoop& operator=(CurlLoop const&) = delete;

private:
    CurlLoop();
    struct State;
    std::unique_ptr<State> _state;
};

}
