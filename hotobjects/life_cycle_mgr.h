#pragma once

#include "hotobjects/hot_carrier.h"
#include "hotobjects/managed_dispatch.h"
#include "hotobjects/uuid.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/interp/bound_call.h"
#include "platform/interp/instance.h"
#include "platform/interp/type.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// The lifecycle scheduler: the one script component that receives the engine's fixed-step,
// per-frame and late-frame callbacks and, from them, makes the interpreted objects' deferred
// "OnEnable" and "Start" calls and their "FixedUpdate", "Update" and "LateUpdate" calls, and runs
// plain per-frame tasks. Main thread only; other threads go through Loom.
//
// While a pass walks a list, the list is only appended to (new items wait for the next pass) and
// removals only mark items; marked items are dropped once no pass walks the list. So a called
// method that removes items never makes the pass skip or repeat an item, nor read past the end.
// Kept lists are walked by a managed loop over the entry array, which tests each item's owner
// and pending bits at its turn through words the engine and the scheduler keep current, and hands
// every other item back to be run here at its turn: the order is the list's, exactly.
class LifeCycleMgr final : public Engine::ScriptComponent {
public:
    // The object an item belongs to: an interpreted instance, or a task's identifier.
    struct ItemObject {
        Interp::Instance instance;
        std::optional<Uuid> taskId;
        int32_t hash = 0;

        static ItemObject Of(Interp::Instance instance);
        static ItemObject Task(Uuid id);
        bool IsPresent() const { return taskId || !instance.IsNone(); }
        // The same object, or a task of the same identifier.
        bool Matches(ItemObject const& other) const;
    };

    // A parameterless interpreted method of the item's instance; binding happens at the first call.
    struct MethodCall {
        Interp::Domain* domain = nullptr;
        Interp::Method method;
        Interp::BoundCall bound;
        bool bindFailed = false;
        // The slot of the method's delegate in the domain's managed loop: -2 not tried yet, -1 not
        // bindable (called one by one instead).
        ManagedDispatch* dispatch = nullptr;
        int32_t slot = -2;
        // Calls it on `target` (always the item's instance); a managed error comes back as the error.
        Interp::Result<void> Invoke(Interp::Instance const& target);
        // The slot, binding it on first use; -1 when the call goes through Invoke.
        int32_t Slot(Interp::Instance const& target);
        MethodCall() = default;
        MethodCall(MethodCall const&) = delete;
        MethodCall& operator=(MethodCall const&) = delete;
        ~MethodCall();
    };

    // What the ignore predicates ask of an instance, kept in one word per instance so that a
    // pass reads it at each item's turn: in which pending sets it is, and whether in `_instances`.
    struct PendingBits : std::enable_shared_from_this<PendingBits> {
        static constexpr uint32_t kAwake = 1, kEnable = 2, kStart = 4, kInstances = 8;
        static constexpr uint32_t kPending = kAwake | kEnable | kStart;
        Interp::Instance instance;
        int32_t hash = 0;
        // The word in the scheduler's bits table (one dense array the managed loop indexes).
        uint32_t slot = 0;
        std::vector<uint32_t>* table = nullptr;
        uint32_t& Bits() { return (*table)[slot]; }
    };

    enum class ConditionKind : uint8_t { Always, Owner, InstanceObject, Custom };

    struct LifeCycleItem {
        LifeCycleItem(ItemObject itemInstance, std::function<void()> action, std::function<bool()> cond);

        ItemObject ItemInstance;
        std::function<void()> Action;
        std::function<bool()> ExecuteCondition;
        // What a pass evaluates without going through the callables: the method of a method item
        // and the kind of its condition (the owner of an Owner condition).
        std::unique_ptr<MethodCall> call;
        // The instance's pending bits, shared by its items; null for tasks and none.
        std::shared_ptr<PendingBits> pending;
        ConditionKind conditionKind = ConditionKind::Custom;
        Engine::Ref<Engine::SceneObject> owner;
        // Removed while a pass walked the list; dropped after the pass.
        bool removed = false;
        // Position in its list (kept by compaction).
        size_t index = 0;

        bool Condition() const;
    };

    // What a pass reads of every item, in one array beside the items, laid out for the managed
    // loop too (platform/interp/managed/Velmor.Core/Dispatch.cs): the owner's active word and the
    // stamp it holds while the owner is active (stamp 0: the condition is not an owner's), the
    // instance's pending bits, and the method's slot in the managed loop.
    struct HotEntry {
        static constexpr int32_t kUnbound = -2;
        static constexpr int32_t kNative = -1;
        static constexpr int32_t kNoMethod = -3;
        uint64_t stamp = 0;
        int32_t slot = kUnbound;
        uint32_t word = 0;
        uint32_t bits = 0;
        uint8_t removed = 0;
    };
    static_assert(sizeof(HotEntry) == 24);

    // A list of items with its monitor. Removal marks items (found through an index by object) and
    // the marked ones are dropped once no pass walks the list and enough of them gathered.
    struct ItemList {
        std::vector<std::unique_ptr<LifeCycleItem>> items;
        std::vector<HotEntry> hot;
        // hot.data(), for the managed loop, which reads it again after every call.
        HotEntry* hotData = nullptr;
        // The managed loop of the domain whose methods the entries' slots hold.
        ManagedDispatch* dispatch = nullptr;
        std::unordered_multimap<uint64_t, LifeCycleItem*> byObject;
        std::recursive_mutex monitor;
        int passDepth = 0;
        size_t removedCount = 0;

        // Items not removed.
        size_t size() const { return items.size() - removedCount; }
        bool empty() const { return size() == 0; }
        void Append(std::unique_ptr<LifeCycleItem> item);
        // Removes every item of the object (or of the task's identifier).
        void Remove(ItemObject const& obj);
        void MarkRemoved(LifeCycleItem& item);
        bool HasTask(Uuid const& id) const;
        void Clear();
        // Drops the marked items when no pass walks the list (`always`, or once they are many).
        void Compact(bool always);
    };

    using IgnorePredicate = bool (*)(LifeCycleMgr&, LifeCycleItem const&);

    // Creates the scheduler's scene object "LifeCycleMgr" (surviving scene changes) unless a
    // scheduler exists. The boot calls it before the hot code's set-up entry. Main thread.
    static void Initialize();
    // The one scheduler, or null.
    static LifeCycleMgr* Instance();

    // Method items: `method` is a parameterless interpreted method of the instance's class, or none
    // (the item then calls nothing). Adding twice gives two items. Main thread.
    void AddAwakeItem(Interp::Instance const& instance, Interp::Method method);
    void AddOnEnableItem(Interp::Instance const& instance, Interp::Method method);
    void AddStartItem(Interp::Instance const& instance, Interp::Method method);
    // Per-step items; without `parent` their condition is the instance's own scene object being
    // active in the hierarchy, with it that owner's.
    void AddUpdateItem(Interp::Instance const& instance, Interp::Method method);
    void AddUpdateItem(Interp::Instance const& instance, Interp::Method method, Engine::SceneObject* parent);
    void AddLateUpdateItem(Interp::Instance const& instance, Interp::Method method);
    void AddLateUpdateItem(Interp::Instance const& instance, Interp::Method method, Engine::SceneObject* parent);
    void AddFixedUpdateItem(Interp::Instance const& instance, Interp::Method method);
    void AddFixedUpdateItem(Interp::Instance const& instance, Interp::Method method, Engine::SceneObject* parent);
    // A per-frame task: always run, or while `condition` yields true. The identifier is a fresh
    // version-4 UUID (with a condition, one no task of the list holds). Main thread.
    Uuid AddUpdateTask(std::function<void()> action);
    Uuid AddUpdateTask(std::function<void()> action, std::function<bool()> condition);
    // Remove every item of the instance (or the task of that identifier) from the list.
    void RemoveUpdateItem(ItemObject const& instance);
    void RemoveUpdateItem(Interp::Instance const& instance) { RemoveUpdateItem(ItemObject::Of(instance)); }
    void RemoveUpdateItem(Uuid const& taskId) { RemoveUpdateItem(ItemObject::Task(taskId)); }
    void RemoveLateUpdateItem(ItemObject const& instance);
    void RemoveLateUpdateItem(Interp::Instance const& instance) { RemoveLateUpdateItem(ItemObject::Of(instance)); }
    void RemoveFixedUpdateItem(ItemObject const& instance);
    void RemoveFixedUpdateItem(Interp::Instance const& instance) { RemoveFixedUpdateItem(ItemObject::Of(instance)); }
    // Empties every list and pending set; the scheduler keeps running (hot reload). Main thread.
    void Reset();

    // Engine callbacks.
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "Velmor.Core.LifeCycleMgr"; }

    // What the lists hold (tests and benchmarks).
    size_t AwakeItemCount() const { return _awakeItems.size(); }
    size_t EnableItemCount() const { return _enableItems.size(); }
    size_t StartItemCount() const { return _startItems.size(); }
    size_t UpdateItemCount() const { return _updateItems.size(); }
    size_t LateUpdateItemCount() const { return _lateUpdateItems.size(); }
    size_t FixedUpdateItemCount() const { return _fixedUpdateItems.size(); }
    size_t PendingCount() const { return _awakeObjs + _enableObjs + _startObjs; }

    LifeCycleMgr();
    ~LifeCycleMgr() override;

private:
    std::unique_ptr<LifeCycleItem> MethodItem(Interp::Instance const& instance, Interp::Method method, ConditionKind kind, Engine::SceneObject* owner);
    // The instance's bits, made on first use and shared by all its items.
    std::shared_ptr<PendingBits> BitsOf(ItemObject const& obj);
    void ExecuteItems(ItemList& items, bool removeAfterInvoke, IgnorePredicate ignoreCondition);
    // One item at its turn through the callables (what the managed loop hands back).
    void ExecuteItem(ItemList& list, size_t index, bool removeAfterInvoke, IgnorePredicate ignoreCondition);
    static bool IgnoreWithoutInInstances(LifeCycleMgr& self, LifeCycleItem const& item);
    static bool IgnoreWithInInstances(LifeCycleMgr& self, LifeCycleItem const& item);
    static bool InInstances(LifeCycleMgr& self, LifeCycleItem const& item);
    static uint32_t IgnoreMask(IgnorePredicate ignoreCondition);
    IgnorePredicate CurrentIgnore() const;
    void AddInstance(LifeCycleItem const& item, bool unique);
    // Puts the item's instance in a pending set, and takes every instance of `_instances` out of one.
    void AddPending(LifeCycleItem const& item, uint32_t bit, size_t& members);
    void ClearPending(size_t& members, uint32_t bit, std::recursive_mutex& monitor);
    void ClearInstances();

    // A second scheduler, waiting for its destruction.
    bool _duplicate = false;

    // Declared first: the items' shared bits leave them when the lists go. Word 0 (tasks, none)
    // stays 0; `_bitsBase` is the table's data for the managed loop, which reads it every item.
    std::unordered_multimap<int32_t, PendingBits*> _bitsByHash;
    std::vector<uint32_t> _bitsTable { 0 };
    uint32_t* _bitsBase = _bitsTable.data();
    std::vector<uint32_t> _freeBits;
    std::vector<std::shared_ptr<PendingBits>> _instances;
    ItemList _awakeItems;
    ItemList _enableItems;
    ItemList _startItems;
    ItemList _fixedUpdateItems;
    ItemList _updateItems;
    ItemList _lateUpdateItems;
    // The pending sets: an instance is in one while its word holds the set's bit; these count the
    // members.
    size_t _awakeObjs = 0;
    size_t _enableObjs = 0;
    size_t _startObjs = 0;
    std::recursive_mutex _awakeObjsMonitor;
    std::recursive_mutex _enableObjsMonitor;
    std::recursive_mutex _startObjsMonitor;
};

}
