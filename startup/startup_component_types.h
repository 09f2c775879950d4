#pragma once

namespace Velmor::Startup {

// Registers the start-up components with the engine's registry, with their stored fields:
// "Updater" ("baseURL", "gameScene", "mainPackageName", "mainPackageKey", "mainPackageCheckCRC",
// "mode"), "UpdateScreen" ("buttonStart", "progressBar", "progressText", "version", "packageName"),
// "UI.PrivacyPanel" ("configuredEvent"), "Game.TapTapSDK.InitTapTapSDK" ("loginBtn",
// "startGameBtn", "noticePanel", "switchAccountBtn", "ClientID", "ClientToken", "ServerUrl"),
// "Game.TapTapSDK.TapTapNotice" ("message", "ok"). Once at start-up.
void RegisterStartupComponentTypes();

}
