#include "platform/interp/object_binding.h"

namespace Interp {

namespace {

ObjectBinding*& Slot()
{
    static ObjectBinding* binding = nullptr;
    return binding;
}

}

ObjectBinding* ObjectBinding::Installed()
{
    return Slot();
}

void ObjectBinding::Install(ObjectBinding* binding)
{
    Slot() = binding;
}

}
