#pragma once

#include "game/localization/localization_table.h"

#include <string>
#include <string_view>

namespace Velmor::Core {

class LocalizedText;

// Turns text keys into the player's language from the table `CsvLoc` of the default package,
// remembers the chosen language in the setting "Velmor.Core.Localization.language" (else the UI
// culture's name) and refreshes every registered text when the language changes. The table is read
// once, by the first lookup. Main thread.
class Localization {
public:
    static constexpr std::string_view CsvLoc = "Assets/HotUpdateResources/TextAsset/Localization.csv";
    static constexpr std::string_view kLanguageSetting = "Velmor.Core.Localization.language";

    // The current language, lower case.
    static std::string const& CurrentLanguage();
    // Switches to `lang` (lower-cased) and stores it; once the table is built, every registered text
    // that still exists shows its key again (after its short delay), in registration order.
    static void ChangeLanguage(std::string_view lang);
    // Registers a text for refresh; it stays registered for the run.
    static void AddText(LocalizedText& lt);
    // The text of `key` in the current language; "[invalid key: KEY]" when the table lacks it, and
    // "[invalid language: LANG]" when neither the language, one of its prefix nor "zh-cn" is in the
    // table. A language missing from the table is replaced (logged, stored) by the first table
    // language of the same prefix ("en-" for "en-gb"), else by "zh-cn". The reference is valid
    // until the next call.
    static std::string const& GetString(std::string_view key);

    static void ResetStatics();

private:
    static void Init();
};

}
