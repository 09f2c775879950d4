/*
 * Starts an application from its folder, drives it frame by frame and takes it down again.
 * Settings come from app.json and secrets from a separate folder; both are written into the first
 * scene's text in memory before the engine loads it, so the scene file itself is not changed.
 * Start fills process-wide state (engine paths, sprite resolver, dialog template, TapTap client,
 * build list) and hands out a host that owns the renderer, which the destructor takes apart in a
 * fixed order. In between, scripted clicks, taps and keys are queued on the host and dropped after
 * the frame that finishes them.
 */
#include "tools/app_host.h"

#include "platform/core/strict_json.h"

#include "content/pack/source_path.h"
#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "boot/init_velmor.h"
#include "platform/core/process_state.h"
#include "platform/core/regular_file.h"
#include "platform/engine/application.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/scripted_input.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_input.h"
#include "platform/render/sprite_renderer.h"
#include "content/runtime/asset_mgr.h"
#include "platform/taptap/local_tap_client.h"
#include "startup/host_root.h"
#include "startup/message_box.h"
#include "startup/update_screen.h"
#include "startup/updater.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>


namespace Tools {

namespace {

// 4 * 1,048,576 = 4,194,304 bytes, the one limit for both the secrets read by ReadSmallFile and
// the folder's files read by AppConfig::ReadText.
constexpr uintmax_t kMaxAppFileBytes = 4u << 20;

Velmor::Result<std::string> ReadSmallFile(std::filesystem::path const& path)
{
    auto bytes = Velmor::ReadRegularFile(path.string(), kMaxAppFileBytes);
    if (!bytes)
        return Velmor::Error { bytes.GetError().message };
    return std::string(bytes->begin(), bytes->end());
}

// Cuts line feeds, carriage returns and spaces off the end, so a key saved as "abc\r\n" comes out
// as "abc". Leading blanks and trailing tabs stay. Text made up of those three characters alone
// ends up empty, which PatchFirstScene takes as not given.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

}

// Absent settings keep their defaults, while a setting of the wrong JSON type makes value() throw,
// which the catch below turns into an error result. `dir` has to be set before the first ReadText,
// since that resolves against it.
Velmor::Result<AppConfig> AppConfig::Read(std::filesystem::path const& dir)
{
    AppConfig config;
    config.dir = dir;
    auto text = config.ReadText("app.json", "app.json");
    if (!text)
        return Velmor::Error { text.GetError().message };
    auto read = Velmor::ReadStrictJson(text.Value(), "app.json");
    if (!read || !read->is_object())
        return Velmor::Error { (dir / "app.json").string() + " is not a JSON object"
            + (read ? std::string() : " (" + (read.GetError().Where().empty() ? "" : read.GetError().Where() + ": ") + read.GetError().message + ")") };
    auto json = std::move(read).Value();
    try {
        config.version = json.value("version", config.version);
        config.contentServer = json.value("contentServer", config.contentServer);
        // Joining with an absolute path drops `dir`, which is how both forms are accepted. The
        // ".." parts are folded by text alone, without asking the file system: folder "/work/app"
        // with "../content/keys" gives "/work/content/keys". Unlike the paths below, this one does
        // not go through ResolveSourcePath.
        if (auto secrets = json.value("secrets", std::string()); !secrets.empty())
            config.secrets = (dir / secrets).lexically_normal();
        struct Field {
            char const* name;
            char const* fallback;
            std::string* target;
        } const fields[] = {
            { "firstScene", "FirstScene.scene", &config.firstScene },
            { "messageBox", "Resources/MessageBox.json", &config.messageBox },
            { "taptap", "taptap.json", &config.taptap },
            { "input", "", &config.input },
        };
        // A path that ResolveSourcePath refuses fails here, when the configuration is read, and
        // not later at first use. The resolved path is thrown away: the text is kept as app.json
        // has it, and ReadText resolves it again. An absent or empty "input" is skipped because
        // its fallback is empty too, while an empty "taptap" still goes to the check.
        for (auto const& field : fields) {
            auto relative = json.value(field.name, std::string(field.fallback));
            if (relative.empty() && !*field.fallback)
                continue;
            if (auto path = Tolva::Pack::ResolveSourcePath(dir, relative, std::string("app.json: \"") + field.name + "\""); !path)
                return Velmor::Error { path.GetError().message };
            *field.target = std::move(relative);
        }
    } catch (nlohmann::json::exception const&) {
        return Velmor::Error { (dir / "app.json").string() + ": a setting has the wrong type" };
    }
    return config;
}

Velmor::Result<std::string> AppConfig::ReadText(std::string const& relative, std::string_view what) const
{
    auto bytes = Tolva::Pack::ReadSourceFile(dir, relative, what, kMaxAppFileBytes);
    if (!bytes)
        return Velmor::Error { dir.string() + ": " + bytes.GetError().message };
    return std::string(bytes->begin(), bytes->end());
}

AppSecrets AppSecrets::ReadFrom(std::filesystem::path const& dir)
{
    AppSecrets secrets;
    // An unreadable file and a blank one both give an empty value, with no error reported.
    // PatchFirstScene then keeps what the scene itself holds, and complains where a value it needs
    // is still empty.
    auto read = [&dir](char const* name) {
        auto text = ReadSmallFile(dir / name);
        return text ? Trimmed(text.Value()) : std::string();
    };
    secrets.hotKey = read("aes.txt");
    secrets.publicKey = read("release.pub");
    secrets.clientToken = read("taptap_token.txt");
    return secrets;
}

bool IsClientTokenForm(std::string_view token)
{
    // The length must match exactly, so 39 or 41 characters are refused. The cast is needed
    // because isalnum is undefined for negative values, which bytes above 127 become where char is
    // signed.
    return token.size() == 40 && std::all_of(token.begin(), token.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Goes through the components once and overwrites fields by component type; a secret that is not
// empty wins over the scene's own value. The public key check waits until the walk is over. The
// first problem met ends the call with an error, so a half-patched scene is not returned.
Velmor::Result<std::string> PatchFirstScene(std::string const& sceneText, std::string const& commandLineServer, std::string const& appServer, AppSecrets const& secrets)
{
    // Read strictly: the patched text is written anew, so a field given twice would be gone, last one
    // winning, before the scene reader could refuse it.
    auto read = Velmor::ReadStrictJson(sceneText, "scene");
    if (!read)
        return Velmor::Error { "the first scene is not a scene file: " + (read.GetError().Where().empty() ? "" : read.GetError().Where() + ": ") + read.GetError().message };
    auto scene = std::move(read).Value();
    if (!scene.contains("objects") || !scene["objects"].is_array())
        return Velmor::Error { "the first scene is not a scene file" };
    // Gives an empty string for a field that is absent or not text, so the checks below treat a
    // number in place of an address or key as not set.
    auto text = [](nlohmann::json const& fields, char const* name) {
        auto it = fields.find(name);
        return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    std::vector<std::string> downloadedPackages;
    std::vector<nlohmann::json*> bootControllers;
    for (auto& object : scene["objects"]) {
        if (!object.is_object() || !object.contains("components") || !object["components"].is_array())
            continue;
        for (auto& component : object["components"]) {
            if (!component.is_object())
                continue;
            auto type = component.value("type", std::string());
            // A reference into the scene itself, so what is written here ends up in the dumped
            // text. The index creates "fields" when it is absent, and anything but an object is
            // replaced by an empty one, because the lookups and writes by name below need an
            // object.
            auto& fields = component["fields"];
            if (!fields.is_object())
                fields = nlohmann::json::object();
            if (type == "Updater") {
                // Read before it is overwritten, for the comparison with app.json. That comparison
                // is by exact text, so two addresses that differ in a closing slash alone count as
                // disagreeing. With a command line address neither is looked at, and with no
                // address from outside the scene's own stays.
                auto own = text(fields, "baseURL");
                if (!commandLineServer.empty())
                    fields["baseURL"] = commandLineServer;
                else if (!appServer.empty()) {
                    if (!own.empty() && own != appServer)
                        return Velmor::Error { "app.json's contentServer (" + appServer + ") and the first scene's Updater.baseURL (" + own + ") disagree: the address is set in one place, app.json's contentServer; remove baseURL from the scene" };
                    fields["baseURL"] = appServer;
                }
                // The build's key signs the content as well as the hot assembly.
                if (!secrets.publicKey.empty())
                    fields["mainPackagePublicKey"] = secrets.publicKey;
                // The mode counts when it is written as the integer 2; 2.0 or "2" adds no package.
                // "Main" stands in for the package name when the field is absent.
                auto mode = fields.find("mode");
                if (mode != fields.end() && mode->is_number_integer() && mode->get<int>() == 2)
                    downloadedPackages.push_back(fields.contains("mainPackageName") ? text(fields, "mainPackageName") : std::string("Main"));
            }
            if (type == "InitVelmor") {
                if (!secrets.hotKey.empty())
                    fields["key"] = secrets.hotKey;
                if (!secrets.publicKey.empty())
                    fields["publicKey"] = secrets.publicKey;
                // Collected, not checked on the spot, because an Updater may stand before or after
                // this component in the scene. The pointer stays valid until the check below, as
                // the walk adds no elements to the arrays it goes through.
                bootControllers.push_back(&fields);
            } else if (type == "Game.TapTapSDK.InitTapTapSDK") {
                if (!secrets.clientToken.empty())
                    fields["ClientToken"] = secrets.clientToken;
                // Read after the secret was written, so the checks judge the token the scene will
                // run with. The error for a malformed one tells its length and not its text, which
                // keeps the secret out of printed messages.
                auto token = text(fields, "ClientToken");
                if (token.empty())
                    return Velmor::Error { "no TapTap client token for the sign-in: pass --secrets (a folder with taptap_token.txt) or set ClientToken of Game.TapTapSDK.InitTapTapSDK" };
                if (!IsClientTokenForm(token))
                    return Velmor::Error { "the TapTap client token has " + std::to_string(token.size()) + " characters and is not a client token (40 letters and digits): check taptap_token.txt of --secrets or ClientToken" };
            }
        }
    }
    // Downloaded code runs only with the publisher's signature, so a Build start without the key to
    // check it with could never run its game.
    for (auto const& package : downloadedPackages) {
        for (auto const* fields : bootControllers) {
            if (text(*fields, "publicKey").empty())
                return Velmor::Error { "no public key for package " + package + ": pass --secrets or set publicKey (release.pub of the secrets folder, or InitVelmor's publicKey)" };
        }
    }
    return scene.dump();
}

// The order matters: the reset comes first so that it does not wipe what follows, and paths,
// sprite resolver, dialog template and TapTap client are in place before the scene loads, since
// its components may use them. The host is created last, so a failed start returns an error and no
// host.
Velmor::Result<std::unique_ptr<AppHost>> AppHost::Start(AppConfig const& config, AppSecrets const& secrets, std::string const& serverUrl, std::filesystem::path const& dataDir,
    Display display)
{
    // A start is a fresh process for every layer, also after an earlier host in this one.
    Velmor::ProcessState::ResetAll();

    std::error_code error;
    auto device = dataDir / "device";
    auto shipped = config.dir / "StreamingAssets";
    std::filesystem::create_directories(device, error);
    if (error)
        return Velmor::Error { "cannot create " + device.string() + ": " + error.message() };
    Engine::Application::SetVersion(config.version);
    Engine::Application::SetPersistentDataPath(device.string());
    Engine::Application::SetStreamingAssetsPath(shipped.string());
    Tolva::AssetComponentConfig::HotfixPath = device.string();
    Tolva::AssetComponentConfig::LocalBundlePath = shipped.string();

    TRY(Velmor::Startup::InstallHost());
    // Sprites named in scenes come from the content packages.
    Engine::UI::Toolkit::SetSpriteResolver([](std::string const&, std::string const& path) -> Velmor::Result<Engine::Sprite*> {
        auto sprite = Velmor::Core::AssetMgr::Load<Engine::Sprite>(path);
        if (!sprite)
            return Velmor::Error { "no sprite " + path + " in the content packages" };
        return sprite.Get();
    });

    Engine::Render::Renderer::Options options;
    auto renderer = display == Display::WindowWhenPossible ? Engine::Render::Renderer::CreateBest(options) : Engine::Render::Renderer::Create(options);
    if (!renderer)
        return Velmor::Error { renderer.GetError().message };

    auto dialog = config.ReadText(config.messageBox, "messageBox");
    if (!dialog)
        return Velmor::Error { dialog.GetError().message };
    MessageBox::SetTemplate(dialog.Value());

    auto settingsText = config.ReadText(config.taptap, "taptap");
    if (!settingsText)
        return Velmor::Error { settingsText.GetError().message };
    auto settings = TapTap::LocalTapClient::ParseSettings(settingsText.Value());
    if (!settings)
        return Velmor::Error { settings.GetError().message };
    // The session file lies beside "device" and not in it, so emptying the device folder to
    // imitate a new installation keeps the sign-in session.
    TapTap::SetClient(std::make_unique<TapTap::LocalTapClient>(settings.Value(), (dataDir / "taptap_session.json").string()));

    auto sceneText = config.ReadText(config.firstScene, "firstScene");
    if (!sceneText)
        return Velmor::Error { sceneText.GetError().message };
    auto patched = PatchFirstScene(sceneText.Value(), serverUrl, config.contentServer, secrets);
    if (!patched)
        return Velmor::Error { patched.GetError().message };
    // The first scene is build index 0 with the run's settings, so a hot reload opens it as it was.
    auto firstScene = (config.dir / config.firstScene).string();
    // Both calls must get the same path string, since it ties the patched text to the build entry
    // that LoadScene(0) opens.
    Engine::SceneManager::SetBuildList({ firstScene });
    Engine::SceneManager::SetBuildSceneText(firstScene, std::move(patched.Value()));
    auto scene = Engine::SceneManager::LoadScene(0);
    if (!scene)
        return Velmor::Error { scene.GetError().message };
    std::unique_ptr<AppHost> host(new AppHost());
    // The renderer has to be moved in before windowed() is asked, because that reads `_renderer`.
    // The input object is built on a reference to the same renderer, so it must not outlive it.
    host->_renderer = std::move(renderer.Value());
    if (host->windowed())
        host->_windowInput = std::make_unique<Engine::Render::SdlInput>(*host->_renderer);
    return host;
}

// Scripted input goes first, then the game side, the engine and the assets, while the renderer
// still exists. `_windowInput` is released before `_renderer`, to which it was given a reference.
// The explicit resets let the toolkit be reset after both.
AppHost::~AppHost()
{
    _clicks.clear();
    InitVelmor::Shutdown();
    MessageBox::Dispose();
    Engine::Runtime::Reset();
    Tolva::AssetComponent::Reset();
    TapTap::ResetClient();
    _windowInput.reset();
    _renderer.reset();
    Engine::UI::Toolkit::Reset();
}

void AppHost::Step(float deltaTime)
{
    Engine::Runtime::Step(deltaTime);
    _renderer->Draw();
    _renderer->Present();
    // Finished input is removed after the engine's step, so an entry stays alive through the frame
    // that delivers it; one that needs more frames stays queued.
    std::erase_if(_clicks, [](auto const& click) { return click->finished(); });
}

void AppHost::Draw()
{
    if (!windowed())
        _renderer->Draw();
}

// Hands the path on as it is, without checking here that the object exists. Tap differs in that it
// looks the object up at once.
void AppHost::Click(std::string const& path)
{
    auto click = std::make_unique<Engine::UI::ScriptedInput>(std::vector<Engine::UI::ScriptedInput::Step> { { .kind = Engine::UI::ScriptedInput::Step::Kind::Click, .frame = 1, .target = path } });
    click->Start();
    _clicks.push_back(std::move(click));
}

// The pixel is fixed at the time of the call: an object that moves before the next frame is still
// tapped at its old place.
void AppHost::Tap(std::string const& path)
{
    auto at = ScreenPointOf(path);
    if (!at)
        return;
    auto tap = std::make_unique<Engine::UI::ScriptedInput>(std::vector<Engine::UI::ScriptedInput::Step> { { .kind = Engine::UI::ScriptedInput::Step::Kind::Click, .frame = 1, .position = *at } });
    tap->Start();
    _clicks.push_back(std::move(tap));
}

void AppHost::PressKey(Engine::UI::KeyCode key)
{
    // Held into the next frame, so the frame that reads it sees it go down.
    auto press = std::make_unique<Engine::UI::ScriptedInput>(std::vector<Engine::UI::ScriptedInput::Step> { { .kind = Engine::UI::ScriptedInput::Step::Kind::Key, .frame = 1, .frames = 1, .key = key } });
    press->Start();
    _clicks.push_back(std::move(press));
}

Velmor::Result<void> AppHost::Screenshot(std::filesystem::path const& path)
{
    return _renderer->SaveScreenshot(path.string());
}

void AppHost::SetWindowTitle(std::string const& title)
{
    _renderer->SetTitle(title);
}

bool AppHost::windowed() const
{
    return _renderer->target() == Engine::Render::Renderer::Target::Window;
}

// Splits at the first slash: "Root/Panel/Button" looks up "Root" and then "Panel/Button" below it.
// A path without a slash returns what the root lookup gives, null included; ScreenPointOf tests
// activity again, which covers that case too.
Engine::SceneObject* AppHost::FindVisible(std::string const& path)
{
    auto slash = path.find('/');
    auto* root = Engine::SceneObject::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos)
        return root;
    auto* child = root->transform()->Find(path.substr(slash + 1));
    if (!child || !child->gameObject()->activeInHierarchy())
        return nullptr;
    return child->gameObject();
}

std::optional<Engine::Vector2> AppHost::ScreenPointOf(std::string const& path)
{
    auto* object = FindVisible(path);
    if (!object || !object->activeInHierarchy())
        return std::nullopt;
    Engine::Camera* first = nullptr;
    // Among cameras of equal depth the one found first stays, because the comparison is strict.
    // Disabled cameras are passed over.
    for (auto* camera : Engine::Object::FindObjectsOfType<Engine::Camera>())
        if (camera->isActiveAndEnabled() && (!first || camera->depth < first->depth))
            first = camera;
    if (!first)
        return std::nullopt;
    Engine::Vector2 screen { float(Engine::UI::Screen::width()), float(Engine::UI::Screen::height()) };
    auto at = first->WorldToScreenPoint(object->transform()->position(), screen);
    // The far edges are outside: on a screen 800 wide, 799.5 is accepted and 800 is not. Written
    // as a negated test so that a NaN coordinate, for which each comparison is false, is refused
    // as well.
    if (!(at.x >= 0 && at.y >= 0 && at.x < screen.x && at.y < screen.y))
        return std::nullopt;
    return at;
}

}
