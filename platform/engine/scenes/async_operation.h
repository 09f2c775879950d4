#pragma once

#include "platform/engine/scenes/scene.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_completion_source.h"

#include <functional>
#include <string>

namespace Engine {

// A scene opening (or closing) in progress, moved on by the frame loop. Main thread.
// progress(): 0 when asked for, 0.9 once the scene is built and waits for activation, 1 when done.
class AsyncOperation {
public:
    // While false, a built scene waits at progress 0.9 (and holds back the openings after it).
    bool allowSceneActivation = true;

    float progress() const { return _progress; }
    bool isDone() const { return _done; }
    // Empty on success; otherwise why the opening failed (also logged). Done operations only.
    std::string const& error() const { return _error; }
    // The scene opened (valid once done without error).
    Scene scene() const { return _scene; }

    // Completes when done, success or not (read error()). Never faults.
    Tasks::Task<> Completion() const { return _completed.GetTask(); }
    // Runs `callback` when done (at once if it is), inside the frame step that finishes it. A callback
    // that throws is written to the exception log.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

private:
    friend class SceneManager;
    friend struct SceneOperations;

    float _progress = 0;
    bool _done = false;
    std::string _error;
    Scene _scene;
    Tasks::TaskCompletionSource<> _completed;
};

}
