/*
 * Serves the managed side of the write pool and the JSON tables. Pool calls resolve the proxy
 * through Pool, copy byte arrays across with BytesOf and ManagedBytes, and store a file's action
 * as an AtomicWrite or a ManagedWrite, the types PoolWriteAction later tells apart. Tables cross
 * as JSON text, not as objects. A bad proxy or missing data comes back as a managed exception; a
 * queued write runs after its call has returned and can only log.
 */
#include "game/tool/tool_calls.h"

#include "game/managed_proxy.h"
#include "game/tool/coroutine_pool.h"
#include "game/tool/json_load_from_file.h"
#include "platform/engine/application.h"
#include "platform/engine/log/debug.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_exception_info.h"
#include "platform/interp/instance.h"
#include "platform/interp/internal_calls.h"
#include "platform/interp/value.h"

#include <array>

namespace Game::Tool {

namespace {

// One queued write holds at most this much: a save file, not a download.
constexpr size_t kMaxWriteBytes = 64u << 20;

Interp::Error Missing()
{
    return Interp::Error::Managed("Engine.MissingReferenceException", "the engine object no longer exists");
}

Interp::Result<CoroutinePool*> Pool(MonoObject* proxy)
{
    auto* pool = NativeOf<CoroutinePool>(proxy);
    if (!pool)
        return Missing();
    return pool;
}

Interp::Result<std::vector<uint8_t>> BytesOf(MonoObject* array)
{
    auto* domain = Interp::Domain::Calling();
    if (!domain || !array)
        return Interp::Error::Managed("System.ArgumentNullException", "no data");
    auto elements = TRY(domain->ArrayElements(Interp::Value(Interp::Instance(array))));
    // The limit is 64 * 1048576 = 67108864 bytes; an array of exactly that size still passes.
    // Checked before the native buffer is reserved.
    if (elements.size() > kMaxWriteBytes)
        return Interp::Error::Managed("System.ArgumentException", "a write of " + std::to_string(elements.size()) + " bytes is over the limit of " + std::to_string(kMaxWriteBytes));
    std::vector<uint8_t> bytes;
    bytes.reserve(elements.size());
    // An element that yields no byte becomes 0, so the length and the later positions stay the
    // same.
    for (auto const& element : elements)
        bytes.push_back(element.AsNumber<uint8_t>().value_or(0));
    return bytes;
}

Interp::Result<Interp::Instance> ManagedBytes(Interp::Domain& domain, std::vector<uint8_t> const& bytes)
{
    std::vector<Interp::Value> elements(bytes.begin(), bytes.end());
    return domain.CreateArray(domain.FindType("System.Byte"), elements);
}

// The managed write action of one file: runs in the domain that queued it. After a hot reload the
// older domain's writes are dropped with a warning rather than run on code that is gone.
struct ManagedWrite {
    // Compared with the running domain before action is used, because the instance belongs to the
    // domain with this id.
    int domainId;
    Interp::Instance action;

    void operator()(std::string const& fileName, std::vector<uint8_t> const& data) const
    {
        // Current and not Calling: the pool's routine runs this in a later frame, outside the
        // internal call that queued it.
        auto* domain = Interp::Domain::Current();
        if (!domain || domain->Id() != domainId) {
            Engine::Debug::LogWarning("CoroutinePool: the write of " + fileName + " was dropped: the game code that queued it was reloaded");
            return;
        }
        auto bytes = ManagedBytes(*domain, data);
        // WriteTask has already removed the data from its queue, so a failure here or in the call
        // below is logged and not retried.
        if (!bytes) {
            Engine::Debug::LogException(Interp::ToExceptionInfo(bytes.GetError()));
            return;
        }
        std::array<Interp::Value, 2> arguments { Interp::Value(fileName), Interp::Value(bytes.Value()) };
        auto called = domain->Invoke(Interp::Value(action), "Invoke", arguments);
        if (!called)
            Engine::Debug::LogException(Interp::ToExceptionInfo(called.GetError()));
    }
};

// CoroutinePool.AtomicWrite: the write stays native.
struct AtomicWrite {
    // Wrapped in a named type because std::function::target finds a callable by its exact type,
    // and PoolWriteAction could not name a lambda's.
    WriteTaskData::WriteAction write;

    void operator()(std::string const& fileName, std::vector<uint8_t> const& data) const { write(fileName, data); }
};

MonoObject* PoolInstance()
{
    return ProxyOf(CoroutinePool::Instance());
}

Interp::Result<void> PoolAdd(MonoObject* proxy, std::string fileName, MonoObject* data, MonoObject* action, bool atomic)
{
    // Both conversions come before Add, so a lost pool or bad data queues nothing.
    auto* pool = TRY(Pool(proxy));
    auto bytes = TRY(BytesOf(data));
    WriteTaskData::WriteAction write;
    // atomic wins over a given action. With neither, write stays empty and WriteTask leaves the
    // data queued. Only the first Add for a name decides, as the pool ignores later actions.
    if (atomic)
        write = AtomicWrite { CoroutinePool::AtomicFileWriter(Engine::Application::persistentDataPath()) };
    else if (action)
        write = ManagedWrite { Interp::Domain::Calling()->Id(), Interp::Instance(action) };
    pool->Add(fileName, std::move(bytes), std::move(write));
    return {};
}

Interp::Result<MonoObject*> PoolFileNames(MonoObject* proxy)
{
    auto* pool = TRY(Pool(proxy));
    auto* domain = Interp::Domain::Calling();
    std::vector<Interp::Value> names;
    // Sorted by name, as the map is. Names whose writes are all done still appear, since WriteTask
    // pops data but keeps the entry.
    for (auto const& [name, queue] : pool->jsonWriteQueues)
        names.emplace_back(name);
    auto array = TRY(domain->CreateArray(domain->FindType("System.String"), names));
    return array.Get();
}

Interp::Result<WriteTaskData const*> Queue(MonoObject* proxy, std::string const& fileName)
{
    auto* pool = TRY(Pool(proxy));
    auto found = pool->jsonWriteQueues.find(fileName);
    // Null is a success here, for a name with no entry; callers turn it into a count of 0 or an
    // error of their own.
    return found == pool->jsonWriteQueues.end() ? nullptr : &found->second;
}

Interp::Result<int32_t> PoolQueuedCount(MonoObject* proxy, std::string fileName)
{
    auto const* queue = TRY(Queue(proxy, fileName));
    return queue ? int32_t(queue->writeList.size()) : 0;
}

Interp::Result<MonoObject*> PoolQueued(MonoObject* proxy, std::string fileName, int32_t index)
{
    auto const* queue = TRY(Queue(proxy, fileName));
    // Index 0 is the next write to go out, and the indexes shift down by one after each write.
    if (!queue || index < 0 || size_t(index) >= queue->writeList.size())
        return Interp::Error::Managed("System.ArgumentOutOfRangeException", "no write " + std::to_string(index) + " queued for " + fileName);
    auto bytes = TRY(ManagedBytes(*Interp::Domain::Calling(), queue->writeList[size_t(index)]));
    return bytes.Get();
}

Interp::Result<MonoObject*> PoolWriteAction(MonoObject* proxy, std::string fileName, uint8_t* atomic)
{
    auto const* queue = TRY(Queue(proxy, fileName));
    *atomic = queue && queue->writeAction.target<AtomicWrite>() ? 1 : 0;
    auto const* managed = queue ? queue->writeAction.target<ManagedWrite>() : nullptr;
    // An action of another domain is reported as null, as its instance belongs to that domain.
    return managed && managed->domainId == Interp::Domain::Calling()->Id() ? managed->action.Get() : nullptr;
}

Interp::Result<void> WriteAtomically(std::string fileName, MonoObject* data)
{
    auto bytes = TRY(BytesOf(data));
    // Writes during the call, past the queue, so writes already queued for the same name go out
    // after this one. A disk failure is only logged.
    CoroutinePool::AtomicFileWriter(Engine::Application::persistentDataPath())(fileName, bytes);
    return {};
}

// The table's JSON text written back by the reader; null for a missing table that is no error.
Interp::Result<std::optional<std::string>> LoadTable(std::string msg, bool missingIsError)
{
    auto failed = [](Velmor::Error const& error) {
        // The message text selects the type: GetJsonData's missing-table message gives
        // FileNotFoundException, a parse failure FormatException.
        return Interp::Error::Managed(error.message.find("does not exist") != std::string::npos ? "System.IO.FileNotFoundException" : "System.FormatException", error.message);
    };
    // The flag also picks the cache: GetJsonData treats a missing table as an error, GetData
    // returns null for it.
    if (missingIsError) {
        auto data = JsonLoadFromFile::GetJsonData(msg);
        if (!data)
            return failed(data.GetError());
        return std::optional<std::string>(data.Value()->dump());
    }
    auto result = JsonLoadFromFile::GetData(msg);
    if (!result)
        return failed(result.GetError());
    if (!result.Value())
        return std::optional<std::string>();
    return std::optional<std::string>(result.Value()->data().dump());
}

}

void RegisterToolCalls()
{
    using Interp::InternalCalls;
    InternalCalls::Add<&LoadTable>("Game.Tool.JsonLoadFromFile::LoadNative");
    InternalCalls::Add<&PoolInstance>("Game.Tool.CoroutinePool::GetInstanceNative");
    InternalCalls::Add<&PoolAdd>("Game.Tool.CoroutinePool::AddNative");
    InternalCalls::Add<&PoolFileNames>("Game.Tool.CoroutinePool::GetFileNames");
    InternalCalls::Add<&PoolQueuedCount>("Game.Tool.CoroutinePool::GetQueuedCount");
    InternalCalls::Add<&PoolQueued>("Game.Tool.CoroutinePool::GetQueued");
    InternalCalls::Add<&PoolWriteAction>("Game.Tool.CoroutinePool::GetWriteAction");
    InternalCalls::Add<&WriteAtomically>("Game.Tool.CoroutinePool::WriteAtomicallyNative");
}

}
