#pragma once

namespace Velmor::Core {

// Fills the host's hooks (host/registration/hot_object_hooks.h) with this layer's services: the
// scheduler, Loom, Tools, the component carrier, and the ComponentAdapter slot of the host's
// adaptor list. The application's start-up calls it once, before the first boot. Main thread.
void InstallHotObjectHooks();

}
