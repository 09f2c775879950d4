#include "hotobjects/life_cycle_mgr.h"

#include "hotobjects/hot_object_calls.h"
#include "hotobjects/tools.h"
#include "host/log/managed_error.h"
#include "platform/core/process_state.h"
#include "platform/engine/debug.h"
#include "platform/engine/log_handler.h"
#include "platform/engine/scene_object.h"
#include "platform/interp/domain.h"
#include "platform/interp/runtime.h"

#include <algorithm>

namespace Velmor::Core {

namespace {

struct SchedulerState {
    Engine::Ref<LifeCycleMgr> instance;
    LifeCycleMgr::IgnorePredicate ignoreWithoutInInstances = nullptr;
    LifeCycleMgr::IgnorePredicate ignoreWithInInstances = nullptr;
};

SchedulerState& State()
{
    static SchedulerState state;
    return state;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::LifeCycleMgr", Velmor::ProcessState::Stage::Facades, [] { State() = {}; });

// Holds a list's monitor and pass depth for one pass; drops the marked items once no pass walks it.
class PassScope {
public:
    explicit PassScope(LifeCycleMgr::ItemList& list)
        : _list(list)
        , _lock(list.monitor)
    {
        _list.passDepth++;
    }
    ~PassScope()
    {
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
    if (taskId || other.taskId)
        return taskId && other.taskId && *taskId == *other.taskId;
    return hash == other.hash && instance == other.instance && !instance.IsNone();
}

static constexpr bool kUseThunk = true;
Interp::Result<void> LifeCycleMgr::MethodCall::Invoke()
{
    if (method.IsNone())
        return {};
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

int32_t LifeCycleMgr::MethodCall::Slot()
{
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
    if (dispatch && slot >= 0)
        dispatch->Release(slot);
}

LifeCycleMgr::LifeCycleItem::LifeCycleItem(ItemObject itemInstance, std::function<void()> action, std::function<bool()> cond)
    : ItemInstance(std::move(itemInstance))
    , Action(std::move(action))
    , ExecuteCondition(std::move(cond))
{
}

bool LifeCycleMgr::LifeCycleItem::Condition() const
{
    switch (conditionKind) {
    case ConditionKind::Always:
        return true;
    case ConditionKind::Owner: {
        auto* object = owner.Get();
        return object && object->activeInHierarchy();
    }
    case ConditionKind::InstanceObject:
    case ConditionKind::Custom:
        break;
    }
    return ExecuteCondition ? ExecuteCondition() : true;
}

namespace {

uint64_t ObjectKey(LifeCycleMgr::ItemObject const& obj)
{
    if (!obj.taskId)
        return uint64_t(uint32_t(obj.hash));
    uint64_t key = 1ull << 63;
    for (size_t i = 0; i < 8; i++)
        key ^= uint64_t(obj.taskId->bytes[i] ^ obj.taskId->bytes[i + 8]) << (i * 7);
    return key;
}

}

void LifeCycleMgr::ItemList::Append(std::unique_ptr<LifeCycleItem> item)
{
    byObject.emplace(ObjectKey(item->ItemInstance), item.get());
    item->index = items.size();
    HotEntry entry;
    entry.cacheable = item->conditionKind == ConditionKind::Owner || item->conditionKind == ConditionKind::InstanceObject;
    hot.push_back(entry);
    items.push_back(std::move(item));
}

void LifeCycleMgr::ItemList::MarkRemoved(LifeCycleItem& item)
{
    if (item.removed)
        return;
    item.removed = true;
    removedCount++;
    hot[item.index].removed = true;
    // A batch waiting to run (or running) skips the item: batches hold ascending indices.
    for (Batch* batch : running) {
        auto at = std::lower_bound(batch->indices.begin(), batch->indices.end(), item.index);
        if (at != batch->indices.end() && *at == item.index)
            batch->slots[size_t(at - batch->indices.begin())] = -1;
    }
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

bool LifeCycleMgr::ItemList::HasTask(Uuid const& id) const
{
    auto [first, last] = byObject.equal_range(ObjectKey(ItemObject::Task(id)));
    for (auto it = first; it != last; ++it) {
        if (it->second->ItemInstance.taskId && *it->second->ItemInstance.taskId == id)
            return true;
    }
    return false;
}

void LifeCycleMgr::ItemList::Clear()
{
    for (auto& item : items) {
        if (!item->removed) {
            item->removed = true;
            removedCount++;
            hot[item->index].removed = true;
        }
    }
    for (Batch* batch : running)
        std::fill(batch->slots.begin(), batch->slots.end(), -1);
    byObject.clear();
    Compact(false);
}

void LifeCycleMgr::ItemList::Compact(bool always)
{
    if (passDepth > 0 || removedCount == 0)
        return;
    if (!always && removedCount < 64 && removedCount * 2 < items.size())
        return;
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
    State().instance = this;
    State().ignoreWithoutInInstances = &LifeCycleMgr::IgnoreWithoutInInstances;
    State().ignoreWithInInstances = &LifeCycleMgr::IgnoreWithInInstances;
}

void LifeCycleMgr::OnDestroy()
{
    if (State().instance.Get() == this)
        State().instance = nullptr;
}

std::unique_ptr<LifeCycleMgr::LifeCycleItem> LifeCycleMgr::MethodItem(Interp::Instance const& instance, Interp::Method method, ConditionKind kind, Engine::SceneObject* owner)
{
    auto call = std::make_shared<MethodCall>();
    call->domain = DomainOf(instance);
    call->target = instance;
    call->method = method;
    std::function<void()> action = [call]() {
        if (!call->domain)
            return;
        if (auto done = call->Invoke(); !done)
            throw Engine::ExceptionCarrier(ToExceptionInfo(done.GetError()));
    };
    std::function<bool()> condition;
    if (kind == ConditionKind::InstanceObject) {
        condition = [target = instance]() {
            auto* object = Tools::GetSceneObject(Interp::Value(target));
            return object && object->activeInHierarchy();
        };
    } else if (kind == ConditionKind::Owner) {
        condition = [owner = Engine::Ref<Engine::SceneObject>(owner)]() {
            auto* object = owner.Get();
            return object && object->activeInHierarchy();
        };
    } else {
        condition = [] { return true; };
    }
    auto item = std::make_unique<LifeCycleItem>(ItemObject::Of(instance), std::move(action), std::move(condition));
    item->call = std::move(call);
    item->conditionKind = kind;
    item->owner = owner;
    return item;
}

void LifeCycleMgr::AddAwakeItem(Interp::Instance const& instance, Interp::Method method)
{
    Changed();
    auto item = MethodItem(instance, method, ConditionKind::Always, nullptr);
    _awakeObjs.Add(item->ItemInstance.instance, item->ItemInstance.hash);
    _awakeItems.Append(std::move(item));
}

void LifeCycleMgr::AddOnEnableItem(Interp::Instance const& instance, Interp::Method method)
{
    Changed();
    auto item = MethodItem(instance, method, ConditionKind::Always, nullptr);
    _enableObjs.Add(item->ItemInstance.instance, item->ItemInstance.hash);
    _enableItems.Append(std::move(item));
}

void LifeCycleMgr::AddStartItem(Interp::Instance const& instance, Interp::Method method)
{
    Changed();
    auto item = MethodItem(instance, method, ConditionKind::Always, nullptr);
    _startObjs.Add(item->ItemInstance.instance, item->ItemInstance.hash);
    _startItems.Append(std::move(item));
}

void LifeCycleMgr::AddUpdateItem(Interp::Instance const& instance, Interp::Method method)
{
    _updateItems.Append(MethodItem(instance, method, ConditionKind::InstanceObject, nullptr));
}

void LifeCycleMgr::AddUpdateItem(Interp::Instance const& instance, Interp::Method method, Engine::SceneObject* parent)
{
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
    item->conditionKind = ConditionKind::Always;
    _updateItems.Append(std::move(item));
    return id;
}

Uuid LifeCycleMgr::AddUpdateTask(std::function<void()> action, std::function<bool()> condition)
{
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
    Changed();
    _instances.clear();
    _instancesSet.clear();
    for (ItemList* list : { &_awakeItems, &_enableItems, &_startItems, &_fixedUpdateItems, &_updateItems, &_lateUpdateItems })
        list->Clear();
    _awakeObjs.clear();
    _enableObjs.clear();
    _startObjs.clear();
}

bool LifeCycleMgr::IgnoreWithInInstances(LifeCycleMgr& self, ItemObject const& obj)
{
    if (obj.instance.IsNone())
        return false;
    return self._awakeObjs.Contains(obj.instance, obj.hash) || self._startObjs.Contains(obj.instance, obj.hash)
        || self._enableObjs.Contains(obj.instance, obj.hash);
}

bool LifeCycleMgr::IgnoreWithoutInInstances(LifeCycleMgr& self, ItemObject const& obj)
{
    return InInstances(self, obj) || IgnoreWithInInstances(self, obj);
}

bool LifeCycleMgr::InInstances(LifeCycleMgr& self, ItemObject const& obj)
{
    return !obj.instance.IsNone() && self._instancesSet.Contains(obj.instance, obj.hash);
}

LifeCycleMgr::IgnorePredicate LifeCycleMgr::CurrentIgnore() const
{
    return _instances.empty() ? State().ignoreWithInInstances : State().ignoreWithoutInInstances;
}

void LifeCycleMgr::AddInstance(ItemObject const& obj, bool unique)
{
    if (unique && InInstances(*this, obj))
        return;
    _instances.push_back(obj);
    if (!obj.instance.IsNone())
        _instancesSet.Add(obj.instance, obj.hash);
}

void LifeCycleMgr::Flush(ItemList& list, Batch& batch, IgnorePredicate ignoreCondition)
{
    list.running.push_back(&batch);
    size_t done = 0;
    while (done < batch.slots.size()) {
        std::span<int32_t const> rest(batch.slots.data() + done, batch.slots.size() - done);
        done += batch.dispatch->Run(rest, &_version);
        if (done == batch.slots.size())
            break;
        // A call changed the pending sets or the hierarchy: the items not yet called are chosen
        // again, exactly as the pass would have tested them at their turn.
        size_t kept = done;
        for (size_t i = done; i < batch.slots.size(); i++) {
            LifeCycleItem* item = list.items[batch.indices[i]].get();
            if (batch.slots[i] < 0 || item->removed || (ignoreCondition && MayIgnore() && ignoreCondition(*this, item->ItemInstance)) || !item->Condition())
                continue;
            batch.indices[kept] = batch.indices[i];
            batch.slots[kept] = batch.slots[i];
            kept++;
        }
        batch.indices.resize(kept);
        batch.slots.resize(kept);
    }
    list.running.pop_back();
    batch.indices.clear();
    batch.slots.clear();
    batch.dispatch = nullptr;
}

void LifeCycleMgr::ExecuteItems(ItemList& list, bool removeAfterInvoke, IgnorePredicate ignoreCondition)
{
    PassScope pass(list);
    // Each pass has its batch, so a pass that a call starts (nested) leaves the outer one alone.
    Batch batch;
    uint64_t const& hierarchy = Engine::SceneObject::HierarchyVersion();
    size_t count = list.items.size();
    for (size_t index = 0; index < count && index < list.items.size(); index++) {
        // Entries are read by index every time: a call may append and move the array.
        if (list.hot[index].removed)
            continue;
        // Items live behind stable pointers, so appends made by a call leave this one in place.
        // The walk touches an item itself only where its entry does not answer.
        LifeCycleItem* item = list.items[index].get();
        if (ignoreCondition && MayIgnore() && ignoreCondition(*this, item->ItemInstance))
            continue;
        bool condition;
        if (list.hot[index].cacheable && list.hot[index].conditionVersion == hierarchy) {
            condition = list.hot[index].active;
        } else {
            condition = item->Condition();
            HotEntry& entry = list.hot[index];
            if (entry.cacheable) {
                entry.active = condition;
                entry.conditionVersion = hierarchy;
            }
        }
        if (!condition)
            continue;
        // Method items of kept lists run in batches through the managed loop; a batch is flushed
        // before anything else runs, so calls keep the list's order.
        if (!removeAfterInvoke && list.hot[index].slot != HotEntry::kNative) {
            if (list.hot[index].slot == HotEntry::kUnbound) {
                int32_t slot = HotEntry::kNative;
                ManagedDispatch* dispatch = nullptr;
                if (item->call && item->ItemInstance.IsPresent()) {
                    if (item->call->method.IsNone()) {
                        slot = HotEntry::kNoMethod;
                    } else if (item->call->Slot() >= 0) {
                        slot = item->call->slot;
                        dispatch = item->call->dispatch;
                    }
                }
                list.hot[index].slot = slot;
                list.hot[index].dispatch = dispatch;
            }
            HotEntry const& entry = list.hot[index];
            if (entry.slot == HotEntry::kNoMethod)
                continue;
            if (entry.slot >= 0) {
                if (batch.dispatch && batch.dispatch != entry.dispatch)
                    Flush(list, batch, ignoreCondition);
                batch.dispatch = entry.dispatch;
                batch.indices.push_back(index);
                batch.slots.push_back(entry.slot);
                if (batch.slots.size() == Batch::kSize)
                    Flush(list, batch, ignoreCondition);
                continue;
            }
        }
        if (batch.dispatch)
            Flush(list, batch, ignoreCondition);
        if (item->ItemInstance.IsPresent() && item->Action) {
            try {
                item->Action();
            } catch (...) {
                Engine::Debug::LogException(std::current_exception());
            }
        }
        if (removeAfterInvoke)
            list.MarkRemoved(*item);
    }
    if (batch.dispatch)
        Flush(list, batch, ignoreCondition);
}

void LifeCycleMgr::ClearPending(InstanceSet& set, std::recursive_mutex& monitor)
{
    std::lock_guard<std::recursive_mutex> lock(monitor);
    for (auto const& obj : _instances) {
        if (!obj.instance.IsNone())
            set.Remove(obj.instance, obj.hash);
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
    _instances.clear();
    _instancesSet.clear();
}

void LifeCycleMgr::LateUpdate()
{
    if (_duplicate)
        return;
    if (!_awakeItems.empty()) {
        for (auto const& item : _awakeItems.items) {
            if (!item->removed)
                AddInstance(item->ItemInstance, false);
        }
        ExecuteItems(_awakeItems, true, nullptr);
        ClearPending(_awakeObjs, _awakeObjsMonitor);
    }
    if (!_enableItems.empty()) {
        for (auto const& item : _enableItems.items) {
            if (!item->removed)
                AddInstance(item->ItemInstance, true);
        }
        ExecuteItems(_enableItems, true, nullptr);
        ClearPending(_enableObjs, _enableObjsMonitor);
    }
    if (!_startItems.empty()) {
        if (_instances.empty())
            ExecuteItems(_startItems, true, nullptr);
        else
            ExecuteItems(_startItems, true, &LifeCycleMgr::InInstances);
        for (auto const& item : _startItems.items) {
            if (!item->removed)
                AddInstance(item->ItemInstance, true);
        }
        ClearPending(_startObjs, _startObjsMonitor);
    }
    ExecuteItems(_lateUpdateItems, false, CurrentIgnore());
}

}
