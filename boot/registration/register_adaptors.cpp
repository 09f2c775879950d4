#include "boot/registration/registrations.h"

#include "boot/registration/adaptor_list.h"
#include "boot/registration/builtin_adaptors.h"
#include "hotobjects/class_bind_non_component_adapter.h"
#include "hotobjects/component_adapter.h"
#include "platform/core/process_state.h"
#include "platform/interp/domain.h"

#include <algorithm>

namespace Velmor::Core {

namespace {

template<typename T>
std::shared_ptr<Interp::CrossBindingAdaptor> Make()
{
    return std::make_shared<T>();
}

std::vector<AdaptorList::Entry> BuiltIn()
{
    return {
        { "ComponentAdapter", &Make<ComponentAdapter> },
        { "IteratorAdapter", &Make<IteratorAdapter> },
        { "ExceptionAdapter", &Make<ExceptionAdapter> },
        { "AsyncStateMachineAdapter", &Make<AsyncStateMachineAdapter> },
        { "ClassBindNonComponentAdapter", &Make<ClassBindNonComponentAdapter> },
    };
}

std::vector<AdaptorList::Entry>& List()
{
    static std::vector<AdaptorList::Entry> list = BuiltIn();
    return list;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::AdaptorList", Velmor::ProcessState::Stage::Facades, [] { AdaptorList::Reset(); });

}

std::vector<AdaptorList::Entry> AdaptorList::Entries()
{
    return List();
}

AdaptorList::Factory AdaptorList::SetAdaptor(std::string_view name, Factory create)
{
    auto& list = List();
    auto it = std::find_if(list.begin(), list.end(), [&](Entry const& e) { return e.name == name; });
    if (it == list.end()) {
        list.push_back({ std::string(name), create });
        return nullptr;
    }
    return std::exchange(it->create, create);
}

void AdaptorList::Reset()
{
    List() = BuiltIn();
}

void RegisterAdaptors::Register(Interp::Domain& appdomain)
{
    for (auto const& entry : AdaptorList::Entries()) {
        if (!entry.create)
            continue;
        // Creating the adaptor may fail loudly; the domain refusing it is ignored.
        auto adaptor = entry.create();
        if (adaptor)
            (void)appdomain.RegisterCrossBindingAdaptor(std::move(adaptor));
    }
}

}
