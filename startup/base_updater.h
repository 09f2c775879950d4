/*
 * Lets a caller listen to an update by supplying functions instead of deriving its own IUpdater.
 */
#pragma once

#include "startup/i_updater.h"

#include <functional>
#include <string>

// An update listener that forwards each operation to an optional callback; a missing callback makes
// the operation do nothing. Main thread.
class BaseUpdater : public IUpdater {
public:
    // The callbacks are public and tested afresh at each event, so one can be set, swapped or
    // cleared after construction and the next event uses the new value.
    std::function<void(std::string const&)> onMessage;
    std::function<void(float)> onProgress;
    std::function<void(std::string const&)> onVersion;
    std::function<void(float)> onLoadSceneProgress;
    std::function<void(bool)> onUpdateFinish;
    std::function<void()> onLoadSceneFinish;

    // All callbacks start empty, so events are ignored until a callback is assigned.
    BaseUpdater() = default;
    BaseUpdater(std::function<void(std::string const&)> onMessage_, std::function<void(float)> onProgress_,
        std::function<void(std::string const&)> onVersion_, std::function<void(float)> onLoadSceneProgress_,
        std::function<void()> onLoadSceneFinish_, std::function<void(bool)> onUpdateFinish_);

    void OnMessage(std::string const& msg) override;
    void OnProgress(float progress) override;
    void OnVersion(std::string const& ver) override;
    void OnLoadSceneProgress(float progress) override;
    void OnLoadSceneFinish() override;
    void OnUpdateFinish(bool result) override;
};
