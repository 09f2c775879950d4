/*
 * Describes to the engine's registry how each start-up component is loaded from and saved to JSON.
 * Each registration gives a type name, a reader that fills a component from its fields and a
 * writer that does the reverse. Plain values go through ReadValue and object references through
 * ReadRef, which needs the engine's reader to find the target. The key strings are the stored
 * format: a key must match in reader and writer, and renaming one loses the value in existing
 * data.
 */
#include "startup/startup_component_types.h"

#include "startup/init_taptap_sdk.h"
#include "startup/privacy_panel.h"
#include "startup/taptap_notice.h"
#include "startup/update_screen.h"
#include "startup/updater.h"
#include "startup/widgets.h"

#include "platform/engine/component_registry.h"

#include <nlohmann/json.hpp>

namespace Velmor::Startup {

namespace {

// A missing or null key leaves the field as it was, so the component's own default stands. A value
// of the wrong JSON type makes get<T> throw.
template<typename T>
void ReadValue(nlohmann::json const& fields, char const* name, T& field)
{
    if (auto it = fields.find(name); it != fields.end() && !it->is_null())
        field = it->get<T>();
}

// A missing key keeps the current reference. Unlike in ReadValue, a JSON null is not skipped: it
// goes to ResolveAs, and the result replaces the field.
template<typename T>
void ReadRef(nlohmann::json const& fields, char const* name, Engine::FieldReader& reader, Engine::Ref<T>& field)
{
    if (auto it = fields.find(name); it != fields.end())
        field = Engine::Ref<T>(reader.ResolveAs<T>(*it));
}

}

void RegisterStartupComponentTypes()
{
    // The lambdas capture nothing; all they need comes in as arguments.
    Engine::ComponentRegistry::Register<Updater>(
        "Updater",
        [](Updater& updater, nlohmann::json const& fields, Engine::FieldReader&) {
            ReadValue(fields, "baseURL", updater.baseURL);
            ReadValue(fields, "gameScene", updater.gameScene);
            ReadValue(fields, "mainPackageName", updater.mainPackageName);
            ReadValue(fields, "mainPackageKey", updater.mainPackageKey);
            ReadValue(fields, "mainPackageCheckCRC", updater.mainPackageCheckCRC);
            // The enum is read through an integer that starts at the current mode, so a missing
            // key changes nothing. A stored 1 becomes AssetLoadMode(1), so renumbering the
            // enumerators would change what existing data means.
            int32_t mode = int32_t(updater.mode);
            ReadValue(fields, "mode", mode);
            updater.mode = Tolva::AssetLoadMode(mode);
        },
        [](Updater const& updater, nlohmann::json& fields, Engine::FieldWriter&) {
            // Every field is written, even one still at its default, so a saved component does not
            // depend on later changes to the defaults.
            fields["baseURL"] = updater.baseURL;
            fields["gameScene"] = updater.gameScene;
            fields["mainPackageName"] = updater.mainPackageName;
            fields["mainPackageKey"] = updater.mainPackageKey;
            fields["mainPackageCheckCRC"] = updater.mainPackageCheckCRC;
            fields["mode"] = int32_t(updater.mode);
        });

    Engine::ComponentRegistry::Register<UpdateScreen>(
        "UpdateScreen",
        [](UpdateScreen& screen, nlohmann::json const& fields, Engine::FieldReader& reader) {
            // The JSON holds a reference to another object, not the object itself, so the reader
            // has to resolve it to a component.
            ReadRef(fields, "buttonStart", reader, screen.buttonStart);
            ReadRef(fields, "progressBar", reader, screen.progressBar);
            ReadRef(fields, "progressText", reader, screen.progressText);
            ReadRef(fields, "version", reader, screen.version);
            ReadValue(fields, "packageName", screen.packageName);
        },
        [](UpdateScreen const& screen, nlohmann::json& fields, Engine::FieldWriter& writer) {
            // Reference produces the JSON form that ReadRef resolves on loading; a raw pointer
            // would mean nothing in stored data.
            fields["buttonStart"] = writer.Reference(screen.buttonStart.Get());
            fields["progressBar"] = writer.Reference(screen.progressBar.Get());
            fields["progressText"] = writer.Reference(screen.progressText.Get());
            fields["version"] = writer.Reference(screen.version.Get());
            fields["packageName"] = screen.packageName;
        });

    Engine::ComponentRegistry::Register<UI::PrivacyPanel>(
        "UI.PrivacyPanel",
        [](UI::PrivacyPanel& panel, nlohmann::json const& fields, Engine::FieldReader& reader) {
            // The event has its own pair of helpers, because its calls hold object references too
            // and so need the reader and the writer.
            if (auto it = fields.find("configuredEvent"); it != fields.end())
                Widgets::ReadEvent(panel.configuredEvent, *it, reader);
        },
        [](UI::PrivacyPanel const& panel, nlohmann::json& fields, Engine::FieldWriter& writer) { fields["configuredEvent"] = Widgets::WriteEvent(panel.configuredEvent, writer); });

    using Game::TapTapSDK::InitTapTapSDK;
    using Game::TapTapSDK::TapTapNotice;
    // The name equals the component's TypeName(), as it does for the privacy panel and the sign-in
    // component; change both together.
    Engine::ComponentRegistry::Register<TapTapNotice>(
        "Game.TapTapSDK.TapTapNotice",
        [](TapTapNotice& notice, nlohmann::json const& fields, Engine::FieldReader& reader) {
            ReadRef(fields, "message", reader, notice.message);
            ReadRef(fields, "ok", reader, notice.ok);
        },
        [](TapTapNotice const& notice, nlohmann::json& fields, Engine::FieldWriter& writer) {
            fields["message"] = writer.Reference(notice.message.Get());
            fields["ok"] = writer.Reference(notice.ok.Get());
        });
    Engine::ComponentRegistry::Register<InitTapTapSDK>(
        "Game.TapTapSDK.InitTapTapSDK",
        [](InitTapTapSDK& sdk, nlohmann::json const& fields, Engine::FieldReader& reader) {
            ReadRef(fields, "loginBtn", reader, sdk.loginBtn);
            ReadRef(fields, "startGameBtn", reader, sdk.startGameBtn);
            // ResolveAs is instantiated from the field's type, here TapTapNotice, while the
            // buttons resolve as plain components.
            ReadRef(fields, "noticePanel", reader, sdk.noticePanel);
            ReadRef(fields, "switchAccountBtn", reader, sdk.switchAccountBtn);
            ReadValue(fields, "ClientID", sdk.ClientID);
            ReadValue(fields, "ClientToken", sdk.ClientToken);
            ReadValue(fields, "ServerUrl", sdk.ServerUrl);
        },
        [](InitTapTapSDK const& sdk, nlohmann::json& fields, Engine::FieldWriter& writer) {
            // ObjectID is left out of both lambdas: Login sets it at run time from the signed-in
            // account.
            fields["loginBtn"] = writer.Reference(sdk.loginBtn.Get());
            fields["startGameBtn"] = writer.Reference(sdk.startGameBtn.Get());
            fields["noticePanel"] = writer.Reference(sdk.noticePanel.Get());
            fields["switchAccountBtn"] = writer.Reference(sdk.switchAccountBtn.Get());
            fields["ClientID"] = sdk.ClientID;
            fields["ClientToken"] = sdk.ClientToken;
            fields["ServerUrl"] = sdk.ServerUrl;
        });
}

}
