/*
 * Spreads file writes over frames. Add appends data to the queue of a file name and starts one
 * WriteTask for that name, which then wakes each frame, takes the oldest data and hands it to the
 * queue's action. AtomicFileWriter makes an action that writes to disk. Queues and routines are
 * keyed by the same file name string.
 */
#include "game/tool/coroutine_pool.h"

#include "content/format/atomic_file.h"
#include "host/log/log.h"
#include "platform/core/process_state.h"
#include "platform/engine/objects/object.h"

namespace Game::Tool {

namespace {

Engine::Ref<CoroutinePool>& InstanceRef()
{
    static Engine::Ref<CoroutinePool> instance;
    return instance;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Game::Tool::CoroutinePool", Velmor::ProcessState::Stage::Facades, [] { CoroutinePool::ResetStatics(); });

// A relative path of plain names: nothing absolute, no "..", so it stays inside the directory.
bool IsPlainRelative(std::filesystem::path const& path)
{
    // On Windows a path like C:a.json has a root name without being absolute, and joining it would
    // leave the directory.
    if (path.empty() || path.is_absolute() || path.has_root_name())
        return false;
    // A trailing slash gives an empty last part, so saves/ is refused while saves/a.json passes.
    for (auto const& part : path)
        if (part == ".." || part == "." || part.empty())
            return false;
    return true;
}

}

CoroutinePool* CoroutinePool::Instance()
{
    return InstanceRef().Get();
}

void CoroutinePool::ResetStatics()
{
    InstanceRef() = nullptr;
}

void CoroutinePool::Awake()
{
    InstanceRef() = this;
}

void CoroutinePool::Add(std::string const& fileName, std::vector<uint8_t> data, WriteTaskData::WriteAction writeAction)
{
    auto [entry, made] = jsonWriteQueues.try_emplace(fileName);
    if (made)
        entry->second.writeAction = std::move(writeAction);
    entry->second.writeList.push_back(std::move(data));
    if (!_routines.contains(fileName))
        _routines[fileName] = StartCoroutine(WriteTask(fileName));
}

// fileName is taken by value because the coroutine outlives the Add call whose reference it came
// from.
Engine::Routine CoroutinePool::WriteTask(std::string fileName)
{
    for (;;) {
        // A write queued in a frame happens in a later one.
        co_await Engine::WaitForNextFrame {};
        auto found = jsonWriteQueues.find(fileName);
        // An idle routine keeps waiting instead of ending, since Add starts no second one for a
        // name it has in _routines.
        if (found == jsonWriteQueues.end() || found->second.writeList.empty() || !found->second.writeAction)
            continue;
        std::vector<uint8_t> data = std::move(found->second.writeList.front());
        // Removed before the action runs, so an action that queues the same file again appends
        // behind the remaining writes.
        found->second.writeList.pop_front();
        // Copied: the action may queue more writes, which may move the map's entries.
        auto action = found->second.writeAction;
        action(fileName, data);
    }
}

WriteTaskData::WriteAction CoroutinePool::AtomicFileWriter(std::filesystem::path directory)
{
    return [directory = std::move(directory)](std::string const& fileName, std::vector<uint8_t> const& data) {
        std::filesystem::path relative(fileName);
        if (!IsPlainRelative(relative)) {
            Velmor::Core::Log::PrintError("写入文件失败: " + fileName + ": not a relative path inside " + directory.string());
            return;
        }
        auto written = Tolva::WriteFileAtomically(directory / relative, data);
        if (!written)
            Velmor::Core::Log::PrintError("写入文件失败: " + (directory / relative).string() + ": " + written.GetError().message);
    };
}

}
