/*
 * Runs the life-cycle methods of interpreted instances, and update tasks, from the engine's
 * FixedUpdate, Update and LateUpdate. LateUpdate drains the awake, enable and start lists, whose
 * items run once; the other three lists are walked again on every step. The items of an instance
 * share one set of bits, which tells a pass to skip an instance that is still starting up.
 * ExecuteItems lets the managed dispatch run what it can and takes the rest through ExecuteItem.
 * Removal only marks an item, and a list is compacted when no pass is walking it.
 */
#include "hotobjects/life_cycle_mgr.h"

#include "hotobjects/hot_object_calls.h"
#include "hotobjects/tools.h"
#include "host/log/managed_error.h"
#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/log_handler.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/runtime.h"

#include <algorithm>

namespace Velmor::Core {

namespace {

// What is shared beyond one component: the current scheduler and the two skip tests that
// CurrentIgnore chooses from. The process-state reset below puts all of it back to the defaults.
struct SchedulerState {
    Engine::Ref<LifeCycleMgr> instance;
    LifeCycleMgr::IgnorePredicate ignoreWithoutInInstances = nullptr;
    LifeCycleMgr::IgnorePredicate ignoreWithInInstances = nullptr;
};

// A function-local static is built on first use, so it does not depend on the order in which
// static initializers run.
SchedulerState& State()
{
    static SchedulerState state;
    return state;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::LifeCycleMgr", Velmor::ProcessState::Stage::Facades, [] { State() = {}; });

// Holds a list's monitor and pass depth for one pass; drops the marked items once no pass walks it.
class PassScope {
public:
    // The lock is taken before the depth is raised. The mutex is recursive, so a call made by a
    // pass can start another pass over the same list on this thread.
    explicit PassScope(LifeCycleMgr::ItemList& list)
        : _list(list)
        , _lock(list.monitor)
    {
        _list.passDepth++;
    }
    ~PassScope()
    {
        // With two nested passes the inner one lowers the depth from 2 to 1 and leaves the marked
        // items alone; the outer one reaches 0 and drops them. This body runs before _lock is
        // released, so compacting happens under the monitor.
        if (--_list.passDepth == 0 && _list.removedCount > 0)
            _list.Compact(true);
    }
    PassScope(PassScope const&) = delete;
    PassScope& operator=(PassScope const&) = delete;

private:
    LifeCycleMgr::ItemList& _list;
    std::lock_guard<std::recursive_mutex> _lock;
};

}

LifeCycleMgr::ItemObject LifeCycleMgr::ItemObject::Of(Interp::Instance instance)
{
    ItemObject obj;
    // The hash must be taken before the next line moves the instance away.
    obj.hash = StableHash(instance);
    obj.instance = std::move(instance);
    return obj;
}

LifeCycleMgr::ItemObject LifeCycleMgr::ItemObject::Task(Uuid id)
{
    ItemObject obj;
    obj.taskId = id;
    return obj;
}

bool LifeCycleMgr::ItemObject::Matches(ItemObject const& other) const
{
    // A task never matches an instance: once either side has an id, both must have the same one.
    // For instances the hash is a quick first test, and two empty ones do not match.
    if (taskId || other.taskId)
        return taskId && other.taskId && *taskId == *other.taskId;
    return hash == other.hash && instance == other.instance && !instance.IsNone();
}

static constexpr bool kUseThunk = true;
Interp::Result<void> LifeCycleMgr::MethodCall::Invoke(Interp::Instance const& target)
{
    if (method.IsNone())
        return {};
    // The bound call is made for the first target and reused, and later calls do not look at
    // `target` again, so one MethodCall must stay with one instance. After a failed binding
    // bindFailed stops further attempts and each call goes through the domain.
    if (kUseThunk && bound.IsNone() && !bindFailed) {
        auto made = Interp::BoundCall::Create(*domain, target, method);
        if (made)
            bound = std::move(made).Value();
        else
            bindFailed = true;
    }
    if (!bound.IsNone())
        return bound.Invoke();
    TRY(domain->Invoke(method, target));
    return {};
}

int32_t LifeCycleMgr::MethodCall::Slot(Interp::Instance const& target)
{
    // -2 means not tried yet, -1 that there is no slot, and 0 or more is a slot in `dispatch`.
    // Setting -1 before the attempt makes a failure final, so binding is not tried again on every
    // pass.
    if (slot != -2)
        return slot;
    slot = -1;
    if (domain && !method.IsNone() && target) {
        dispatch = ManagedDispatch::For(*domain);
        if (dispatch)
            slot = dispatch->Bind(target, method);
    }
    return slot;
}

LifeCycleMgr::MethodCall::~MethodCall()
{
    // Only a slot that was really bound is given back; -2 and -1 own nothing in the dispatch.
    if (dispatch && slot >= 0)
        dispatch->Release(slot);
}

LifeCycleMgr::LifeCycleItem::LifeCycleItem(ItemObject itemInstance, std::function<void()> action, std::function<bool()> cond)
    : ItemInstance(std::move(itemInstance))
    , Action(std::move(action))
    , ExecuteCondition(std::move(cond))
{
}

// Decides at each turn whether the item may run. Owner tests the scene object given when the item
// was added, InstanceObject looks the object up from the instance each time, and both say no once
// the object is gone or inactive. Custom falls through to the function, where an empty one means
// yes.
bool LifeCycleMgr::LifeCycleItem::Condition() const
{
    switch (conditionKind) {
    case ConditionKind::Always:
        return true;
    case ConditionKind::Owner: {
        auto* object = owner.Get();
        return object && object->activeInHierarchy();
    }
    case ConditionKind::InstanceObject: {
        auto* object = Tools::GetSceneObject(Interp::Value(ItemInstance.instance));
        return object && object->activeInHierarchy();
    }
    case ConditionKind::Custom:
        break;
    }
    return ExecuteCondition ? ExecuteCondition() : true;
}

namespace {

uint64_t ObjectKey(LifeCycleMgr::ItemObject const& obj)
{
    // The detour through uint32_t keeps a negative hash from spreading into the upper half: -1
    // becomes 0xFFFFFFFF. Instance keys therefore stay below bit 32.
    if (!obj.taskId)
        return uint64_t(uint32_t(obj.hash));
    // Bit 63 marks a task. The folded id bytes reach at most bit 56 (a shift of 49 plus 8 bits),
    // so they cannot clear it, and a task key never equals an instance key. Two ids may still
    // share a key, so lookups compare the full id.
    uint64_t key = 1ull << 63;
    for (size_t i = 0; i < 8; i++)
        key ^= uint64_t(obj.taskId->bytes[i] ^ obj.taskId->bytes[i + 8]) << (i * 7);
    return key;
}

}

void LifeCycleMgr::ItemList::Append(std::unique_ptr<LifeCycleItem> item)
{
    byObject.emplace(ObjectKey(item->ItemInstance), item.get());
    // Taken before the push, so it is the position the item is about to get. `items` and `hot` run
    // in parallel and must grow, shrink and reorder together.
    item->index = items.size();
    HotEntry entry;
    entry.bits = item->pending ? item->pending->slot : 0;
    if (item->conditionKind == ConditionKind::Owner) {
        // A missing owner reads slot 0, which is never active.
        if (auto* owner = item->owner.Get()) {
            entry.word = owner->ActiveSlot();
            entry.stamp = owner->ActiveStamp();
        } else {
            entry.stamp = 1;
        }
    }
    // Items without a managed call or without an object are left to the native code from the
    // start. What keeps its unbound slot therefore has a call, which ExecuteItems relies on when
    // it binds.
    if (!item->call || !item->ItemInstance.IsPresent())
        entry.slot = HotEntry::kNative;
    else if (item->call->method.IsNone())
        entry.slot = HotEntry::kNoMethod;
    hot.push_back(entry);
    // The managed walk is given the address of hotData, so a call that appends in the middle of a
    // pass has to refresh the pointer after the vector may have moved.
    hotData = hot.data();
    items.push_back(std::move(item));
}

// Takes the item out of the lookup at once but leaves it in its place, so that the indices of a
// running pass stay valid and an item can remove itself during its own call. Marking twice counts
// once.
void LifeCycleMgr::ItemList::MarkRemoved(LifeCycleItem& item)
{
    if (item.removed)
        return;
    item.removed = true;
    removedCount++;
    hot[item.index].removed = true;
    auto [first, last] = byObject.equal_range(ObjectKey(item.ItemInstance));
    for (auto it = first; it != last; ++it) {
        if (it->second == &item) {
            byObject.erase(it);
            break;
        }
    }
}

void LifeCycleMgr::ItemList::Remove(ItemObject const& obj)
{
    if (!obj.IsPresent())
        return;
    // The matches are gathered first because MarkRemoved erases from byObject, which would
    // invalidate the iterator of this loop.
    std::vector<LifeCycleItem*> matched;
    auto [first, last] = byObject.equal_range(ObjectKey(obj));
    for (auto it = first; it != last; ++it) {
        if (it->second->ItemInstance.Matches(obj))
            matched.push_back(it->second);
    }
    for (auto* item : matched)
        MarkRemoved(*item);
    Compact(false);
}

// Removed tasks are not found, since MarkRemoved takes them out of byObject.
bool LifeCycleMgr::ItemList::HasTask(Uuid const& id) const
{
    auto [first, last] = byObject.equal_range(ObjectKey(ItemObject::Task(id)));
    for (auto it = first; it != last; ++it) {
        if (it->second->ItemInstance.taskId && *it->second->ItemInstance.taskId == id)
            return true;
    }
    return false;
}

// During a pass the items are only marked and go when the pass ends. Dropping the dispatch lets
// the next item that binds choose the list's dispatch anew.
void LifeCycleMgr::ItemList::Clear()
{
    for (auto& item : items) {
        if (!item->removed) {
            item->removed = true;
            removedCount++;
            hot[item->index].removed = true;
        }
    }
    byObject.clear();
    dispatch = nullptr;
    Compact(false);
}

void LifeCycleMgr::ItemList::Compact(bool always)
{
    if (passDepth > 0 || removedCount == 0)
        return;
    // Small numbers of marked items may wait. With 200 items, 10 marked ones stay and 64 trigger
    // the sweep; with 8 items, 4 are enough because half the list is then dead.
    if (!always && removedCount < 64 && removedCount * 2 < items.size())
        return;
    // Moves the kept items forward in their old order, so the order of calls does not change.
    // Index, hot entry and item move together, and the dropped items are destroyed by the
    // assignments and the resize.
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); i++) {
        if (items[i]->removed)
            continue;
        items[i]->index = kept;
        hot[kept] = hot[i];
        items[kept++] = std::move(items[i]);
    }
    items.resize(kept);
    hot.resize(kept);
    hotData = hot.data();
    removedCount = 0;
}

LifeCycleMgr::LifeCycleMgr()
{
    _instances.reserve(100);
    for (ItemList* list : { &_awakeItems, &_enableItems, &_startItems, &_fixedUpdateItems, &_updateItems, &_lateUpdateItems })
        list->items.reserve(100);
}

LifeCycleMgr::~LifeCycleMgr() = default;

void LifeCycleMgr::Initialize()
{
    if (Instance())
        return;
    auto* object = Engine::SceneObject::Create("LifeCycleMgr");
    // AddComponent already runs Awake, which publishes the instance; the assignment after it
    // repeats the same value.
    auto* scheduler = object->AddComponent<LifeCycleMgr>();
    State().instance = scheduler;
    Engine::Object::DontDestroyOnLoad(object);
}

LifeCycleMgr* LifeCycleMgr::Instance()
{
    return State().instance.Get();
}

void LifeCycleMgr::Awake()
{
    if (auto* existing = Instance(); existing && existing != this) {
        // Destroyed at the end of the frame, not inside the engine's AddComponent that runs this
        // (which still holds the component); until then it is inert.
        _duplicate = true;
        Engine::Object::Destroy(this);
        return;
    }
    // The skip tests become available only here. Until then CurrentIgnore gives null, which
    // ExecuteItem takes as nothing to skip.
    State().instance = this;
    State().ignoreWithoutInInstances = &LifeCycleMgr::IgnoreWithoutInInstances;
    State().ignoreWithInInstances = &LifeCycleMgr::IgnoreWithInInstances;
}

void LifeCycleMgr::OnDestroy()
{
    // A duplicate that is destroyed later must not clear the reference to the scheduler in use.
    if (State().instance.Get() == this)
        State().instance = nullptr;
}

// Gives the one set of bits for an instance, made on first request and shared by its items and by
// _instances. It is null for tasks, which have no instance. The map holds plain pointers, so it
// does not keep the bits alive.
std::shared_ptr<LifeCycleMgr::PendingBits> LifeCycleMgr::BitsOf(ItemObject const& obj)
{
    if (obj.instance.IsNone())
        return nullptr;
    // Different instances can have the same hash, so the instance itself is compared too.
    auto [first, last] = _bitsByHash.equal_range(obj.hash);
    for (auto it = first; it != last; ++it) {
        if (it->second->instance == obj.instance)
            return it->second->shared_from_this();
    }
    auto* made = new PendingBits();
    made->instance = obj.instance;
    made->hash = obj.hash;
    made->table = &_bitsTable;
    // Slots of finished instances are used again before the table grows. Growing may move the
    // table, so _bitsBase, whose address the managed walk receives, is set again.
    if (!_freeBits.empty()) {
        made->slot = _freeBits.back();
        _freeBits.pop_back();
    } else {
        made->slot = uint32_t(_bitsTable.size());
        _bitsTable.push_back(0);
        _bitsBase = _bitsTable.data();
    }
    _bitsByHash.emplace(obj.hash, made);
    // When the last holder lets go, the map entry is erased and the slot is zeroed before it is
    // offered again, so its next instance starts without old bits. The deleter reaches into this
    // scheduler, so no holder may outlive its tables.
    std::shared_ptr<PendingBits> shared(made, [this](PendingBits* bits) {
        auto [from, to] = _bitsByHash.equal_range(bits->hash);
        for (auto it = from; it != to; ++it) {
            if (it->second == bits) {
                _bitsByHash.erase(it);
                break;
            }
        }
        _bitsTable[bits->slot] = 0;
        _freeBits.push_back(bits->slot);
        delete bits;
    });
    return shared;
}

// The action and condition functions stay empty, because the item runs through `call` and is
// tested by its kind. `owner` matters only for ConditionKind::Owner.
std::unique_ptr<LifeCycleMgr::LifeCycleItem> LifeCycleMgr::MethodItem(Interp::Instance const& instance, Interp::Method method, ConditionKind kind, Engine::SceneObject* owner)
{
    auto item = std::make_unique<LifeCycleItem>(ItemObject::Of(instance), std::function<void()>(), std::function<bool()>());
    item->call = std::make_unique<MethodCall>();
    item->call->domain = DomainOf(instance);
    item->call->method = method;
    item->conditionKind = kind;
    item->owner = owner;
    item->pending = BitsOf(item->ItemInstance);
    return item;
}

void LifeCycleMgr::AddAwakeItem(Interp::Instance const& instance, Interp::Method method)
{
    auto item = MethodItem(instance, method, ConditionKind::Always, nullptr);
    // The pending bit has to be set before Append takes the item away. From then on the instance's
    // per-step items are held back until LateUpdate has dealt with it.
    AddPending(*item, PendingBits::kAwake, _awakeObjs);
    _awakeItems.Append(std::move(item));
}

void LifeCycleMgr::AddOnEnableItem(Interp::Instance const& instance, Interp::Method method)
{
    auto item = MethodItem(instance, method, ConditionKind::Always, nullptr);
    AddPending(*item, PendingBits::kEnable, _enableObjs);
    _enableItems.Append(std::move(item));
}

void LifeCycleMgr::AddStartItem(Interp::Instance const& instance, Interp::Method method)
{
    auto item = MethodItem(instance, method, ConditionKind::Always, nullptr);
    AddPending(*item, PendingBits::kStart, _startObjs);
    _startItems.Append(std::move(item));
}

void LifeCycleMgr::AddUpdateItem(Interp::Instance const& instance, Interp::Method method)
{
    _updateItems.Append(MethodItem(instance, method, ConditionKind::InstanceObject, nullptr));
}

void LifeCycleMgr::AddUpdateItem(Interp::Instance const& instance, Interp::Method method, Engine::SceneObject* parent)
{
    // With a parent the active test reads this object directly, where the overload without one
    // searches for the instance's object at every turn.
    _updateItems.Append(MethodItem(instance, method, ConditionKind::Owner, parent));
}

void LifeCycleMgr::AddLateUpdateItem(Interp::Instance const& instance, Interp::Method method)
{
    _lateUpdateItems.Append(MethodItem(instance, method, ConditionKind::InstanceObject, nullptr));
}

void LifeCycleMgr::AddLateUpdateItem(Interp::Instance const& instance, Interp::Method method, Engine::SceneObject* parent)
{
    _lateUpdateItems.Append(MethodItem(instance, method, ConditionKind::Owner, parent));
}

void LifeCycleMgr::AddFixedUpdateItem(Interp::Instance const& instance, Interp::Method method)
{
    _fixedUpdateItems.Append(MethodItem(instance, method, ConditionKind::InstanceObject, nullptr));
}

void LifeCycleMgr::AddFixedUpdateItem(Interp::Instance const& instance, Interp::Method method, Engine::SceneObject* parent)
{
    _fixedUpdateItems.Append(MethodItem(instance, method, ConditionKind::Owner, parent));
}

Uuid LifeCycleMgr::AddUpdateTask(std::function<void()> action)
{
    Uuid id = Uuid::NewRandom();
    auto item = std::make_unique<LifeCycleItem>(ItemObject::Task(id), std::move(action), [] { return true; });
    // The kind alone decides, so Condition() returns true without calling the function passed
    // above.
    item->conditionKind = ConditionKind::Always;
    _updateItems.Append(std::move(item));
    return id;
}

Uuid LifeCycleMgr::AddUpdateTask(std::function<void()> action, std::function<bool()> condition)
{
    // Draws ids until one is not in use in the update list, since the id is the caller's only
    // handle for removing the task.
    Uuid id;
    bool taken = true;
    while (taken) {
        id = Uuid::NewRandom();
        // Only a key seen before needs the walk over the list.
        taken = _updateItems.HasTask(id);
    }
    auto item = std::make_unique<LifeCycleItem>(ItemObject::Task(id), std::move(action), std::move(condition));
    item->conditionKind = ConditionKind::Custom;
    _updateItems.Append(std::move(item));
    return id;
}

void LifeCycleMgr::RemoveUpdateItem(ItemObject const& instance)
{
    _updateItems.Remove(instance);
}

void LifeCycleMgr::RemoveLateUpdateItem(ItemObject const& instance)
{
    _lateUpdateItems.Remove(instance);
}

void LifeCycleMgr::RemoveFixedUpdateItem(ItemObject const& instance)
{
    _fixedUpdateItems.Remove(instance);
}

void LifeCycleMgr::Reset()
{
    _instances.clear();
    for (ItemList* list : { &_awakeItems, &_enableItems, &_startItems, &_fixedUpdateItems, &_updateItems, &_lateUpdateItems })
        list->Clear();
    _awakeObjs = 0;
    _enableObjs = 0;
    _startObjs = 0;
    // Bits can outlive the cleared lists, for instance while a pass still holds marked items, and
    // a leftover bit would hold back an instance that is added again.
    for (auto& [hash, bits] : _bitsByHash)
        bits->Bits() = 0;
}

bool LifeCycleMgr::IgnoreWithInInstances(LifeCycleMgr&, LifeCycleItem const& item)
{
    return item.pending && (item.pending->Bits() & PendingBits::kPending) != 0;
}

bool LifeCycleMgr::IgnoreWithoutInInstances(LifeCycleMgr&, LifeCycleItem const& item)
{
    return item.pending && (item.pending->Bits() & (PendingBits::kPending | PendingBits::kInstances)) != 0;
}

bool LifeCycleMgr::InInstances(LifeCycleMgr&, LifeCycleItem const& item)
{
    return item.pending && (item.pending->Bits() & PendingBits::kInstances) != 0;
}

// Gives the bits that the predicate tests, for the managed walk, which gets a mask and no function
// pointer. A change to one of the three predicates must be made here too, or the two ways of
// running an item would skip different ones.
uint32_t LifeCycleMgr::IgnoreMask(IgnorePredicate ignoreCondition)
{
    if (ignoreCondition == &LifeCycleMgr::IgnoreWithInInstances)
        return PendingBits::kPending;
    if (ignoreCondition == &LifeCycleMgr::IgnoreWithoutInInstances)
        return PendingBits::kPending | PendingBits::kInstances;
    if (ignoreCondition == &LifeCycleMgr::InInstances)
        return PendingBits::kInstances;
    return 0;
}

LifeCycleMgr::IgnorePredicate LifeCycleMgr::CurrentIgnore() const
{
    // With _instances empty no item has kInstances set, so the shorter test gives the same answer
    // as the longer one.
    return _instances.empty() ? State().ignoreWithInInstances : State().ignoreWithoutInInstances;
}

void LifeCycleMgr::AddInstance(LifeCycleItem const& item, bool unique)
{
    // `unique` avoids a second entry for an instance that is already listed. The awake pass goes
    // without it; a double entry does no harm, as ClearPending tests the bit before it counts.
    if (unique && InInstances(*this, item))
        return;
    // Holding the shared bits keeps them alive after a one-time item is destroyed at the end of
    // its pass, when ClearPending still needs them.
    _instances.push_back(item.pending);
    if (item.pending)
        item.pending->Bits() |= PendingBits::kInstances;
}

void LifeCycleMgr::ClearInstances()
{
    for (auto const& bits : _instances) {
        if (bits)
            bits->Bits() &= ~PendingBits::kInstances;
    }
    _instances.clear();
}

void LifeCycleMgr::ExecuteItem(ItemList& list, size_t index, bool removeAfterInvoke, IgnorePredicate ignoreCondition)
{
    // Items live behind stable pointers, so appends made by a call leave this one in place.
    LifeCycleItem* item = list.items[index].get();
    // An item that is skipped here or fails its condition returns before the removal below, so a
    // one-time item stays queued for a later pass.
    if (ignoreCondition && ignoreCondition(*this, *item))
        return;
    if (!item->Condition())
        return;
    if (item->ItemInstance.IsPresent()) {
        try {
            if (item->call) {
                if (item->call->domain) {
                    if (auto done = item->call->Invoke(item->ItemInstance.instance); !done)
                        throw Engine::ExceptionCarrier(ToExceptionInfo(done.GetError()));
                }
            } else if (item->Action) {
                item->Action();
            }
        } catch (...) {
            Engine::Debug::LogException(std::current_exception());
        }
    }
    if (removeAfterInvoke)
        list.MarkRemoved(*item);
}

void LifeCycleMgr::ExecuteItems(ItemList& list, bool removeAfterInvoke, IgnorePredicate ignoreCondition)
{
    PassScope pass(list);
    // The count is fixed at the start, so items added by calls of this pass wait for the next one.
    // Nothing shrinks the list meanwhile, because PassScope holds back compaction.
    size_t count = list.items.size();
    uint32_t mask = IgnoreMask(ignoreCondition);
    for (size_t index = 0; index < count && index < list.items.size(); index++) {
        if (!removeAfterInvoke) {
            // The managed loop runs the method items from `index` on and stops at the first item
            // it cannot run itself, which runs here at its turn.
            if (list.dispatch)
                index = list.dispatch->Walk(reinterpret_cast<void const* const*>(&list.hotData), &_bitsBase, index, count, mask);
            if (index >= count || index >= list.items.size())
                break;
            if (list.hot[index].removed)
                continue;
            // The first item that binds sets the list's dispatch, and later ones join only with
            // the same one. A newly bound item still runs natively at this turn; the managed walk
            // can take it from the next pass on.
            if (list.hot[index].slot == HotEntry::kUnbound) {
                // Bound at its first turn; one of another domain than the list's stays here.
                MethodCall& call = *list.items[index]->call;
                int32_t slot = call.Slot(list.items[index]->ItemInstance.instance);
                if (slot >= 0 && (!list.dispatch || list.dispatch == call.dispatch)) {
                    list.dispatch = call.dispatch;
                    list.hot[index].slot = slot;
                } else {
                    list.hot[index].slot = HotEntry::kNative;
                }
            }
        } else if (list.hot[index].removed) {
            continue;
        }
        ExecuteItem(list, index, removeAfterInvoke, ignoreCondition);
    }
}

void LifeCycleMgr::AddPending(LifeCycleItem const& item, uint32_t bit, size_t& members)
{
    // Counts instances, not items: two awake items of one instance set the bit once and raise the
    // number by 1.
    if (item.pending && (item.pending->Bits() & bit) == 0) {
        item.pending->Bits() |= bit;
        members++;
    }
}

void LifeCycleMgr::ClearPending(size_t& members, uint32_t bit, std::recursive_mutex& monitor)
{
    std::lock_guard<std::recursive_mutex> lock(monitor);
    // Only instances in _instances are released. One queued while the pass was running, and not
    // listed there, keeps its bit for a later pass.
    for (auto const& bits : _instances) {
        if (bits && (bits->Bits() & bit) != 0) {
            bits->Bits() &= ~bit;
            members--;
        }
    }
}

void LifeCycleMgr::FixedUpdate()
{
    if (_duplicate)
        return;
    ExecuteItems(_fixedUpdateItems, false, CurrentIgnore());
}

void LifeCycleMgr::Update()
{
    if (_duplicate)
        return;
    ExecuteItems(_updateItems, false, CurrentIgnore());
    // The instances that LateUpdate listed have now sat out one Update and take part from here on.
    ClearInstances();
}

void LifeCycleMgr::LateUpdate()
{
    if (_duplicate)
        return;
    if (!_awakeItems.empty()) {
        // The instances are listed before any Awake runs, so an item that an Awake adds is not
        // among them and waits for the next LateUpdate.
        for (auto const& item : _awakeItems.items) {
            if (!item->removed)
                AddInstance(*item, false);
        }
        // No skip test, because these instances have just received kInstances and a test for it
        // would hold back their own Awake.
        ExecuteItems(_awakeItems, true, nullptr);
        ClearPending(_awakeObjs, PendingBits::kAwake, _awakeObjsMonitor);
    }
    if (!_enableItems.empty()) {
        for (auto const& item : _enableItems.items) {
            if (!item->removed)
                AddInstance(*item, true);
        }
        ExecuteItems(_enableItems, true, nullptr);
        ClearPending(_enableObjs, PendingBits::kEnable, _enableObjsMonitor);
    }
    if (!_startItems.empty()) {
        // Start waits one frame for instances listed above. One queued for all three calls in
        // frame 1 runs Awake and OnEnable now, is skipped here and loses its start bit below. In
        // frame 2 Update still skips it and then empties _instances, so this LateUpdate runs Start
        // and then its late-update items; its Update items follow in frame 3.
        if (_instances.empty())
            ExecuteItems(_startItems, true, nullptr);
        else
            ExecuteItems(_startItems, true, &LifeCycleMgr::InInstances);
        // What is left was skipped above or was queued during the pass. Listing it keeps its
        // per-step items out of the pass below and out of the next Update, so they do not run
        // ahead of Start.
        for (auto const& item : _startItems.items) {
            if (!item->removed)
                AddInstance(*item, true);
        }
        ClearPending(_startObjs, PendingBits::kStart, _startObjsMonitor);
    }
    // Comes last and picks its test only now, since the steps above may have filled _instances.
    ExecuteItems(_lateUpdateItems, false, CurrentIgnore());
}

}
