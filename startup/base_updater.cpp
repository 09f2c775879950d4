/*
 * Passes each update event on to the matching std::function, testing it first because calling an
 * empty one throws std::bad_function_call. Nothing is queued, so the callback has run by the time
 * the method returns.
 */
#include "startup/base_updater.h"

// The last two parameters are scene finish, then update finish, but the members are declared the
// other way round; the initialisers follow the declarations, the order C++ uses.
BaseUpdater::BaseUpdater(std::function<void(std::string const&)> onMessage_, std::function<void(float)> onProgress_,
    std::function<void(std::string const&)> onVersion_, std::function<void(float)> onLoadSceneProgress_,
    std::function<void()> onLoadSceneFinish_, std::function<void(bool)> onUpdateFinish_)
    : onMessage(std::move(onMessage_))
    , onProgress(std::move(onProgress_))
    , onVersion(std::move(onVersion_))
    , onLoadSceneProgress(std::move(onLoadSceneProgress_))
    , onUpdateFinish(std::move(onUpdateFinish_))
    , onLoadSceneFinish(std::move(onLoadSceneFinish_))
{
}

void BaseUpdater::OnMessage(std::string const& msg)
{
    if (onMessage)
        onMessage(msg);
}

void BaseUpdater::OnProgress(float progress)
{
    if (onProgress)
        onProgress(progress);
}

void BaseUpdater::OnVersion(std::string const& ver)
{
    if (onVersion)
        onVersion(ver);
}

void BaseUpdater::OnLoadSceneProgress(float progress)
{
    if (onLoadSceneProgress)
        onLoadSceneProgress(progress);
}

void BaseUpdater::OnLoadSceneFinish()
{
    if (onLoadSceneFinish)
        onLoadSceneFinish();
}

void BaseUpdater::OnUpdateFinish(bool result)
{
    if (onUpdateFinish)
        onUpdateFinish(result);
}
