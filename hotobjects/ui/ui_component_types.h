#pragma once

namespace Velmor::Pro::Runtime::UI {

// Registers the UI binders with the component registry ("Velmor.Pro.Runtime.UI.Button", Dropdown,
// EventTrigger, InputField, Slider, Toggle): the toolkit control's stored fields and the
// descriptor lists. Main thread; again replaces.
void RegisterUIComponentTypes();

}
