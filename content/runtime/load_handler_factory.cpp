/*
 * Handles come from a shared pool in the content state or are built new, and either way Init runs
 * before the caller gets one, so a reused handle is set up for its new path and package just as a
 * fresh one is. GetLoadHandler takes from the front of the pool and EnterPool appends at the back.
 */
#include "content/runtime/load_handler_factory.h"

#include "content/runtime/asset_component_state.h"
#include "content/runtime/load_handler.h"

namespace Tolva {

std::shared_ptr<LoadHandler> LoadHandlerFactory::GetLoadHandler(std::string assetPath, std::string bundlePackageName, bool haveHandler, bool isPool)
{
    auto& pool = ContentState().loadHandlerPool;
    // With isPool false the waiting handles stay where they are and a new one is built.
    if (isPool && !pool.empty()) {
        auto handler = std::move(pool.front());
        pool.pop_front();
        handler->Init(std::move(assetPath), std::move(bundlePackageName), haveHandler);
        return handler;
    }
    return CreateLoadHandler(std::move(assetPath), std::move(bundlePackageName), haveHandler, isPool);
}

std::shared_ptr<LoadHandler> LoadHandlerFactory::CreateLoadHandler(std::string assetPath, std::string bundlePackageName, bool haveHandler, bool isPool)
{
    auto handler = std::make_shared<LoadHandler>(isPool);
    handler->Init(std::move(assetPath), std::move(bundlePackageName), haveHandler);
    return handler;
}

void LoadHandlerFactory::EnterPool(std::shared_ptr<LoadHandler> loadHandler)
{
    ContentState().loadHandlerPool.push_back(std::move(loadHandler));
}

size_t LoadHandlerFactory::PoolCount()
{
    return ContentState().loadHandlerPool.size();
}

void LoadHandlerFactory::Reset()
{
    ContentState().loadHandlerPool.clear();
}

}
