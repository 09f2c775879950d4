/*
 * Loads UI controls from scene text and checks what arrives in the components. The first test goes
 * the whole way round: it loads a scene, clicks its button through scripted input, sees the
 * button's calls reach an Updater component, copies the button, then writes the scene out and
 * loads the result. The second test loads scenes with one bad component each and compares the
 * whole error message.
 */
#include "tests/platform/engine/ui/ui_fixture.h"

#include "platform/engine/fields/component_registry.h"
#include "platform/engine/scenes/scene_file.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/dropdown.h"
#include "platform/engine/ui/scripted_input.h"
#include "platform/engine/ui/text.h"

#include <nlohmann/json.hpp>

namespace {

using namespace Engine;
using namespace Engine::UI;
using UITest::Fixture;

// Receives the calls that the button's onClick names in the scene file and keeps them as text, so
// that one comparison covers their order and their arguments.
struct Updater final : ScriptComponent {
    std::vector<std::string> calls;
    void OnNotification(std::string_view method, NotificationArgs const& args) override
    {
        std::string call(method);
        // Only a string in the first place is recorded: "Go" with the argument "x" becomes
        // "Go(x)". A call with no argument, or with one of another type, is kept as the bare
        // method name.
        if (!args.empty())
            if (auto* text = std::get_if<std::string>(&args[0]))
                call += "(" + *text + ")";
        calls.push_back(call);
    }
};

// Objects and components are numbered in one id space, which "parent" and "$ref" point into. The
// button's calls refer to 6, the Updater component, and not to 5, the object that carries it.
constexpr char const* kScene = R"({"objects": [
  {"id": 1, "name": "Screen", "transform": {"kind": "rect"},
   "components": [{"id": 2, "type": "Engine.UI.Canvas", "fields": {"referenceResolution": [400, 400], "sortingOrder": 3}}]},
  {"id": 3, "name": "EventSystem", "components": [{"id": 4, "type": "Engine.UI.EventSystem", "fields": {"pixelDragThreshold": 4}}]},
  {"id": 5, "name": "Updater", "components": [{"id": 6, "type": "Test.Updater"}]},
  {"id": 10, "name": "Start", "parent": 1, "transform": {"kind": "rect", "sizeDelta": [120, 40]},
   "components": [{"id": 11, "type": "Engine.UI.Image", "fields": {"color": [1, 0.5, 0, 1]}},
                  {"id": 12, "type": "Engine.UI.Button", "fields": {"targetGraphic": {"$ref": 11}, "interactable": true,
                     "onClick": [{"target": {"$ref": 6}, "method": "StartUpdate"},
                                 {"target": {"$ref": 6}, "method": "OpenURL", "argument": "https://example.com/privacy"}]}}]},
  {"id": 20, "name": "Text", "parent": 10, "transform": {"kind": "rect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
   "components": [{"id": 21, "type": "Engine.UI.Text", "fields": {"text": "开始", "fontSize": 20, "alignment": 4, "supportRichText": false}}]}
]})";

TEST_F(Fixture, ControlsComeFromSceneFilesWithTheirCalls)
{
    // Done before the load so that the FindObjectOfType lookups below meet the canvas and event
    // system of the scene file and not those made by SetUp.
    Runtime::Reset();
    // The scene names this type, so it has to be registered before the text is loaded.
    ComponentRegistry::Register<Updater>("Test.Updater");
    auto scene = SceneManager::LoadSceneFromText(kScene, "start.scene");
    ASSERT_TRUE(scene) << scene.GetError().message;
    auto* button = Object::FindObjectOfType<Button>();
    ASSERT_TRUE(button);
    // The file's reference to 11 has become a pointer to the Image beside the button.
    EXPECT_EQ(button->targetGraphic.Get(), button->GetComponent<Image>());
    EXPECT_EQ(Object::FindObjectOfType<Canvas>()->sortingOrder, 3);
    EXPECT_EQ(Object::FindObjectOfType<EventSystem>()->pixelDragThreshold, 4);
    auto* text = Object::FindObjectOfType<Text>();
    EXPECT_EQ(text->text, "开始");
    EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
    EXPECT_FALSE(text->supportRichText);

    // The target is a path of object names from the root down: the object "Start" below "Screen".
    ScriptedInput input({ { .kind = ScriptedInput::Step::Kind::Click, .frame = 1, .target = "Screen/Start" } });
    input.Start();
    // One step is enough: the click is set for frame 1, and both calls have been made by the time
    // Step returns.
    Runtime::Step(0.02f);
    auto* updater = Object::FindObjectOfType<Updater>();
    // The calls come in the order of the file's array. The first has no argument and so no
    // brackets.
    EXPECT_EQ(updater->calls, (std::vector<std::string> { "StartUpdate", "OpenURL(https://example.com/privacy)" }));

    // Copies and files keep the controls, their references pointing into the copy.
    auto* copy = Object::Instantiate(button->gameObject());
    auto* copied = copy->GetComponent<Button>();
    EXPECT_EQ(copied->targetGraphic.Get(), copy->GetComponent<Image>());
    EXPECT_EQ(copied->onClick.persistentCalls.size(), 2u);
    EXPECT_EQ(copied->onClick.persistentCalls[0].target.Get(), updater) << "a call outside the copy keeps its target";
    // Parsing throws if the written text is not valid JSON, so this checks the writer before the
    // loader sees its output.
    auto written = nlohmann::json::parse(SceneFile::Write(scene.Value()));
    auto again = SceneManager::LoadSceneFromText(written.dump(), "again.scene");
    ASSERT_TRUE(again) << again.GetError().message;
    // The two are the button and its copy, both read back from the written scene. Buttons left
    // over from the first load would raise the count to four.
    EXPECT_EQ(Object::FindObjectsOfType<Button>().size(), 2u);
}

TEST_F(Fixture, BadFieldsFailTheLoadNamingThePlace)
{
    struct Case {
        char const* component;
        char const* fields;
        // Only the end of the message, from the field on. The loop puts the part that names the
        // place in front of it.
        std::string error;
    };
    // The last two rows give the same error for different reasons: 17 is one past the allowed
    // range, and the other entry has no "eventID" at all.
    Case const cases[] = {
        { "Engine.UI.Dropdown", R"({"options": [3]})", "field \"options\": an option must be a string or {\"text\": ...}" },
        { "Engine.UI.Image", R"({"colour": [1, 0, 0]})", "field \"colour\": no such field" },
        { "Engine.UI.Button", R"({"onClick": [{"target": null}]})", "field \"onClick[0]\": needs a \"method\"" },
        { "Engine.UI.Button", R"({"onClick": [{"method": "Go", "argument": [1]}]})", "field \"onClick[0].argument\": must be null, true, false, a number or a string" },
        { "Engine.UI.EventTrigger", R"({"triggers": [{"eventID": 17}]})", "field \"triggers\": a trigger entry needs an \"eventID\" 0..16" },
        { "Engine.UI.EventTrigger", R"({"triggers": [{"callback": []}]})", "field \"triggers\": a trigger entry needs an \"eventID\" 0..16" },
    };
    for (auto const& c : cases) {
        // Wraps the case in a scene of one object with one component, so the place in the message
        // is the same for each row except for the component type.
        auto text = std::string(R"({"objects": [{"id": 1, "name": "C", "transform": {"kind": "rect"}, "components": [{"id": 2, "type": ")") + c.component
            + R"(", "fields": )" + c.fields + "}]}]}";
        auto scene = SceneManager::LoadSceneFromText(text, "bad.scene");
        ASSERT_FALSE(scene) << c.fields;
        // Compares the full text, so a change to any part of the place, such as the index, the id
        // or the name, fails each row.
        EXPECT_EQ(scene.GetError().message, std::string("bad.scene: objects[0] (id 1 \"C\").components[0] (\"") + c.component + "\").fields: " + c.error);
    }
}

}
