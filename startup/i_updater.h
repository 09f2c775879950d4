#pragma once

#include <string>

// Listener of one update, called on the main thread in the order of the update's steps.
class IUpdater {
public:
    virtual ~IUpdater() = default;
    // A status line changed.
    virtual void OnMessage(std::string const& msg) = 0;
    // Download progress, 0 to 1.
    virtual void OnProgress(float progress) = 0;
    // The version line is known.
    virtual void OnVersion(std::string const& ver) = 0;
    // The game scene's opening advanced.
    virtual void OnLoadSceneProgress(float progress) = 0;
    // The game scene has opened.
    virtual void OnLoadSceneFinish() = 0;
    // The update phase ended (true) or was abandoned from the error dialog (false).
    virtual void OnUpdateFinish(bool result) = 0;
};
