#pragma once

namespace Velmor::Core {

// Registers the internal calls behind the managed declarations of the hot-object services
// (LifeCycleMgr.Instance and its tasks, Loom.QueueOnMainThread, TimeMgr.Delay, Tools, ClassBind).
// Internal calls are process-wide; later calls do nothing. Call before the hot code first runs
// (LifeCycleMgr::Initialize does). Main thread, runtime started.
void RegisterHotObjectCalls();

}
