#include "game/game_calls.h"

#include "game/global/global_calls.h"
#include "game/logic/logic_calls.h"
#include "game/ui/widget_calls.h"

namespace Game {

void RegisterGameCalls()
{
    Global::RegisterGlobalCalls();
    Logic::RegisterLogicCalls();
    UI::RegisterWidgetCalls();
}

}
