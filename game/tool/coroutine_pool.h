#pragma once

#include "platform/core/result.h"
#include "platform/engine/lifecycle/routine.h"
#include "platform/engine/objects/script_component.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Game::Tool {

// One file's queue of writes.
struct WriteTaskData {
    using WriteAction = std::function<void(std::string const& fileName, std::vector<uint8_t> const& data)>;
    std::deque<std::vector<uint8_t>> writeList; // oldest first
    WriteAction writeAction;
};

// Serialises writes per file name: writes to one file happen in the order queued, at most one per
// frame, starting the frame after they were queued; files do not wait for each other. The newest
// pool is Instance. Its routines stop with the component. Main thread.
class CoroutinePool final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Tool.CoroutinePool"; }

    static CoroutinePool* Instance();

    std::map<std::string, WriteTaskData> jsonWriteQueues;

    // Queues one write. The first action given for a file name is the one used for it.
    void Add(std::string const& fileName, std::vector<uint8_t> data, WriteTaskData::WriteAction writeAction);
    // The file's write routine (Add starts it once per file name).
    Engine::Routine WriteTask(std::string fileName);

    // A write action that puts each array whole under `directory`/fileName: a temporary file,
    // synced, then renamed over the old one, so a failed write leaves the previous file whole. A
    // failure, or a file name that is not a plain relative path inside the directory, is logged
    // naming the file.
    static WriteTaskData::WriteAction AtomicFileWriter(std::filesystem::path directory);

    static void ResetStatics();

    void Awake() override;

private:
    std::map<std::string, Engine::Coroutine> _routines;
};

}
