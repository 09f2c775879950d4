/*
 * Looks up phrases in the player's language and keeps the registered texts up to date. The first
 * GetString runs Init, which picks the language from the setting or the culture, loads the table
 * and points `current` at the language's map. ChangeLanguage stores a new choice, moves `current`
 * and lets the texts refresh themselves. All of this shares one State, in which `current` points
 * into `_phrases`, so a change to the table or the language has to be followed by Point.
 */
#include "game/localization/localization.h"

#include "content/runtime/asset_component_config.h"
#include "content/runtime/asset_mgr.h"
#include "game/localization/localized_text.h"
#include "host/log/log.h"
#include "platform/core/process_state.h"
#include "platform/engine/application.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/settings/player_prefs.h"

#include <cctype>
#include <memory>
#include <optional>
#include <vector>

namespace Velmor::Core {

namespace {

struct State {
    // Entries are added by AddText and dropped only by ResetStatics; the references let a
    // destroyed text be recognised.
    std::vector<Engine::Ref<LocalizedText>> _texts;
    std::optional<LocalizationTable> _phrases; // none until first built
    std::string _language;
    // The current language's map, or null when the table has none: one lookup per GetString.
    PhraseMap const* current = nullptr;
    // GetString returns a reference, so a message built during the call needs storage that
    // outlives it.
    std::string answer; // what the last GetString returned, when it was made up
};

State& S()
{
    static State state;
    return state;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::Localization", Velmor::ProcessState::Stage::Facades, [] { Localization::ResetStatics(); });

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Clears `current` first, so a language without a map leaves null and not the previous language's
// phrases.
void Point()
{
    auto& s = S();
    s.current = nullptr;
    if (!s._phrases)
        return;
    auto found = s._phrases->phrases.find(s._language);
    if (found != s._phrases->phrases.end())
        s.current = &found->second;
}

}

std::string const& Localization::CurrentLanguage()
{
    return S()._language;
}

void Localization::ChangeLanguage(std::string_view lang)
{
    auto& s = S();
    s._language = Lower(lang);
    Engine::PlayerPrefs::SetString(kLanguageSetting, s._language);
    Point();
    // Before the table is built, the choice is only stored; Init later reads it back from the
    // setting.
    if (!s._phrases || s._texts.empty())
        return;
    // A text whose object was destroyed stays registered but is not touched.
    std::vector<Engine::Ref<LocalizedText>> texts = s._texts;
    // The loop walks a copy, so a text registered meanwhile cannot invalidate the iteration.
    for (auto& ref : texts)
        if (auto* text = ref.Get())
            text->SetText();
}

void Localization::AddText(LocalizedText& lt)
{
    S()._texts.emplace_back(&lt);
}

void Localization::Init()
{
    auto& s = S();
    // An empty table already counts as built, so after a failed load later lookups do not run Init
    // again.
    s._phrases.emplace();
    if (Engine::PlayerPrefs::HasKey(kLanguageSetting))
        ChangeLanguage(Engine::PlayerPrefs::GetString(kLanguageSetting));
    else
        ChangeLanguage(Engine::Application::cultureName());
    auto asset = AssetMgr::Load<Engine::TextAsset>(std::string(CsvLoc), Tolva::AssetComponentConfig::DefaultBundlePackageName);
    if (!asset) {
        Log::PrintError("Localization模块无效，因为没有获取到表格文件");
        return;
    }
    s._phrases = LocalizationTable::Parse(asset->text());
    for (auto const& error : s._phrases->errors)
        Log::PrintError(std::string(CsvLoc) + ": " + error);
    // ChangeLanguage ran against the empty table and left `current` null, so the language is
    // looked up again in the parsed one.
    Point();
}

std::string const& Localization::GetString(std::string_view key)
{
    auto& s = S();
    if (!s._phrases)
        Init();
    if (!s.current) {
        // "en-gb" gives the prefix "en-", which matches "en-us" but not a bare "en". Without a
        // dash, find returns npos and substr keeps the whole name, so "fr" gives "fr-".
        auto dash = s._language.find('-');
        std::string prefix = s._language.substr(0, dash) + "-";
        std::string candidate;
        for (auto const& language : s._phrases->languages)
            if (language.starts_with(prefix)) {
                candidate = language;
                break;
            }
        // When "zh-cn" itself is missing there is no candidate left, and the lookup ends with the
        // message below without another language change.
        if (candidate.empty() && s._language != "zh-cn")
            candidate = "zh-cn";
        if (candidate.empty()) {
            s.answer = "[invalid language: " + s._language + "]";
            return s.answer;
        }
        Log::PrintError("不存在语言" + s._language + "，自动替换为" + candidate);
        ChangeLanguage(candidate);
        // The replacement may be missing too (a table without "zh-cn"); it stays chosen and is
        // reported as a language that does not exist.
        if (!s.current) {
            s.answer = "[invalid language: " + s._language + "]";
            return s.answer;
        }
    }
    auto found = s.current->find(key);
    if (found == s.current->end()) {
        s.answer = "[invalid key: " + std::string(key) + "]";
        return s.answer;
    }
    return found->second;
}

void Localization::ResetStatics()
{
    // Replacing the whole State also drops the table, so the next GetString builds it anew.
    S() = State {};
}

}
