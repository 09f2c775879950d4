/*
 * Holds the one shared empty byte array, built on first call.
 */
#include "host/const_mgr.h"

namespace Velmor::Core {

std::vector<uint8_t> const& ConstMgr::NullBytes()
{
    static std::vector<uint8_t> const empty;
    return empty;
}

}
