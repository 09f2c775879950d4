#pragma once

#include <memory>

namespace Web {
class WebRequest;
}

namespace Tolva {

// Progress probe of one loader's file read: the pending web request, set by the asynchronous bundle
// reader when it starts the request. Main thread.
struct WebLoadProgress {
    std::shared_ptr<Web::WebRequest> WeqOperation;

    // The request's progress 0..1, or 1 when there is none.
    float GetWebProgress() const;
};

}
