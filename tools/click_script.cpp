/*
 * Reads a list of scripted input steps from JSON and tells whether a step's object is ready for
 * it. Read loads the file and passes its text to Parse, which checks each step before keeping it,
 * so one bad step refuses the whole script. The object's path goes into `click` for every kind of
 * step; `key` and `tap` tell the kinds apart. IsOnScreen then chooses its test by that kind.
 */
#include "tools/click_script.h"

#include "startup/widgets.h"
#include "tools/app_host.h"

#include "platform/core/regular_file.h"
#include "platform/core/strict_json.h"
#include "platform/engine/ui/selectable.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace Tools {

Velmor::Result<ClickScript> ClickScript::Read(std::filesystem::path const& path)
{
    auto text = Velmor::ReadRegularFileText(path.string(), Velmor::kSmallDocumentMaxBytes);
    if (!text)
        return text.GetError();
    auto script = Parse(text.Value());
    if (!script)
        return Velmor::Error { path.string() + ": " + script.GetError().message };
    return script;
}

Velmor::Result<ClickScript> ClickScript::Parse(std::string const& text)
{
    auto read = Velmor::ReadStrictJson(text, "click script");
    if (!read)
        return Velmor::Error { "not a click script ({\"steps\": [...]}): " + (read.GetError().Where().empty() ? "" : read.GetError().Where() + ": ") + read.GetError().message };
    auto json = std::move(read).Value();
    if (!json.is_object() || !json.contains("steps") || !json["steps"].is_array())
        return Velmor::Error { "not a click script ({\"steps\": [...]})" };
    // Exactly 64 steps are still accepted. An empty list is too, and gives a script without steps.
    if (json["steps"].size() > 64)
        return Velmor::Error { "more than 64 steps" };
    ClickScript script;
    size_t index = 0;
    for (auto const& entry : json["steps"]) {
        // A missing name makes at() throw and a wrong type makes get or value throw, and both end
        // in the catch below. Step numbers in messages count from 0, so the third step is reported
        // as "step 2".
        try {
            Step step;
            step.phase = entry.value("phase", std::string());
            if (entry.contains("key")) {
                step.key = entry.at("key").get<std::string>();
                step.click = entry.at("on").get<std::string>();
                if (entry.contains("click"))
                    return Velmor::Error { "step " + std::to_string(index) + ": a key step names the button it waits for in \"on\", not \"click\"" };
                if (Engine::UI::KeyCodeFromName(step.key) == Engine::UI::KeyCode::None)
                    return Velmor::Error { "step " + std::to_string(index) + ": unknown key \"" + step.key + "\"" };
            } else if (entry.contains("tap")) {
                step.click = entry.at("tap").get<std::string>();
                step.tap = true;
                if (entry.contains("click") || entry.contains("on"))
                    return Velmor::Error { "step " + std::to_string(index) + ": a tap step names its object in \"tap\" alone" };
            } else {
                step.click = entry.at("click").get<std::string>();
            }
            step.after = entry.value("after", step.after);
            // Both ends of the range count: 0 and 600 pass, -1 and 601 do not.
            if (step.click.empty() || !(step.after >= 0 && step.after <= 600))
                return Velmor::Error { "step " + std::to_string(index) + ": an empty \"click\" or \"on\", or an \"after\" outside 0..600" };
            script._steps.push_back(std::move(step));
        } catch (nlohmann::json::exception const&) {
            return Velmor::Error { "step " + std::to_string(index) + ": needs \"click\" or \"tap\" (text), or \"key\" and \"on\" (texts), and optional \"phase\" (text), \"after\" (seconds)" };
        }
        ++index;
    }
    return script;
}

// Overwrites the wait of each step, those given in the script included, and does not apply the
// 0..600 check that Parse makes.
void ClickScript::SetWaits(float seconds)
{
    for (auto& step : _steps)
        step.after = seconds;
}

bool IsOnScreen(std::string const& path)
{
    auto* object = AppHost::FindVisible(path);
    // Any control counts (a toggle has no text of its own), besides the widgets of the start-up screens.
    return object && (Velmor::Widgets::WidgetOn(object) || object->GetComponent<Engine::UI::Selectable>());
}

// A tap needs a point inside the screen but no control on the object, since it goes to a pixel.
// Click and key steps need a widget or selectable there, wherever it is drawn.
bool IsOnScreen(ClickScript::Step const& step)
{
    return step.tap ? AppHost::ScreenPointOf(step.click).has_value() : IsOnScreen(step.click);
}

}
