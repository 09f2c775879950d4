/*
 * Writes one fixed log line; the domain passed in is unused.
 */
#include "boot/project/hot_update_loaded_helper.h"

#include "platform/engine/log/debug.h"

namespace Velmor::Helper {

void HotUpdateLoadedHelper::Init(Interp::Domain*)
{
    Engine::Debug::Log(kInitLine);
}

}
