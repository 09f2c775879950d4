/*
 * Reads a JSON script of input steps and plays it into Input. Load passes a file's bytes to Parse,
 * which checks each entry with ReadStep and refuses the whole script at the first bad one. Start
 * registers Poll as an input source; Poll turns each due step into Pending events stamped with
 * absolute frames, then enqueues those whose frame has come. _next marks the first step not yet
 * started and _pending holds the events still waiting, and playing is over when both are used up.
 * Target paths are looked up only when their step is due, so a missing object is logged and its
 * step skipped.
 */
#include "platform/engine/ui/scripted_input.h"

#include "platform/core/regular_file.h"
#include "platform/core/strict_json.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/ui/layout.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace Engine::UI {

namespace {

// 4 * 1048576 = 4194304 bytes. The error text in Parse spells out 4 MiB, so the two must change
// together.
constexpr size_t kMaxFileBytes = 4u << 20;
constexpr size_t kMaxSteps = 100000;
// Also caps how long a "key" step holds its key. It bounds what one parsed drag puts into
// _pending: 10000 frames make 10003 events, counting the first move, the press and the release.
constexpr int kMaxDragFrames = 10000;

using Kind = ScriptedInput::Step::Kind;

struct KindName {
    std::string_view name;
    Kind kind;
};
// Maps the script's type names to kinds. A new kind needs an entry here and a case in Poll, and a
// place in IsPointerKind if it has a position.
constexpr KindName kKinds[] {
    { "down", Kind::Down },
    { "up", Kind::Up },
    { "move", Kind::Move },
    { "click", Kind::Click },
    { "drag", Kind::Drag },
    { "scroll", Kind::Scroll },
    { "keydown", Kind::KeyDown },
    { "keyup", Kind::KeyUp },
    { "key", Kind::Key },
    { "text", Kind::Text },
};

// Decides which steps must give a position or target and may give a pointer and a button.
bool IsPointerKind(Kind kind)
{
    return kind == Kind::Down || kind == Kind::Up || kind == Kind::Move || kind == Kind::Click || kind == Kind::Drag || kind == Kind::Scroll;
}

// Thrown by ReadPoint and ReadStep and caught in Parse, which puts the source name and the step's
// index before the message.
struct StepError {
    std::string message;
};

Vector2 ReadPoint(nlohmann::json const& value, char const* field)
{
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        throw StepError { std::string("\"") + field + "\" must be [x, y]" };
    Vector2 point { value[0].get<float>(), value[1].get<float>() };
    // Tested after the conversion to float, because a number such as 1e300 is valid JSON but too
    // large for a float.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        throw StepError { std::string("\"") + field + "\" must be finite" };
    return point;
}

ScriptedInput::Step ReadStep(nlohmann::json const& entry)
{
    static const std::set<std::string> kFields { "frame", "time", "type", "position", "target", "to", "toTarget", "frames", "pointer", "button", "delta", "key", "text" };
    if (!entry.is_object())
        throw StepError { "a step must be a JSON object" };
    // Unknown names are refused so that a misspelt optional field, say "frame" for "frames" on a
    // drag, is not quietly replaced by a default when it is not a field at all.
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (!kFields.contains(it.key()))
            throw StepError { "unknown field \"" + it.key() + "\"" };
    ScriptedInput::Step step;
    auto type = entry.find("type");
    if (type == entry.end() || !type->is_string())
        throw StepError { "a step needs a \"type\"" };
    bool known = false;
    for (auto& k : kKinds)
        if (k.name == type->get<std::string>()) {
            step.kind = k.kind;
            known = true;
        }
    if (!known)
        throw StepError { "unknown type \"" + type->get<std::string>() + "\"" };
    auto frame = entry.find("frame");
    auto time = entry.find("time");
    // The two sides are equal when both fields are missing or both are present, so one test
    // refuses both cases. The position and drag end checks below work the same way.
    if ((frame == entry.end()) == (time == entry.end()))
        throw StepError { "a step needs exactly one of \"frame\" and \"time\"" };
    if (frame != entry.end()) {
        // A value written as 2.0 is refused too, since the JSON library stores it as floating
        // point.
        if (!frame->is_number_integer() || frame->get<int64_t>() < 0)
            throw StepError { "\"frame\" must be a whole number from 0" };
        step.frame = frame->get<int64_t>();
    } else {
        if (!time->is_number() || !std::isfinite(time->get<double>()) || time->get<double>() < 0)
            throw StepError { "\"time\" must be a number of seconds from 0" };
        step.time = time->get<double>();
    }
    if (IsPointerKind(step.kind)) {
        auto position = entry.find("position");
        auto target = entry.find("target");
        if ((position == entry.end()) == (target == entry.end()))
            throw StepError { "a pointer step needs exactly one of \"position\" and \"target\"" };
        if (position != entry.end())
            step.position = ReadPoint(*position, "position");
        else if (!target->is_string() || target->get<std::string>().empty())
            throw StepError { "\"target\" must be an object path" };
        else
            step.target = target->get<std::string>();
        if (auto p = entry.find("pointer"); p != entry.end()) {
            // The range is tested at 64 bits before narrowing: 4294967296 cut down to an int would
            // otherwise pass as touch 0.
            if (!p->is_number_integer() || p->get<int64_t>() < -1 || p->get<int64_t>() > 31)
                throw StepError { "\"pointer\" must be -1 (the mouse) or a touch id 0..31" };
            step.pointerId = p->get<int>();
        }
        if (auto b = entry.find("button"); b != entry.end()) {
            if (!b->is_number_integer() || b->get<int64_t>() < 0 || b->get<int64_t>() > 2)
                throw StepError { "\"button\" must be 0, 1 or 2" };
            step.button = PointerButton(b->get<int>());
        }
    }
    if (step.kind == Kind::Drag) {
        auto to = entry.find("to");
        auto toTarget = entry.find("toTarget");
        if ((to == entry.end()) == (toTarget == entry.end()))
            throw StepError { "a drag needs exactly one of \"to\" and \"toTarget\"" };
        if (to != entry.end())
            step.to = ReadPoint(*to, "to");
        else if (!toTarget->is_string() || toTarget->get<std::string>().empty())
            throw StepError { "\"toTarget\" must be an object path" };
        else
            step.toTarget = toTarget->get<std::string>();
        // Without "frames" a drag keeps the Step default of 1: press in one frame, arrive and
        // release in the next.
        if (auto f = entry.find("frames"); f != entry.end()) {
            if (!f->is_number_integer() || f->get<int64_t>() < 1 || f->get<int64_t>() > kMaxDragFrames)
                throw StepError { "\"frames\" must be 1.." + std::to_string(kMaxDragFrames) };
            step.frames = f->get<int>();
        }
    }
    if (step.kind == Kind::Scroll) {
        auto delta = entry.find("delta");
        if (delta == entry.end())
            throw StepError { "a scroll needs \"delta\"" };
        step.delta = ReadPoint(*delta, "delta");
    }
    if (step.kind == Kind::Key || step.kind == Kind::KeyDown || step.kind == Kind::KeyUp) {
        auto key = entry.find("key");
        if (key == entry.end() || !key->is_string())
            throw StepError { "a key step needs \"key\"" };
        step.key = KeyCodeFromName(key->get<std::string>());
        // KeyCode::None doubles as the answer for an unknown name, so a script cannot ask for it
        // as a key.
        if (step.key == KeyCode::None)
            throw StepError { "unknown key \"" + key->get<std::string>() + "\"" };
        // A "key" step may hold its key down for some frames; by default it is released in the same frame.
        step.frames = 0;
        if (auto f = entry.find("frames"); f != entry.end()) {
            // On "keydown" and "keyup" the field is an error rather than ignored, as the script
            // itself decides when those keys are released.
            if (step.kind != Kind::Key)
                throw StepError { "only a \"key\" step holds its key for \"frames\"" };
            if (!f->is_number_integer() || f->get<int64_t>() < 1 || f->get<int64_t>() > kMaxDragFrames)
                throw StepError { "\"frames\" must be 1.." + std::to_string(kMaxDragFrames) };
            step.frames = f->get<int>();
        }
    }
    if (step.kind == Kind::Text) {
        auto text = entry.find("text");
        if (text == entry.end() || !text->is_string())
            throw StepError { "a text step needs \"text\"" };
        step.text = text->get<std::string>();
    }
    return step;
}

// Finds the root by the part before the first slash and the rest below it: "Canvas/Panel/Start"
// looks up "Canvas", then "Panel/Start" from its transform. Without a slash, substr takes the
// whole path as the root's name. The result is the centre of the object's rectangle in screen
// pixels.
std::optional<Vector2> Resolve(std::string const& path)
{
    auto slash = path.find('/');
    auto* root = SceneObject::Find(path.substr(0, slash));
    if (!root)
        return std::nullopt;
    auto* object = root;
    if (slash != std::string::npos) {
        auto* t = root->transform()->Find(path.substr(slash + 1));
        if (!t)
            return std::nullopt;
        object = t->gameObject();
    }
    // Checked here because ScreenRectOf does not test whether the object itself is active.
    if (!object->activeInHierarchy())
        return std::nullopt;
    auto rect = ScreenRectOf(*object, { float(Screen::width()), float(Screen::height()) });
    if (!rect)
        return std::nullopt;
    return rect->center();
}

}

struct ScriptedInput::Pending {
    size_t index; // of the step
    int64_t frame; // absolute frame count at which it goes out
    InputEvent event;
};

ScriptedInput::ScriptedInput(std::vector<Step> steps)
    : _steps(std::move(steps))
{
}

ScriptedInput::~ScriptedInput()
{
    // The source registered by Start captures this, so it must be removed before the object goes
    // away.
    Stop();
}

Velmor::Result<std::unique_ptr<ScriptedInput>> ScriptedInput::Parse(std::string_view json, std::string_view sourceName)
{
    std::string source(sourceName);
    if (json.size() > kMaxFileBytes)
        return Velmor::Error { source + ": the scripted input is larger than 4 MiB" };
    auto read = Velmor::ReadStrictJson(json, "the document");
    if (!read) {
        auto const& error = read.GetError();
        auto const& why = error.message;
        std::string where = error.Where().empty() ? std::string() : ":" + error.Where();
        // The library's own syntax message says nothing a script's author can act on; its place does.
        return Velmor::Error { source + where + ": " + (why.starts_with("not valid JSON") ? std::string("not valid JSON") : why) };
    }
    auto document = std::move(read).Value();
    // Points either at the document itself, so a bare array of steps is accepted as well, or at
    // its "events" member. It refers into document, which must stay alive while the steps are
    // read.
    nlohmann::json const* list = &document;
    if (document.is_object()) {
        auto events = document.find("events");
        if (events == document.end())
            return Velmor::Error { source + ": the document needs an \"events\" array" };
        list = &*events;
    }
    if (!list->is_array())
        return Velmor::Error { source + ": \"events\" must be an array" };
    if (list->size() > kMaxSteps)
        return Velmor::Error { source + ": more than " + std::to_string(kMaxSteps) + " steps" };
    std::vector<Step> steps;
    for (size_t i = 0; i < list->size(); ++i) {
        try {
            steps.push_back(ReadStep((*list)[i]));
        } catch (StepError const& error) {
            return Velmor::Error { source + ": events[" + std::to_string(i) + "]: " + error.message };
        } catch (std::exception const& error) {
            // Exceptions from the JSON library get the same form as a StepError, so a caller sees
            // a failed step as an Error result.
            return Velmor::Error { source + ": events[" + std::to_string(i) + "]: " + error.what() };
        }
    }
    auto input = std::make_unique<ScriptedInput>(std::move(steps));
    // Replaces the default name, so that messages logged during play point to the script they came
    // from.
    input->_source = source;
    return input;
}

// The size limit is given to the read itself, so an oversized file is refused there; the path then
// serves as the source name in errors.
Velmor::Result<std::unique_ptr<ScriptedInput>> ScriptedInput::Load(std::string const& path)
{
    // A regular file only: a FIFO or a device would block the read or never end it.
    auto bytes = Velmor::ReadRegularFile(path, kMaxFileBytes);
    if (!bytes)
        return Velmor::Error { "the scripted input: " + bytes.GetError().message };
    return Parse(std::string(bytes.Value().begin(), bytes.Value().end()), path);
}

// Appends without sorting or checking. The step needs frame or time set, because Poll reads time
// whenever frame is empty. A step added during play is still picked up, since Poll compares _next
// with the current size.
void ScriptedInput::Add(Step step)
{
    _steps.push_back(std::move(step));
}

// Also restarts a script from its first step. The Stop at the top keeps a second Start from
// leaving two sources that both call Poll, and events left over from the earlier run are dropped.
void ScriptedInput::Start()
{
    Stop();
    _next = 0;
    _pending.clear();
    _startFrame = Time::frameCount();
    _startTime = Time::unscaledTime();
    _sourceId = Input::AddSource([this] { Poll(); });
}

// An id of 0 means not registered, so a repeated call does nothing. Progress is kept: _next and
// _pending are reset only by Start, and finished can still be asked afterwards.
void ScriptedInput::Stop()
{
    if (_sourceId)
        Input::RemoveSource(_sourceId);
    _sourceId = 0;
}

bool ScriptedInput::finished() const
{
    // Both tests are needed: once a final drag has started, _next is already at the end while its
    // moves and release still wait in _pending. Skipped steps count as done.
    return _next >= _steps.size() && _pending.empty();
}

void ScriptedInput::Poll()
{
    int64_t now = Time::frameCount();
    double elapsed = Time::unscaledTime() - _startTime;
    // Steps start in list order once due; their events go out at their frames.
    while (_next < _steps.size()) {
        auto const& step = _steps[_next];
        // With Start at frame count 100, a step at frame 2 is due from 102 on. Times get 0.1 ms of
        // slack against rounding, so 1.5 counts as reached at 1.49995.
        bool due = step.frame ? now - _startFrame >= *step.frame : elapsed + 1e-4 >= *step.time;
        // A step that is not due holds back those after it, even if their own time has passed: a
        // step at frame 5 listed after one at frame 10 starts at 10.
        if (!due)
            break;
        // Advanced before the targets are looked up, so a step whose object is missing is skipped
        // for good instead of being retried on each poll.
        size_t index = _next++;
        auto fail = [&](std::string const& path) {
            Debug::LogError(_source + ": events[" + std::to_string(index) + "]: no active object \"" + path + "\" under a canvas; the step is skipped");
        };
        Vector2 from = step.position, to = step.to;
        if (!step.target.empty()) {
            auto at = Resolve(step.target);
            if (!at) {
                fail(step.target);
                continue;
            }
            from = *at;
        }
        // Both ends of a drag are resolved before an event is queued, so a missing end drops the
        // whole drag and leaves no press without a release.
        if (step.kind == Kind::Drag && !step.toTarget.empty()) {
            auto at = Resolve(step.toTarget);
            if (!at) {
                fail(step.toTarget);
                continue;
            }
            to = *at;
        }
        // Offsets count from the frame in which the step really starts, not the one it asked for,
        // so a late drag keeps its full length. Pointer id and button are stamped on key and text
        // events too.
        auto add = [&](int64_t offset, InputEvent event) {
            event.pointerId = step.pointerId;
            event.button = step.button;
            _pending.push_back(std::make_unique<Pending>(Pending { index, now + offset, std::move(event) }));
        };
        using Type = InputEvent::Type;
        auto pointer = [&](Type type, Vector2 position) {
            InputEvent event;
            event.type = type;
            event.position = position;
            return event;
        };
        auto key = [&](Type type) {
            InputEvent event;
            event.type = type;
            event.key = step.key;
            return event;
        };
        switch (step.kind) {
        case Kind::Down:
            add(0, pointer(Type::PointerDown, from));
            break;
        case Kind::Up:
            add(0, pointer(Type::PointerUp, from));
            break;
        case Kind::Move:
            add(0, pointer(Type::PointerMove, from));
            break;
        // The move comes first so that the pointer is already at the spot when it is pressed. All
        // three events share one frame.
        case Kind::Click:
            add(0, pointer(Type::PointerMove, from));
            add(0, pointer(Type::PointerDown, from));
            add(0, pointer(Type::PointerUp, from));
            break;
        // From (0, 0) to (100, 0) over 4 frames, the press falls in the current frame, the moves
        // to x = 25, 50, 75 and 100 in the next four, and the release in the fourth, after its
        // move. Later steps do not wait for the end, so they can start while the drag is under
        // way.
        case Kind::Drag:
            add(0, pointer(Type::PointerMove, from));
            add(0, pointer(Type::PointerDown, from));
            for (int f = 1; f <= step.frames; ++f) {
                float t = float(f) / float(step.frames);
                add(f, pointer(Type::PointerMove, from + (to - from) * t));
            }
            add(step.frames, pointer(Type::PointerUp, to));
            break;
        case Kind::Scroll: {
            auto event = pointer(Type::Scroll, from);
            event.scrollDelta = step.delta;
            add(0, std::move(event));
            break;
        }
        case Kind::KeyDown:
            add(0, key(Type::KeyDown));
            break;
        case Kind::KeyUp:
            add(0, key(Type::KeyUp));
            break;
        // With frames at 0 the press and release share a frame and keep this order; with 30 the
        // release comes 30 frames later. ReadStep sets 0 by default, but a Step built in code
        // starts with 1 and so holds its key for one frame.
        case Kind::Key:
            add(0, key(Type::KeyDown));
            add(step.frames, key(Type::KeyUp));
            break;
        case Kind::Text: {
            InputEvent event;
            event.type = Type::Text;
            event.text = step.text;
            add(0, std::move(event));
            break;
        }
        }
    }
    // Out in step order, each step's events in their order.
    std::vector<std::unique_ptr<Pending>> later;
    for (auto& pending : _pending) {
        // Compares with <= so that an event whose frame went by without a poll still goes out at
        // the next one.
        if (pending->frame <= now)
            Input::Enqueue(std::move(pending->event));
        else
            later.push_back(std::move(pending));
    }
    // The events kept back retain their order, so in a shared frame those of an earlier step, such
    // as a running drag, go out before those of a later one.
    _pending = std::move(later);
}

}
