/*
 * Builds a small canvas from scene JSON and keeps the compiler's errors readable on it. Show
 * creates the objects when _root is empty and keeps the root there; while it is held, later calls
 * only rewrite the label. Hide destroys the root and clears _root, the same reference that visible
 * tests.
 */
#include "tools/compile_error_overlay.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "startup/widgets.h"

#include <nlohmann/json.hpp>

namespace Tools {

namespace {

constexpr size_t kShownMessages = 8;

// A full-screen canvas above everything: a dark band at the top with the errors in red.
std::string OverlayJson()
{
    auto rect = [](std::vector<float> anchorMin, std::vector<float> anchorMax, std::vector<float> sizeDelta, std::vector<float> position) {
        return nlohmann::json { { "kind", "rect" }, { "anchorMin", anchorMin }, { "anchorMax", anchorMax }, { "sizeDelta", sizeDelta }, { "anchoredPosition", position } };
    };
    // Objects, transforms and components share one run of ids, 1 to 9, each used once; a "parent"
    // names the object's id (2 or 5), not its transform's.
    auto transform = [](nlohmann::json t, int id) {
        t["id"] = id;
        return t;
    };
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({ { "id", 2 }, { "name", "CompileErrors" }, { "active", true }, { "parent", nullptr },
        { "transform", transform(rect({ 0, 0 }, { 1, 1 }, { 0, 0 }, { 0, 0 }), 1) },
        { "components", { { { "id", 3 }, { "type", "Engine.UI.Canvas" }, { "enabled", true },
                            { "fields", { { "referenceResolution", { 1280, 720 } }, { "matchWidthOrHeight", 0.5 }, { "sortingOrder", 32000 } } } } } } });
    objects.push_back({ { "id", 5 }, { "name", "Panel" }, { "active", true }, { "parent", 2 },
        { "transform", transform(rect({ 0, 0.45f }, { 1, 1 }, { 0, 0 }, { 0, 0 }), 4) },
        { "components", { { { "id", 6 }, { "type", "Engine.UI.Image" }, { "enabled", true }, { "fields", { { "color", { 0.08, 0.02, 0.03, 0.88 } }, { "raycastTarget", false } } } } } } });
    // The anchors stretch over the panel, so the negative sizeDelta makes the text 40 units
    // narrower and 30 shorter than it. Rich text is off so that a message holding something like
    // List<int> is not read as tags.
    objects.push_back({ { "id", 8 }, { "name", "Text" }, { "active", true }, { "parent", 5 },
        { "transform", transform(rect({ 0, 0 }, { 1, 1 }, { -40, -30 }, { 0, 0 }), 7) },
        { "components", { { { "id", 9 }, { "type", "Engine.UI.Text" }, { "enabled", true },
                            { "fields", { { "text", "" }, { "fontSize", 22 }, { "color", { 1, 0.45, 0.42, 1 } }, { "alignment", 0 }, { "horizontalOverflow", 0 }, { "supportRichText", false } } } } } } });
    return nlohmann::json { { "objects", objects } }.dump();
}

}

void CompileErrorOverlay::Show(std::vector<CompilerMessage> const& messages)
{
    if (!_root) {
        auto made = Engine::Object::InstantiateFromJson(OverlayJson(), nullptr, "compile error overlay");
        // On failure _root stays empty, so the next Show tries to build the canvas again.
        if (!made)
            return;
        _root = made.Value();
    }
    std::string text = "The scripts did not compile; the game runs on with the last good build.\n";
    size_t errors = 0;
    for (auto const& message : messages) {
        if (message.severity != CompilerMessage::Severity::Error)
            continue;
        // Counts errors past the cap too, for the remainder below: 11 errors list 8 and add "...
        // and 3 more", while exactly 8 add nothing.
        if (errors++ < kShownMessages)
            text += "\n" + message.ToString();
    }
    if (errors > kShownMessages)
        text += "\n... and " + std::to_string(errors - kShownMessages) + " more";
    // The path is relative to the root and must match the object names in OverlayJson.
    auto* label = _root->transform()->Find("Panel/Text");
    if (label)
        Velmor::Widgets::SetText(Velmor::Widgets::WidgetOn(label->gameObject()), text);
}

void CompileErrorOverlay::Hide()
{
    if (_root)
        Engine::Object::Destroy(_root.Get());
    _root = {};
}

bool CompileErrorOverlay::visible() const
{
    return bool(_root);
}

}
