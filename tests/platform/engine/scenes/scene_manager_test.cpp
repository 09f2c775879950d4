/*
 * Opens, closes, writes and copies scenes made from JSON text, and checks the objects, the order
 * of events and the error messages. The fixture registers the component type, writes two scene
 * files to a temporary directory and lists them for loading by number. Its event handlers and the
 * components write to one shared journal, so a single string shows how they interleave. Tests that
 * compare the journal first empty it with Take, then act. Asynchronous loads advance as frames are
 * stepped.
 */
#include "tests/platform/engine/engine_fixture.h"
#include "tests/support/temp_dir.h"

#include "platform/engine/fields/component_fields.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/scenes/scene_file.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/scenes/scene_source.h"
#include "platform/engine/objects/script_component.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace {

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Take;
using nlohmann::json;

// A stored component: a number, a reference to a transform and one to another component.
struct Mover : ScriptComponent {
    // The same string stands as "type" in the scene text and is used for the registration.
    std::string_view TypeName() const override { return "Test.Mover"; }
    float speed = 0;
    Ref<Transform> target;
    Ref<Component> buddy;
    void Awake() override { Journal().push_back(gameObject()->name + ":Awake"); }
    void OnDestroy() override { Journal().push_back(gameObject()->name + ":OnDestroy"); }
};

// Names the stored fields once for whatever IO is passed in. A name in the scene text that is not
// listed here is refused with "no such field".
template<typename IO>
void Fields(IO& io, Mover& m)
{
    io("speed", m.speed);
    io("target", m.target);
    io("buddy", m.buddy);
}

void RegisterMover()
{
    // Without this, a scene that names the type fails to load with "unknown component type".
    RegisterComponent<Mover>("Test.Mover");
}

// Two objects; "a" moves towards "b" (transform id 21) and knows b's mover (component id 22).
std::string SceneText(std::string const& prefix)
{
    // The first object refers to ids 21 and 22, which come later in the text, so references must
    // work forwards. The second object's component has no "fields" and keeps its defaults: speed 0
    // and no references.
    json scene = {
        { "objects",
            json::array({
                { { "id", 1 }, { "name", prefix + "a" }, { "transform", { { "id", 11 }, { "position", { 1, 2, 0 } } } },
                    { "components", json::array({ { { "id", 12 }, { "type", "Test.Mover" }, { "fields", { { "speed", 2.5 }, { "target", { { "$ref", 21 } } }, { "buddy", { { "$ref", 22 } } } } } } }) } },
                { { "id", 2 }, { "name", prefix + "b" }, { "parent", 1 }, { "transform", { { "id", 21 } } },
                    { "components", json::array({ { { "id", 22 }, { "type", "Test.Mover" } } }) } },
            }) },
    };
    return scene.dump();
}

class SceneTest : public EngineTest::Fixture {
protected:
    void SetUp() override
    {
        EngineTest::Fixture::SetUp();
        RegisterMover();
        _first = _dir.Write("Scenes/First.scene", SceneText("first."));
        _second = _dir.Write("Scenes/Second.scene", SceneText("second."));
        // The position in this list is the build index: First is 0, Second is 1.
        SceneManager::SetBuildList({ _first.string(), _second.string() });
        // The word carries the mode as well, so a test can tell a replacing load from an additive
        // one.
        _connections.push_back(SceneManager::sceneLoaded().Subscribe([](Scene scene, LoadSceneMode mode) {
            Journal().push_back("loaded:" + scene.name() + (mode == LoadSceneMode::Single ? "/single" : "/additive"));
        }));
        _connections.push_back(SceneManager::sceneUnloaded().Subscribe([](Scene scene) { Journal().push_back("unloaded:" + scene.name()); }));
        _connections.push_back(SceneManager::activeSceneChanged().Subscribe([](Scene, Scene now) { Journal().push_back("active:" + now.name()); }));
    }

    TestSupport::TempDir _dir;
    std::filesystem::path _first, _second;
    std::vector<Velmor::Connection> _connections;
};

TEST_F(SceneTest, ReplacingAndAdditiveOpeningWithEventsInOrder)
{
    auto first = SceneManager::LoadScene(0);
    ASSERT_TRUE(first) << first.GetError().message;
    // The scene is made active first, then its objects awake, parent before child, and the loaded
    // event comes last, when all of them are awake.
    EXPECT_EQ(Take(), "active:First first.a:Awake first.b:Awake loaded:First/single");
    EXPECT_EQ(first->buildIndex(), 0);

    auto* survivor = SceneObject::Create("survivor");
    survivor->AddComponent<Mover>();
    // Moves the object out of the scene that owns it, so that the replacing load further down
    // leaves it alone.
    Object::DontDestroyOnLoad(survivor);
    Take();

    auto second = SceneManager::LoadScene("Second", LoadSceneMode::Additive);
    ASSERT_TRUE(second);
    // There is no "active:" word here, since an additive load leaves the active scene as it was.
    EXPECT_EQ(Take(), "second.a:Awake second.b:Awake loaded:Second/additive");
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene(), first.Value());

    // First is still open at this point. It is not kept but closed, and opened anew from its file.
    auto again = SceneManager::LoadScene(_first.string(), LoadSceneMode::Single);
    ASSERT_TRUE(again);
    // The open scenes close in the order they were opened, each destroying its objects before its
    // unloaded event, and only then does the new scene become active. The survivor's OnDestroy is
    // absent.
    EXPECT_EQ(Take(), "first.a:OnDestroy first.b:OnDestroy unloaded:First second.a:OnDestroy second.b:OnDestroy unloaded:Second "
                      "active:First first.a:Awake first.b:Awake loaded:First/single");
    // The old handle stays invalid although a scene of the same name and file is open again.
    EXPECT_FALSE(first->IsValid());
    EXPECT_FALSE(second->IsValid());
    // The scene that holds the survivor is not counted.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(survivor->scene(), SceneManager::GetSurvivingScene());
    EXPECT_EQ(SceneManager::GetSceneByName("First"), again.Value());
    // Two in the newly opened scene and one on the survivor.
    EXPECT_EQ(Object::FindObjectsOfType<Mover>().size(), 3u);
}

TEST_F(SceneTest, StoredFieldsAndReferencesAreRead)
{
    ASSERT_TRUE(SceneManager::LoadScene(0));
    auto* a = SceneObject::Find("first.a");
    auto* b = SceneObject::Find("first.b");
    ASSERT_TRUE(a && b);
    auto* mover = a->GetComponent<Mover>();
    EXPECT_FLOAT_EQ(mover->speed, 2.5f);
    EXPECT_EQ(mover->target.Get(), b->transform());
    EXPECT_EQ(mover->buddy.Get(), b->GetComponent<Mover>());
    EXPECT_EQ(b->transform()->parent(), a->transform());
    EXPECT_EQ(a->transform()->position(), (Vector3 { 1, 2, 0 }));

    // Written back and read again, the scene is the same.
    auto text = SceneFile::Write(SceneManager::GetActiveScene());
    auto copy = SceneManager::LoadSceneFromText(text, "Copy.scene", LoadSceneMode::Additive);
    ASSERT_TRUE(copy) << copy.GetError().message;
    auto roots = copy->GetRootGameObjects();
    // The child must come back under its parent; were the link lost in writing, there would be two
    // roots.
    ASSERT_EQ(roots.size(), 1u);
    auto* copied = roots[0]->GetComponent<Mover>();
    EXPECT_FLOAT_EQ(copied->speed, 2.5f);
    // The original is still open beside the copy, so this shows that the reference leads to the
    // copy's own child and not to the original's.
    EXPECT_EQ(copied->target.Get(), roots[0]->transform()->GetChild(0));
}

TEST_F(SceneTest, ACompletionHandlerThatThrowsIsLoggedAndTheFramesGoOn)
{
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Take();
    LogCapture log;
    auto operation = SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
    // A library call that throws, in a handler that the frame's scene step runs.
    operation->OnCompleted([](AsyncOperation&) { (void)std::filesystem::file_size("/proc/self/velmor-missing"); });
    // Added after the throwing handler, so it is reached only if an error in one handler does not
    // keep the next from running.
    bool second = false;
    operation->OnCompleted([&](AsyncOperation&) { second = true; });
    // The limit of five frames makes a load that never finishes fail the test instead of hanging
    // it.
    for (int i = 0; i < 5 && !operation->isDone(); ++i)
        Runtime::Step(0.02f);
    EXPECT_TRUE(operation->isDone());
    EXPECT_TRUE(second);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    // The file_size overload without an error code throws a filesystem_error whose text names the
    // path, which is what the search below relies on.
    auto exceptions = log.Lines(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("velmor-missing"), std::string::npos) << exceptions[0];
    // One more frame shows that the finished load is not run a second time.
    Runtime::Step(0.02f);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
}

TEST_F(SceneTest, HeldBackActivation)
{
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Take();
    auto operation = SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
    // Set before the first frame, so the load can be prepared but not activated.
    operation->allowSceneActivation = false;
    // Its own activation flag is left alone; it waits only because loads finish in the order they
    // were requested.
    auto later = SceneManager::LoadSceneAsync(_first.string(), LoadSceneMode::Additive);
    bool completed = false;
    // Stores what isDone says inside the handler, so completed turns true only if the operation
    // already counts as done when its handlers run.
    operation->OnCompleted([&](AsyncOperation& done) { completed = done.isDone(); });
    auto completion = operation->Completion();

    // The first value is taken before any frame and is 0. While held, progress stays at 0.9; it
    // reaches 1 with the activation.
    std::vector<float> progress { operation->progress() };
    for (int i = 0; i < 3; ++i) {
        Runtime::Step(0.02f);
        progress.push_back(operation->progress());
    }
    EXPECT_EQ(progress, (std::vector<float> { 0, 0.9f, 0.9f, 0.9f }));
    EXPECT_FALSE(operation->isDone());
    EXPECT_FALSE(later->isDone()); // held back behind the first
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    // No object has awoken and no event has fired while the load is held.
    EXPECT_EQ(Take(), "");

    operation->allowSceneActivation = true;
    // One frame is enough for both: the first is released, and the one queued behind it follows in
    // the same frame.
    Runtime::Step(0.02f);
    EXPECT_TRUE(operation->isDone());
    EXPECT_TRUE(completed);
    EXPECT_TRUE(completion.IsCompleted());
    EXPECT_EQ(operation->progress(), 1.f);
    EXPECT_TRUE(later->isDone());
    EXPECT_EQ(Take(), "second.a:Awake second.b:Awake loaded:Second/additive first.a:Awake first.b:Awake loaded:First/additive");
    EXPECT_EQ(SceneManager::sceneCount(), 3);
}

TEST_F(SceneTest, BadSceneFilesOpenNothing)
{
    // A field reader may fail with any error, not only a JSON one.
    ComponentRegistry::Register<Mover>("Test.Throwing", [](Mover&, json const&, FieldReader&) { throw std::runtime_error("no such colour"); });
    struct Plain : ScriptComponent { };
    // Registered as storing no fields, so that any field given in the text is an error.
    RegisterComponent<Plain>("Test.Plain", StoredFields::None);
    // This scene must still be open and active after each failed load below.
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Take();
    struct Case {
        char const* name;
        std::string text;
        // Looked for within the message, right behind the file's directory, so it may stop short
        // of the full text, as it does for the JSON syntax error.
        std::string error;
    };
    std::vector<Case> cases = {
        { "not JSON", "{\n  \"objects\": [\n    {\"id\": 1,,}\n  ]\n}", "Bad.scene:3:14: invalid JSON: syntax error while parsing object key" },
        { "a number too large for JSON", R"({"objects":[777770000000000e00001032613635631]})",
            "Bad.scene:1:13: objects[0]: the number 777770000000000e00001032613635631 is out of range" },
        { "a field given twice", "{\"objects\": [\n  {\"id\": 1, \"name\": \"a\",\n   \"name\": \"b\"}\n]}",
            "Bad.scene:3:4: objects[0]: field \"name\" is given twice" },
        { "a component field given twice", R"({"objects":[{"id":1,"components":[{"type":"Test.Mover","fields":{"speed":1,"speed":2}}]}]})",
            "Bad.scene:1:76: objects[0].components[0].fields: field \"speed\" is given twice" },
        { "the objects given twice", R"({"objects":[],"objects":[{"id":1}]})", "Bad.scene:1:15: scene: field \"objects\" is given twice" },
        { "a position beyond float", R"({"objects":[{"id":1,"transform":{"id":2,"position":[0,8.9e88,0]}}]})",
            "Bad.scene: objects[0] (id 1): transform.position holds a number beyond the range of a float" },
        { "unknown component type", R"({"objects":[{"id":1,"name":"x","components":[{"type":"No.Such"}]}]})",
            "Bad.scene: objects[0] (id 1 \"x\").components[0] (\"No.Such\"): unknown component type \"No.Such\"" },
        { "reference to a missing id", R"({"objects":[{"id":1,"name":"x","components":[{"type":"Test.Mover","fields":{"target":{"$ref":99}}}]}]})",
            "Bad.scene: objects[0] (id 1 \"x\").components[0] (\"Test.Mover\").fields: references missing id 99" },
        { "parent missing", R"({"objects":[{"id":1},{"id":2,"parent":7}]})", "Bad.scene: objects[1] (id 2): parent references missing id 7" },
        { "object without id", R"({"objects":[{"name":"x"}]})", "Bad.scene: objects[0] (\"x\"): missing \"id\" of the object" },
        { "duplicate id", R"({"objects":[{"id":1},{"id":1}]})", "Bad.scene: objects[1] (id 1): duplicate id 1" },
        { "parent loop", R"({"objects":[{"id":1,"parent":2},{"id":2,"parent":1}]})", "Bad.scene: objects[0] (id 1): the parent chain loops" },
        { "wrong field type", R"({"objects":[{"id":1,"name":"x","components":[{"type":"Test.Mover","fields":{"speed":"fast"}}]}]})",
            "Bad.scene: objects[0] (id 1 \"x\").components[0] (\"Test.Mover\").fields: field \"speed\": must be a number" },
        { "misspelt field", R"({"objects":[{"id":1,"name":"x","components":[{"type":"Test.Mover","fields":{"sped":2}}]}]})",
            "Bad.scene: objects[0] (id 1 \"x\").components[0] (\"Test.Mover\").fields: field \"sped\": no such field" },
        { "field of a type that stores none", R"({"objects":[{"id":1,"name":"x","components":[{"type":"Test.Plain","fields":{"speed":2}}]}]})",
            "Bad.scene: objects[0] (id 1 \"x\").components[0] (\"Test.Plain\").fields: field \"speed\": no such field" },
        { "field reader throws", R"({"objects":[{"id":1,"name":"x"},{"id":2,"name":"y","components":[{"type":"Test.Throwing"}]}]})",
            "Bad.scene: objects[1] (id 2 \"y\").components[0] (\"Test.Throwing\").fields: no such colour" },
    };
    // Hostile depths: a reference nested deeper than a reference reads, a 200 KB one nested 100,000
    // deep that the reader refuses before building it, and a parent chain of 50,000 objects.
    std::string const referencePrefix = R"({"objects":[{"id":1,"name":"x","components":[{"type":"Test.Mover","fields":{"target":)";
    // Deeper than the 16 levels a reference may have, yet shallow enough for the parser to let it
    // through to the field reader.
    std::string deep = std::string(20, '[') + std::string(20, ']');
    cases.push_back({ "a reference nested 20 deep", referencePrefix + deep + "}}]}]}",
        "Bad.scene: objects[0] (id 1 \"x\").components[0] (\"Test.Mover\").fields: a reference must be {\"$ref\": id} or null, not a value nested deeper than 16 levels" });
    std::string deeper = std::string(100000, '[') + std::string(100000, ']');
    // The expected column is that of the 251st bracket. The prefix has six levels open already, so
    // this bracket would open level 257.
    cases.push_back({ "a reference nested 100,000 deep", referencePrefix + deeper + "}}]}]}",
        "Bad.scene:1:" + std::to_string(referencePrefix.size() + 251) + ": objects[0].components[0].fields.target[0][0]" });
    std::string chain = R"({"objects":[{"id":1,"name":"o1"})";
    // Each object has the one before it as its parent, so id n stands at index n-1 with n-1
    // ancestors. Id 1001, at index 1000, is the first with 1000 of them, and the error names it.
    for (int id = 2; id <= 50000; id++)
        chain += R"(,{"id":)" + std::to_string(id) + R"(,"name":"o)" + std::to_string(id) + R"(","parent":)" + std::to_string(id - 1) + "}";
    cases.push_back({ "a parent chain 50,000 deep", chain + "]}", "Bad.scene: objects[1000] (id 1001 \"o1001\"): lies deeper than 1000 parents" });
    // Counted with First open; an object left over from a half-built scene would raise the number.
    size_t liveBefore = Object::LiveCount();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = _dir.Write("Bad.scene", c.text);
        // Puts the bad file at index 1, where the asynchronous load below asks for it.
        SceneManager::SetBuildList({ _first.string(), path.string() });
        LogCapture log;
        auto result = SceneManager::LoadScene(path.string(), LoadSceneMode::Single);
        ASSERT_FALSE(result);
        auto const& message = result.GetError().message;
        EXPECT_NE(message.find(path.parent_path().string() + "/" + c.error), std::string::npos) << message;
        // The returned message is also logged, exactly once.
        EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string> { message });
        EXPECT_EQ(SceneManager::sceneCount(), 1);
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
        EXPECT_EQ(Object::LiveCount(), liveBefore);
        EXPECT_EQ(Take(), ""); // nothing notified, nothing closed

        auto operation = SceneManager::LoadSceneAsync(1);
        Runtime::Step(0.02f);
        // A failed load counts as done too, so a caller has to look at error() to tell it from a
        // success.
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(operation->error(), message);
        EXPECT_EQ(SceneManager::sceneCount(), 1);
    }
}

TEST_F(SceneTest, ScenesFromSourcesAndUnknownPaths)
{
    // Answers for a single path and returns nullopt for others, which then fail to load unless
    // they are found elsewhere.
    auto source = AddSceneSource([](std::string_view path) -> std::optional<std::string> {
        if (path == "Assets/Bundled/Game.unity")
            return SceneText("game.");
        return std::nullopt;
    });
    LogCapture log;
    auto game = SceneManager::LoadScene("Assets/Bundled/Game.unity");
    ASSERT_TRUE(game) << game.GetError().message;
    EXPECT_EQ(game->name(), "Game");
    // A scene that is not in the build list has the index -1.
    EXPECT_EQ(game->buildIndex(), -1);
    EXPECT_NE(SceneObject::Find("game.a"), nullptr);
    EXPECT_FALSE(SceneManager::LoadScene("Assets/Missing.unity"));
    // The build list has two entries, so index 5 is out of range. This and the missing path above
    // each log one error.
    EXPECT_FALSE(SceneManager::LoadScene(5));
    EXPECT_EQ(log.Lines(LogType::Error).size(), 2u);
    // Ends the registration, so the source does not answer loads after this test.
    source.Disconnect();
}

TEST_F(SceneTest, InstantiateCopiesFieldsAndRemapsInnerReferences)
{
    ASSERT_TRUE(SceneManager::LoadScene(0));
    auto* outside = SceneObject::Create("outside");
    auto* a = SceneObject::Find("first.a");
    auto* b = SceneObject::Find("first.b");
    // Points out of the tree about to be copied, in contrast to the references of the parent's
    // mover, which stay inside it.
    b->GetComponent<Mover>()->target = outside->transform();
    Take();

    auto* copy = Object::Instantiate(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "first.a(Clone)");
    // Only the root of the copy gets "(Clone)"; the child keeps its name. The copies awake parent
    // first, as after a load.
    EXPECT_EQ(Take(), "first.a(Clone):Awake first.b:Awake");
    auto* copiedB = copy->transform()->GetChild(0)->gameObject();
    auto* mover = copy->GetComponent<Mover>();
    EXPECT_FLOAT_EQ(mover->speed, 2.5f);
    EXPECT_EQ(mover->target.Get(), copiedB->transform()); // inside: the copy's
    EXPECT_EQ(mover->buddy.Get(), copiedB->GetComponent<Mover>());
    EXPECT_EQ(copiedB->GetComponent<Mover>()->target.Get(), outside->transform()); // outside: kept

    auto* holder = SceneObject::Create("holder");
    auto made = Object::InstantiateFromJson(SceneText("t."), holder->transform());
    ASSERT_TRUE(made) << made.GetError().message;
    EXPECT_EQ(made.Value()->transform()->parent(), holder->transform());
    // Two objects without a parent are two roots, which can't be returned as one object.
    EXPECT_FALSE(Object::InstantiateFromJson(R"({"objects":[{"id":1},{"id":2}]})"));
    // The number is too large for a double; this too comes back as an error result.
    EXPECT_FALSE(Object::InstantiateFromJson(R"({"objects":[{"id":1e999999}]})"));
}

TEST_F(SceneTest, FindingObjectsIncludingInactiveOnes)
{
    ASSERT_TRUE(SceneManager::LoadScene(0));
    // Switched off through Find while it can still be found; from then on only searches that
    // include inactive objects see it.
    SceneObject::Find("first.b")->SetActive(false);
    EXPECT_EQ(SceneObject::Find("first.b"), nullptr);
    EXPECT_EQ(SceneObject::FindAll("first.b", Object::FindInactive::Include).size(), 1u);
    EXPECT_EQ(Object::FindObjectsOfType<Mover>().size(), 1u);
    EXPECT_EQ(Object::FindObjectsOfType<Mover>(Object::FindInactive::Include).size(), 2u);
    // The search begins at the object itself, so its own component is found ahead of the inactive
    // child's.
    EXPECT_EQ(SceneObject::Find("first.a")->GetComponentInChildren<Mover>(Object::FindInactive::Include), SceneObject::Find("first.a")->GetComponent<Mover>());
    // By default the inactive child is left out, which leaves the parent's own component.
    EXPECT_EQ(SceneObject::Find("first.a")->GetComponentsInChildren<Mover>().size(), 1u);
}

}
