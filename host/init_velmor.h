#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The boot controller: settings of the hot assembly and the process-wide state through which the
// rest of the host reaches the interpreted code. Main thread.
class InitVelmor {
public:
    // JIT mode handed unchanged to the interpreter when a domain is created.
    enum class OstrelJITFlag : int32_t {
        None = 0,
        JITOnDemand = 1,
        JITImmediately = 2,
        NoJIT = 4,
        ForceInline = 8,
    };

    static constexpr std::string_view DllName = "HotUpdateScripts";
    static constexpr std::string_view HotMainType = "HotUpdateScripts.Program";
    static constexpr std::string_view SetupGameMethod = "SetupGame";
    static constexpr std::string_view RunGameMethod = "RunGame";

    // The live controller, or null.
    static InitVelmor* Instance();

    std::string key;
    OstrelJITFlag useJIT = OstrelJITFlag::JITOnDemand;
    bool usePdb = false;
    bool debug = true;
};
