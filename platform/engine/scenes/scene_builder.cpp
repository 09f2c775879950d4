/*
 * Turns the JSON object form of scenes and templates into objects, and objects back into JSON.
 * Reading makes several passes over one document: objects with their transforms, parent links,
 * components, and last the component fields, because a field may reference an id that is defined
 * further down. The helpers throw on bad input; Build catches this, drops what it has made and
 * returns one error that names the place reached. Writing numbers everything first and emits it
 * afterwards, so a reference may point forward there too. Reader and Writer translate references
 * between pointers and JSON by means of those id tables.
 */
#include "platform/engine/scenes/scene_builder.h"

#include "platform/engine/fields/component_registry.h"
#include "platform/engine/log/debug.h"
#include "platform/core/strict_json.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace Engine::Detail {

using nlohmann::json;

namespace {

// A value for an error message: short, and never printed deeper than a few levels (printing
// recurses once per level, and a file can nest far deeper than the stack allows).
std::string Excerpt(json const& value)
{
    // The walk keeps its own stack, so the depth is measured without recursion before dump()
    // recurses. The value itself is level 1: a number inside 16 nested arrays is level 17 and
    // gives the "nested deeper" text.
    constexpr size_t kMaxLevels = 16, kMaxLength = 120;
    std::vector<std::pair<json const*, size_t>> open { { &value, 1 } };
    while (!open.empty()) {
        auto [at, level] = open.back();
        open.pop_back();
        if (level > kMaxLevels)
            return "a value nested deeper than " + std::to_string(kMaxLevels) + " levels";
        if (at->is_structured())
            for (auto const& child : *at)
                open.emplace_back(&child, level + 1);
    }
    // The replace handler substitutes invalid UTF-8; the default one would throw while an error is
    // being put together.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > kMaxLength)
        text = text.substr(0, kMaxLength) + "...";
    return text;
}

// nlohmann's messages start with "[json.exception.type_error.302] "; the place says enough.
std::string CleanMessage(std::string_view what)
{
    if (what.starts_with("[json.exception.")) {
        auto end = what.find("] ");
        if (end != std::string_view::npos)
            what.remove_prefix(end + 2);
    }
    // Parse errors repeat the position that the caller already gives.
    if (what.starts_with("parse error at line ")) {
        auto end = what.find(": ");
        if (end != std::string_view::npos)
            what.remove_prefix(end + 2);
    }
    return std::string(what);
}

// Thrown by the helpers and caught in Build, which puts the source and the place in front of the
// message. It has no base class, so a handler for std::exception does not catch it.
struct BuildError {
    std::string message;
};

template<size_t N>
void ReadFloats(json const& value, float* out, std::string_view what)
{
    // The length must match exactly: [1, 2] is refused for a position. Numbers ahead of a bad
    // element are already stored when the error is thrown, which does no harm because Build
    // discards the whole object. The caller passes the address of the first member, so the N
    // floats must lie next to each other in array order.
    if (!value.is_array() || value.size() != N)
        throw BuildError { std::string(what) + " must be an array of " + std::to_string(N) + " numbers" };
    for (size_t i = 0; i < N; ++i) {
        if (!value[i].is_number())
            throw BuildError { std::string(what) + " must be an array of " + std::to_string(N) + " numbers" };
        out[i] = value[i].get<float>();
        // A number beyond float's range would become infinity, which JSON cannot write back.
        if (!std::isfinite(out[i]))
            throw BuildError { std::string(what) + " holds a number beyond the range of a float" };
    }
}

// Handed to a component type's readFields to turn references into pointers. Errors are recorded
// rather than thrown, so the caller has to ask Failed() once the fields are read.
class Reader final : public FieldReader {
public:
    Reader(std::unordered_map<int64_t, Object*> const& ids, ReferenceMode mode)
        : _ids(ids)
        , _mode(mode)
    {
    }

    // A null result is ambiguous: it stands for a JSON null, for a handle lookup that gave
    // nothing, or for a failure. Only the failure sets the error.
    Object* Resolve(json const& reference) override
    {
        if (reference.is_null())
            return nullptr;
        if (reference.is_object()) {
            if (auto it = reference.find("$ref"); it != reference.end() && it->is_number_integer()) {
                auto found = _ids.find(it->get<int64_t>());
                if (found != _ids.end())
                    return found->second;
                Fail("references missing id " + std::to_string(it->get<int64_t>()));
                return nullptr;
            }
            // Handles are accepted in Copy mode alone; in File mode the same value falls through
            // to the error below. The lookup result is returned as it is, without a call to Fail.
            if (auto it = reference.find("$handle"); _mode == ReferenceMode::Copy && it != reference.end() && it->is_number_unsigned())
                return Object::Find(ObjectId::FromPacked(it->get<uint64_t>()));
        }
        Fail("a reference must be {\"$ref\": id} or null, not " + Excerpt(reference));
        return nullptr;
    }
    void Fail(std::string message) override
    {
        // Keeps the first error, so later ones that follow from it do not hide the cause. An empty
        // string means no failure, hence a message must not be empty.
        if (_error.empty())
            _error = std::move(message);
    }
    bool Failed() const override { return !_error.empty(); }
    std::string const& error() const { return _error; }

private:
    // Held by reference: the id table must outlive the reader and must be complete before fields
    // are read.
    std::unordered_map<int64_t, Object*> const& _ids;
    ReferenceMode _mode;
    std::string _error;
};

// The counterpart of Reader, handed to a type's writeFields. What it produces depends on whether
// the target is part of the written hierarchy.
class Writer final : public FieldWriter {
public:
    Writer(std::unordered_map<Object const*, int64_t> const& ids, ReferenceMode mode)
        : _ids(ids)
        , _mode(mode)
    {
    }
    json Reference(Object const* object) override
    {
        if (!object)
            return nullptr;
        // Checked before the handle case, so that in Copy mode a reference within the hierarchy
        // becomes an id and will lead to the new copy, while a reference to something outside goes
        // on naming the live original.
        if (auto it = _ids.find(object); it != _ids.end())
            return json { { "$ref", it->second } };
        if (_mode == ReferenceMode::Copy)
            return json { { "$handle", object->GetId().Packed() } };
        // In File mode an object outside the written hierarchy has no id that a reader could
        // resolve, so the reference is written as null.
        return nullptr;
    }

private:
    std::unordered_map<Object const*, int64_t> const& _ids;
    ReferenceMode _mode;
};

// Names an entry for error messages from whatever is usable in it: index 2 with id 7 and name
// "Door" gives objects[2] (id 7 "Door"), and without a name objects[2] (id 7). It accepts entries
// of the wrong type, because it runs before they are checked.
std::string ObjectPlace(size_t index, json const& entry)
{
    std::string place = "objects[" + std::to_string(index) + "]";
    if (!entry.is_object())
        return place;
    std::vector<std::string> parts;
    if (auto id = entry.find("id"); id != entry.end() && id->is_number_integer())
        parts.push_back("id " + std::to_string(id->get<int64_t>()));
    if (auto name = entry.find("name"); name != entry.end() && name->is_string())
        parts.push_back("\"" + name->get<std::string>() + "\"");
    if (!parts.empty())
        place += " (" + parts[0] + (parts.size() > 1 ? " " + parts[1] : "") + ")";
    return place;
}

// Overwrites only the values that are present; a missing key keeps what the new transform started
// with.
void ReadTransform(json const& entry, Transform& transform)
{
    auto it = entry.find("transform");
    if (it == entry.end())
        return;
    json const& t = *it;
    if (!t.is_object())
        throw BuildError { "transform must be an object" };
    if (auto v = t.find("position"); v != t.end())
        ReadFloats<3>(*v, &transform.localPosition.x, "transform.position");
    if (auto v = t.find("rotation"); v != t.end())
        ReadFloats<4>(*v, &transform.localRotation.x, "transform.rotation");
    if (auto v = t.find("scale"); v != t.end())
        ReadFloats<3>(*v, &transform.localScale.x, "transform.scale");
    // The cast succeeds only if KindOf chose a rect when the object was created. On a plain
    // transform the rect keys are ignored, not refused.
    if (auto* rect = dynamic_cast<RectTransform*>(&transform)) {
        if (auto v = t.find("anchorMin"); v != t.end())
            ReadFloats<2>(*v, &rect->anchorMin.x, "transform.anchorMin");
        if (auto v = t.find("anchorMax"); v != t.end())
            ReadFloats<2>(*v, &rect->anchorMax.x, "transform.anchorMax");
        if (auto v = t.find("anchoredPosition"); v != t.end())
            ReadFloats<2>(*v, &rect->anchoredPosition.x, "transform.anchoredPosition");
        if (auto v = t.find("sizeDelta"); v != t.end())
            ReadFloats<2>(*v, &rect->sizeDelta.x, "transform.sizeDelta");
        if (auto v = t.find("pivot"); v != t.end())
            ReadFloats<2>(*v, &rect->pivot.x, "transform.pivot");
    }
}

// Needed before the object exists, since the kind of transform is fixed at creation. A transform
// that is not a JSON object counts as plain here and is refused by ReadTransform soon after.
TransformKind KindOf(json const& entry)
{
    auto it = entry.find("transform");
    if (it == entry.end() || !it->is_object())
        return TransformKind::Plain;
    auto kind = it->find("kind");
    if (kind == it->end())
        return TransformKind::Plain;
    if (*kind == "rect")
        return TransformKind::Rect;
    if (*kind == "plain")
        return TransformKind::Plain;
    throw BuildError { "transform.kind must be \"plain\" or \"rect\"" };
}

// Returns 0 for an absent optional id, and callers take 0 to mean that there is nothing to
// register. An explicit 0 on a transform or component therefore cannot be referenced.
int64_t ReadId(json const& holder, std::string_view what, bool required)
{
    auto it = holder.find("id");
    if (it == holder.end()) {
        if (required)
            throw BuildError { std::string("missing \"id\" of the ") + std::string(what) };
        return 0;
    }
    if (!it->is_number_integer())
        throw BuildError { std::string("\"id\" of the ") + std::string(what) + " must be an integer" };
    return it->get<int64_t>();
}

}

// Works as all or nothing: each early exit goes through fail, which restores `into`. The returned
// pointers are owned by `into`, not by the caller.
Velmor::Result<std::vector<SceneObject*>> SceneBuilder::Build(json const& document, std::string_view source, SceneData& into, ReferenceMode mode)
{
    std::vector<std::unique_ptr<SceneObject>> made;
    std::vector<SceneObject*> roots;
    // Roots that were in the scene before the call lie below this mark and survive a failure; new
    // ones are expected to be appended after it.
    size_t firstRoot = into.roots.size();
    // Updated before each risky step and captured by reference in fail, so a message tells where
    // the work stood. With the source a.json it reads: a.json: objects[2] (id 7 "Door"): duplicate
    // id 7.
    std::string place;
    auto fail = [&](std::string const& message) -> Velmor::Result<std::vector<SceneObject*>> {
        // Nothing was notified yet, so the half-built objects go without notifications.
        while (into.roots.size() > firstRoot)
            into.roots.pop_back();
        // Covers failures before the objects were linked, when they still belong to this vector
        // and not to the scene.
        made.clear();
        return Velmor::Error { std::string(source) + ": " + (place.empty() ? "" : place + ": ") + message };
    };

    try {
        if (!document.is_object())
            return fail("the document must be a JSON object");
        auto objectsIt = document.find("objects");
        if (objectsIt == document.end() || !objectsIt->is_array())
            return fail("the document must have an \"objects\" array");
        json const& objects = *objectsIt;

        // One table for objects, transforms and components together, so an id may occur once in
        // the whole document, whatever it names.
        std::unordered_map<int64_t, Object*> ids;
        // Kept apart from ids so that "parent" can name an object only; the id of a transform or
        // component is reported as missing there.
        std::unordered_map<int64_t, size_t> objectIndexById;
        auto define = [&](int64_t id, Object* object) {
            if (!ids.emplace(id, object).second)
                throw BuildError { "duplicate id " + std::to_string(id) };
        };

        // Objects, with their transforms.
        made.reserve(objects.size());
        // Creates the objects unlinked, since a parent may come later in the array than its child.
        // A name or active flag of the wrong type makes get() throw, and the handler below reports
        // it with this place.
        for (size_t i = 0; i < objects.size(); ++i) {
            json const& entry = objects[i];
            place = ObjectPlace(i, entry);
            if (!entry.is_object())
                throw BuildError { "an object entry must be a JSON object" };
            int64_t id = ReadId(entry, "object", true);
            std::string name;
            if (auto n = entry.find("name"); n != entry.end())
                name = n->get<std::string>();
            auto* object = Lifecycle::NewObject(std::move(name), KindOf(entry));
            // Takes ownership at once, so that a later throw releases the object. The space was
            // reserved above, so no allocation can fail between creation and ownership.
            made.emplace_back(object);
            define(id, object);
            objectIndexById[id] = i;
            if (auto t = entry.find("transform"); t != entry.end() && t->is_object()) {
                if (int64_t transformId = ReadId(*t, "transform", false))
                    define(transformId, object->transform());
            }
            ReadTransform(entry, *object->transform());
            if (auto a = entry.find("active"); a != entry.end())
                object->_activeSelf = a->get<bool>();
        }

        // Parents: every chain must end at a root of the file.
        std::vector<size_t> parentOf(objects.size(), size_t(-1));
        for (size_t i = 0; i < objects.size(); ++i) {
            place = ObjectPlace(i, objects[i]);
            auto p = objects[i].find("parent");
            if (p == objects[i].end() || p->is_null())
                continue;
            if (!p->is_number_integer())
                throw BuildError { "\"parent\" must be an object id or null" };
            auto found = objectIndexById.find(p->get<int64_t>());
            if (found == objectIndexById.end())
                throw BuildError { "parent references missing id " + std::to_string(p->get<int64_t>()) };
            parentOf[i] = found->second;
        }
        // Must come before linking: objects in a loop would own each other, hang from no root and
        // never be freed. Reaching i again proves a loop through i. The step limit ends a walk
        // that enters a loop without i, such as 0 to 1 to 2 to 1, which would otherwise go round
        // forever.
        for (size_t i = 0; i < objects.size(); ++i) {
            size_t steps = 0;
            for (size_t at = parentOf[i]; at != size_t(-1); at = parentOf[at]) {
                if (at == i || ++steps > objects.size()) {
                    place = ObjectPlace(i, objects[i]);
                    throw BuildError { "the parent chain loops" };
                }
                // steps counts ancestors, so an object with kMaxDepth - 1 of them is accepted and
                // one with kMaxDepth is refused.
                if (steps >= SceneObject::kMaxDepth) {
                    place = ObjectPlace(i, objects[i]);
                    throw BuildError { "lies deeper than " + std::to_string(SceneObject::kMaxDepth) + " parents" };
                }
            }
        }
        // Linking moves the owning pointers away one by one. If object 1 is a child of object 0,
        // made[0] is already empty when object 1 is handled, so the parent has to come from this
        // plain copy.
        std::vector<SceneObject*> raw(made.size());
        for (size_t i = 0; i < made.size(); ++i)
            raw[i] = made[i].get();
        // Going through the indices in ascending order keeps roots and siblings in file order.
        for (size_t i = 0; i < made.size(); ++i) {
            if (parentOf[i] == size_t(-1)) {
                roots.push_back(raw[i]);
                into.AddRoot(std::move(made[i]));
            } else {
                auto* parent = raw[parentOf[i]];
                made[i]->_parent = parent;
                parent->_children.push_back(std::move(made[i]));
            }
        }
        made.clear();

        // Components, then their fields once every id is known.
        struct Pending {
            // A component that is attached but whose fields are still unread. `fields` points into
            // the document, which outlives the list, and is null when the entry has none; `place`
            // is kept because errors come up in a later loop.
            Component* component;
            ComponentTypeInfo const* type;
            json const* fields;
            std::string place;
        };
        std::vector<Pending> pending;
        for (size_t i = 0; i < objects.size(); ++i) {
            auto list = objects[i].find("components");
            if (list == objects[i].end())
                continue;
            std::string objectPlace = ObjectPlace(i, objects[i]);
            place = objectPlace;
            if (!list->is_array())
                throw BuildError { "\"components\" must be an array" };
            for (size_t c = 0; c < list->size(); ++c) {
                json const& entry = (*list)[c];
                place = objectPlace + ".components[" + std::to_string(c) + "]";
                if (!entry.is_object())
                    throw BuildError { "a component entry must be a JSON object" };
                auto typeIt = entry.find("type");
                if (typeIt == entry.end() || !typeIt->is_string())
                    throw BuildError { "a component needs a \"type\" name" };
                auto typeName = typeIt->get<std::string>();
                place += " (\"" + typeName + "\")";
                auto const* type = ComponentRegistry::Find(typeName);
                // A registered type that has no factory is reported as unknown too, since it
                // cannot be made from a file.
                if (!type || !type->create)
                    throw BuildError { "unknown component type \"" + typeName + "\"" };
                // The object received its transform on creation, and a second one must not be
                // attached.
                if (typeName == "Engine.Transform" || typeName == "Engine.RectTransform")
                    throw BuildError { "a transform is given by the object's \"transform\", not as a component" };
                int64_t id = ReadId(entry, "component", false);
                auto component = type->create();
                // The flag is set before attaching. On a component that is not a Behaviour,
                // "enabled" is ignored.
                if (auto e = entry.find("enabled"); e != entry.end())
                    if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()))
                        behaviour->_enabled = e->get<bool>();
                // From here the object owns the component, so a failure further down releases it
                // together with its root.
                auto* attached = raw[i]->Attach(std::move(component));
                if (id)
                    define(id, attached);
                auto fields = entry.find("fields");
                if (fields != entry.end() && !fields->is_object())
                    throw BuildError { "\"fields\" must be an object" };
                pending.push_back({ attached, type, fields == entry.end() ? nullptr : &*fields, place });
            }
        }
        // Stands in for absent fields, so readFields runs for such a component as well and gets an
        // empty object.
        static json const kNoFields = json::object();
        for (auto& item : pending) {
            place = item.place + ".fields";
            if (!item.type->readFields) {
                // A type without stored fields refuses them, as a misspelt field is refused.
                if (item.fields && !item.fields->empty())
                    throw BuildError { "field \"" + item.fields->begin().key() + "\": no such field" };
                continue;
            }
            // A fresh reader for each component ties a recorded error to the place of that
            // component.
            Reader reader(ids, mode);
            item.type->readFields(*item.component, item.fields ? *item.fields : kNoFields, reader);
            if (reader.Failed())
                throw BuildError { reader.error() };
        }
    } catch (BuildError const& error) {
        return fail(error.message);
    } catch (json::exception const& error) {
        // Must stand before the std::exception handler, which is the base class and would
        // otherwise take these errors without cleaning the message.
        return fail(CleanMessage(error.what()));
    } catch (std::exception const& error) {
        // A registered reader or factory may fail in its own way; the scene still goes whole or not at all.
        return fail(error.what());
    }
    return roots;
}

Velmor::Result<nlohmann::json> SceneBuilder::ReadDocument(std::string_view text, std::string_view source)
{
    auto read = Velmor::ReadStrictJson(text, "scene");
    if (read)
        return std::move(read).Value();
    auto const& error = read.GetError();
    std::string where(source);
    if (!error.Where().empty())
        where += ":" + error.Where();
    constexpr std::string_view kSyntax = "not valid JSON";
    if (!error.message.starts_with(kSyntax))
        return Velmor::Error { where + ": " + error.message };
    std::string_view why(error.message);
    why.remove_prefix(kSyntax.size());
    if (why.starts_with(": "))
        why.remove_prefix(2);
    // A syntax error without further detail ends after "invalid JSON", with no dangling colon.
    return Velmor::Error { where + ": invalid JSON" + (why.empty() ? std::string() : ": " + CleanMessage(why)) };
}

Velmor::Result<std::vector<SceneObject*>> SceneBuilder::Build(std::string_view text, std::string_view source, SceneData& into)
{
    auto document = ReadDocument(text, source);
    // The message already names the source, so it is passed on as it is; sending it through the
    // other Build would name the source twice.
    if (!document)
        return Velmor::Error { document.GetError().message };
    return Build(document.Value(), source, into, ReferenceMode::File);
}

namespace {

// Expects the values side by side in memory, starting at the given address. Each float is widened
// to double, so 0.1f is written as 0.10000000149011612 and reads back as the same float.
json FloatArray(float const* values, size_t count)
{
    json array = json::array();
    for (size_t i = 0; i < count; ++i)
        array.push_back(values[i]);
    return array;
}

}

// Runs twice over the hierarchies: first to hand out ids, then to write. Without the first run, a
// field that references an object further on would find no id for it.
json SceneBuilder::Write(std::span<SceneObject* const> roots, ReferenceMode mode)
{
    std::unordered_map<Object const*, int64_t> ids;
    std::vector<SceneObject*> order;
    // Starts at 1 because Build takes 0 for "no id" on transforms and components. An object with
    // one registered component uses 1, 2 for its transform and 3 for the component; the next
    // object starts at 4.
    int64_t next = 1;
    for (auto* root : roots) {
        root->ForEachInHierarchy([&](SceneObject* object) {
            order.push_back(object);
            ids[object] = next++;
            ids[object->transform()] = next++;
            // A component of an unregistered type gets no id. References to it are then treated as
            // references outside the hierarchy.
            for (auto* component : object->GetAllComponents())
                if (component != object->transform() && ComponentRegistry::FindFor(*component))
                    ids[component] = next++;
        });
    }

    Writer writer(ids, mode);
    json objects = json::array();
    for (auto* object : order) {
        json entry;
        entry["id"] = ids[object];
        entry["name"] = object->name;
        entry["active"] = object->activeSelf();
        auto* parent = object->transform()->parent();
        // The parent of a written root may lie outside the written set. It is left out then, so
        // the object becomes a root when read back.
        if (parent && ids.contains(parent->gameObject()))
            entry["parent"] = ids[parent->gameObject()];
        auto* transform = object->transform();
        json t;
        t["id"] = ids[transform];
        // A plain transform is written without a kind, which KindOf reads as plain.
        if (auto* rect = dynamic_cast<RectTransform*>(transform)) {
            t["kind"] = "rect";
            t["anchorMin"] = FloatArray(&rect->anchorMin.x, 2);
            t["anchorMax"] = FloatArray(&rect->anchorMax.x, 2);
            t["anchoredPosition"] = FloatArray(&rect->anchoredPosition.x, 2);
            t["sizeDelta"] = FloatArray(&rect->sizeDelta.x, 2);
            t["pivot"] = FloatArray(&rect->pivot.x, 2);
        }
        // These are local values, so a root cut out of a larger hierarchy keeps its offset from
        // the parent that is not written.
        t["position"] = FloatArray(&transform->localPosition.x, 3);
        t["rotation"] = FloatArray(&transform->localRotation.x, 4);
        t["scale"] = FloatArray(&transform->localScale.x, 3);
        entry["transform"] = std::move(t);
        json components = json::array();
        for (auto* component : object->GetAllComponents()) {
            if (component == transform)
                continue;
            auto const* type = ComponentRegistry::FindFor(*component);
            // The test matches the one in the numbering pass. Past it the component is sure to
            // have an id, and the lookup below cannot insert a 0.
            if (!type) {
                Debug::LogWarning("'" + object->name + "': a component of unregistered type '" + std::string(component->TypeName()) + "' is not written");
                continue;
            }
            json c;
            c["id"] = ids[component];
            c["type"] = type->name;
            if (auto* behaviour = dynamic_cast<Behaviour*>(component))
                c["enabled"] = behaviour->enabled();
            json fields = json::object();
            // Without a writer the fields stay an empty object, which Build accepts even for a
            // type that has no field reader.
            if (type->writeFields)
                type->writeFields(*component, fields, writer);
            c["fields"] = std::move(fields);
            components.push_back(std::move(c));
        }
        entry["components"] = std::move(components);
        objects.push_back(std::move(entry));
    }
    return json { { "objects", std::move(objects) } };
}

}
