/*
 * Gathers the registration functions of the game's modules behind one call, so that the
 * composition root needs to know a single entry point.
 */
#include "game/game_calls.h"

#include "game/char/char_calls.h"
#include "game/event_relay.h"
#include "game/global/global_calls.h"
#include "game/logic/logic_calls.h"
#include "game/tool/tool_calls.h"
#include "game/ui/widget_calls.h"

namespace Game {

void RegisterGameCalls()
{
    Char::RegisterCharCalls();
    RegisterEventRelayCalls();
    Global::RegisterGlobalCalls();
    Logic::RegisterLogicCalls();
    Tool::RegisterToolCalls();
    UI::RegisterWidgetCalls();
}

}
