/*
 * Lists the stored fields of the start-up components and registers the types by name. Each Fields
 * template hands key and member pairs to an IO object, so one list serves whatever IO type it is
 * instantiated with. The overloads sit in their component's namespace, where argument-dependent
 * lookup finds them. A key is the name the stored data uses, so renaming one breaks the link to
 * existing data.
 */
#include "startup/startup_component_types.h"

#include "startup/init_taptap_sdk.h"
#include "startup/privacy_panel.h"
#include "startup/taptap_notice.h"
#include "startup/update_screen.h"
#include "startup/updater.h"
#include "startup/widgets.h"

#include "platform/engine/fields/component_fields.h"
#include "platform/engine/ui/ui_event_fields.h"

namespace Game::TapTapSDK {

template<typename IO>
void Fields(IO& io, TapTapNotice& c)
{
    io("message", c.message);
    io("ok", c.ok);
}

// ObjectID is left out because Login fills it at run time.
template<typename IO>
void Fields(IO& io, InitTapTapSDK& c)
{
    io("loginBtn", c.loginBtn);
    io("startGameBtn", c.startGameBtn);
    io("noticePanel", c.noticePanel);
    io("switchAccountBtn", c.switchAccountBtn);
    io("ClientID", c.ClientID);
    io("ClientToken", c.ClientToken);
    io("ServerUrl", c.ServerUrl);
}

}

namespace UI {

template<typename IO>
void Fields(IO& io, PrivacyPanel& c)
{
    io("configuredEvent", c.configuredEvent);
}

}

// The updater and its screen are global types, so their lists are global too.
template<typename IO>
void Fields(IO& io, Updater& c)
{
    io("baseURL", c.baseURL);
    io("gameScene", c.gameScene);
    io("mainPackageName", c.mainPackageName);
    io("mainPackageKey", c.mainPackageKey);
    io("mainPackagePublicKey", c.mainPackagePublicKey);
    io("mainPackageCheckCRC", c.mainPackageCheckCRC);
    io("mode", c.mode);
}

// Members not listed here keep their in-class defaults when a component is loaded.
template<typename IO>
void Fields(IO& io, UpdateScreen& c)
{
    io("buttonStart", c.buttonStart);
    io("progressBar", c.progressBar);
    io("progressText", c.progressText);
    io("version", c.version);
    io("packageName", c.packageName);
}

namespace Velmor::Startup {

void RegisterStartupComponentTypes()
{
    // The names are part of the stored format too; for InitTapTapSDK and PrivacyPanel they equal
    // what TypeName() returns.
    Engine::RegisterComponent<Updater>("Updater");
    Engine::RegisterComponent<UpdateScreen>("UpdateScreen");
    Engine::RegisterComponent<Game::TapTapSDK::TapTapNotice>("Game.TapTapSDK.TapTapNotice");
    Engine::RegisterComponent<Game::TapTapSDK::InitTapTapSDK>("Game.TapTapSDK.InitTapTapSDK");
    Engine::RegisterComponent<UI::PrivacyPanel>("UI.PrivacyPanel");
}

}
