/*
 * Forwards the millisecond count unchanged to the platform's delay.
 */
#include "content/runtime/time_mgr.h"

#include "platform/tasks/delay.h"

namespace Velmor::Core {

Tasks::Task<> TimeMgr::Delay(int32_t delayInMs)
{
    return Tasks::Delay(delayInMs);
}

}
