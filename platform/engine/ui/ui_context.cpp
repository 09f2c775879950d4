/*
 * Keeps the toolkit's process-wide state in one object, reached through State(). Toolkit::Reset
 * and Screen work on that object, and ReportOnce uses it to remember what was logged.
 */
#include "platform/engine/ui/ui_context.h"

#include "platform/core/process_state.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/toolkit.h"

namespace Engine::UI::Detail {

ToolkitState& State()
{
    static ToolkitState state;
    return state;
}

namespace {
// Only the registration's side effect at static initialisation matters; the value is never read.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Engine::UI::Toolkit", Velmor::ProcessState::Stage::Facades, [] { Toolkit::Reset(); });
}

// Each object has one bit mask: after EmptyRect (1) and NoFont (4) it holds 5, so a second NoFont
// returns early. Calls without an object share key 0.
void ReportOnce(Object const* object, Problem problem, std::string const& message)
{
    auto& seen = State().reported[object ? object->GetId().Packed() : 0];
    if (seen & uint32_t(problem))
        return;
    seen |= uint32_t(problem);
    Debug::LogError(message, const_cast<Object*>(object));
}

std::string PathOf(SceneObject const* object)
{
    if (!object)
        return "(none)";
    std::string path = object->name;
    for (auto* t = object->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

}

namespace Engine::UI {

void Toolkit::Reset()
{
    // The sprite resolver is not touched and stays installed.
    auto& state = Detail::State();
    auto* metrics = state.metrics;
    state.input = {};
    state.screenWidth = 1280;
    state.screenHeight = 720;
    state.layouts.Clear();
    state.eventSystems.clear();
    state.reported.clear();
    state.drivenRects.clear();
    state.metrics = metrics; // the renderer that installed them still lives
}

int Screen::width() { return Detail::State().screenWidth; }
int Screen::height() { return Detail::State().screenHeight; }
void Screen::SetSize(int width, int height)
{
    // Zero or negative sizes become 1, so neither dimension is ever zero.
    Detail::State().screenWidth = width > 0 ? width : 1;
    Detail::State().screenHeight = height > 0 ? height : 1;
}

}
