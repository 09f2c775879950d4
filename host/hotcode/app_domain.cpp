#include "host/hotcode/app_domain.h"

#include "platform/core/process_state.h"

namespace Velmor::Core {

namespace {

Interp::Domain*& Slot()
{
    static Interp::Domain* domain = nullptr;
    return domain;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::AppDomain", Velmor::ProcessState::Stage::Facades, [] { Slot() = nullptr; });

}

Interp::Domain* AppDomain::Current()
{
    return Slot();
}

void AppDomain::Set(Interp::Domain* domain)
{
    Slot() = domain;
}

}
