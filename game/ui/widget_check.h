#pragma once

#include <initializer_list>
#include <string_view>

namespace Engine {
class Component;
}

namespace Game::UI {

// A scene reference a widget needs: its field name and whether the scene set it.
struct RequiredField {
    std::string_view name;
    bool set;
};

// Logs one error for each field that is not set, "<widget type> on \"<object path>\": field
// \"<name>\" is not set", and returns whether all were set. Main thread.
bool CheckRequired(Engine::Component const& widget, std::initializer_list<RequiredField> fields);
// Logs "<widget type> on \"<object path>\": field \"<field>\" <problem>".
void ReportField(Engine::Component const& widget, std::string_view field, std::string_view problem);

}
