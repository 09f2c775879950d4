#pragma once

#include "content/runtime/asset_component.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace Tolva {

// The one context behind the content runtime's static facades (AssetComponent, the handle pool and
// ids, the timed waits). AssetComponent::Reset replaces it. Main thread.
struct AssetComponentState {
    RuntimeInfoRegistry bundleNameToRuntimeInfo;
    LoaderPool preUnLoadPool;
    LoaderPool trueUnLoadPool;
    float timer = 0;
    std::deque<std::shared_ptr<TimerAwait>> timerAwaitQueue;
    std::deque<std::shared_ptr<TimerAwait>> timerFactoryQueue;
    Velmor::Event<float> downLoadAction;
    std::deque<std::shared_ptr<LoadHandler>> loadHandlerPool;
    uint32_t handlerIdCounter = 0;
    // Reads, bundle creations and asset requests still running; kept across Reset, since they end
    // after it.
    int inFlight = 0;
};

// Counts one asynchronous operation as running while it lives.
class InFlight {
public:
    InFlight();
    ~InFlight();
    InFlight(InFlight const&) = delete;
    InFlight& operator=(InFlight const&) = delete;
};

AssetComponentState& ContentState();

}
