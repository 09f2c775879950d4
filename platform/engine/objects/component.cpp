/*
 * Ties a component to its scene object and turns a change of a script's enabled flag into a
 * lifecycle refresh.
 */
#include "platform/engine/objects/component.h"

#include "platform/engine/engine_context.h"
#include "platform/engine/objects/scene_object.h"

namespace Engine {

Transform* Component::transform() const
{
    return _gameObject->transform();
}

void Behaviour::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    // Stored before Refresh, so isActiveAndEnabled() already gives the new answer inside it.
    _enabled = enabled;
    if (auto* script = AsScript())
        Detail::Lifecycle::Refresh(*script);
}

bool Behaviour::isActiveAndEnabled() const
{
    return _enabled && gameObject()->activeInHierarchy();
}

}
