/*
 * The lookup yields null, so callers must handle having no controller.
 */
#include "host/init_velmor.h"

InitVelmor* InitVelmor::Instance()
{
    return nullptr;
}
