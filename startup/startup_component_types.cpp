#include "startup/startup_component_types.h"

#include "startup/init_taptap_sdk.h"
#include "startup/privacy_panel.h"
#include "startup/taptap_notice.h"
#include "startup/update_screen.h"
#include "startup/updater.h"
#include "startup/widgets.h"

#include "platform/engine/component_registry.h"

#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>

namespace Velmor::Startup {

namespace {

// Reads the fields a scene file names; a value that is null keeps the default (a null reference
// stays a reference to nothing).
struct Reading {
    nlohmann::json const& fields;
    Engine::FieldReader& reader;

    template<typename T>
    void operator()(char const* name, T& field)
    {
        auto it = fields.find(name);
        if (it == fields.end() || it->is_null())
            return;
        if constexpr (std::is_enum_v<T>)
            field = T(it->get<int32_t>());
        else
            field = it->get<T>();
    }
    template<typename T>
    void operator()(char const* name, Engine::Ref<T>& field)
    {
        if (auto it = fields.find(name); it != fields.end())
            field = Engine::Ref<T>(reader.ResolveAs<T>(*it));
    }
};

struct Writing {
    nlohmann::json& fields;
    Engine::FieldWriter& writer;

    template<typename T>
    void operator()(char const* name, T const& field)
    {
        if constexpr (std::is_enum_v<T>)
            fields[name] = int32_t(field);
        else
            fields[name] = field;
    }
    template<typename T>
    void operator()(char const* name, Engine::Ref<T> const& field)
    {
        fields[name] = writer.Reference(field.Get());
    }
};

template<typename IO>
void Fields(IO& io, Updater& c)
{
    io("baseURL", c.baseURL);
    io("gameScene", c.gameScene);
    io("mainPackageName", c.mainPackageName);
    io("mainPackageKey", c.mainPackageKey);
    io("mainPackageCheckCRC", c.mainPackageCheckCRC);
    io("mode", c.mode);
}

template<typename IO>
void Fields(IO& io, UpdateScreen& c)
{
    io("buttonStart", c.buttonStart);
    io("progressBar", c.progressBar);
    io("progressText", c.progressText);
    io("version", c.version);
    io("packageName", c.packageName);
}

template<typename IO>
void Fields(IO& io, Game::TapTapSDK::TapTapNotice& c)
{
    io("message", c.message);
    io("ok", c.ok);
}

template<typename IO>
void Fields(IO& io, Game::TapTapSDK::InitTapTapSDK& c)
{
    io("loginBtn", c.loginBtn);
    io("startGameBtn", c.startGameBtn);
    io("noticePanel", c.noticePanel);
    io("switchAccountBtn", c.switchAccountBtn);
    io("ClientID", c.ClientID);
    io("ClientToken", c.ClientToken);
    io("ServerUrl", c.ServerUrl);
}

// One list of fields serves reading and writing.
template<typename T>
void RegisterWithFields(std::string name)
{
    Engine::ComponentRegistry::Register<T>(
        std::move(name),
        [](T& component, nlohmann::json const& fields, Engine::FieldReader& reader) {
            Reading io { fields, reader };
            Fields(io, component);
        },
        [](T const& component, nlohmann::json& fields, Engine::FieldWriter& writer) {
            Writing io { fields, writer };
            Fields(io, const_cast<T&>(component));
        });
}

}

void RegisterStartupComponentTypes()
{
    RegisterWithFields<Updater>("Updater");
    RegisterWithFields<UpdateScreen>("UpdateScreen");
    RegisterWithFields<Game::TapTapSDK::TapTapNotice>("Game.TapTapSDK.TapTapNotice");
    RegisterWithFields<Game::TapTapSDK::InitTapTapSDK>("Game.TapTapSDK.InitTapTapSDK");

    Engine::ComponentRegistry::Register<UI::PrivacyPanel>(
        "UI.PrivacyPanel",
        [](UI::PrivacyPanel& panel, nlohmann::json const& fields, Engine::FieldReader& reader) {
            if (auto it = fields.find("configuredEvent"); it != fields.end())
                Widgets::ReadEvent(panel.configuredEvent, *it, reader);
        },
        [](UI::PrivacyPanel const& panel, nlohmann::json& fields, Engine::FieldWriter& writer) { fields["configuredEvent"] = Widgets::WriteEvent(panel.configuredEvent, writer); });
}

}
