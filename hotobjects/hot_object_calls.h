#pragma once

#include "platform/interp/fwd.h"
#include "platform/interp/result.h"

namespace Velmor::Core {

// Adds the internal calls behind the managed declarations of the hot-object services
// (LifeCycleMgr.Instance and its tasks, Loom.QueueOnMainThread, TimeMgr.Delay, Tools, ClassBind) to
// the internal-call table. Process-wide; calling again changes nothing. Call before the hot code
// first runs (LifeCycleMgr::Initialize does). Main thread.
void RegisterHotObjectCalls();

// Registers the component types stored in scene files ("Velmor.Core.ClassBind" and the UI binders
// of Velmor.Pro.Runtime.UI). Main thread.
void RegisterHotObjectComponentTypes();

}
