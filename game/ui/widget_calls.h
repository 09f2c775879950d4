#pragma once

namespace Game::UI {

// Adds the bodies of the widgets' externs (UI.ScrollText, Game.UI.MultiBtnHelper, ScrollWithPage,
// NumToChar, ClickClose, NoticePanel) to the internal-call table.
void RegisterWidgetCalls();

}
