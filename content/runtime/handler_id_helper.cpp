/*
 * Hands out increasing handle ids from one counter kept in the shared content state.
 */
#include "content/runtime/handler_id_helper.h"

#include "content/runtime/asset_component_state.h"

namespace Tolva {

uint32_t HandlerIdHelper::GetUniqueId()
{
    return ++ContentState().handlerIdCounter;
}

void HandlerIdHelper::Reset()
{
    ContentState().handlerIdCounter = 0;
}

}
