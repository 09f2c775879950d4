#pragma once

namespace Interp {
class Domain;
}

namespace Velmor::Helper {

// The project's hook after the hot code has started: the boot calls Init last, after RunGame. A
// project adds here the native work that must follow the game's start. Main thread.
class HotUpdateLoadedHelper {
public:
    static constexpr char const* kInitLine = "<color=orange>[HotUpdateLoadedHelper.Init] 这个周期在主工程，在RunGame周期后被调用，需要自行修改Assets/Scripts/Helpers/HotUpdateLoadedHelper文件的Init方法</color>";

    // Writes kInitLine to the engine's log at information level.
    static void Init(Interp::Domain* appDomain);
};

}
