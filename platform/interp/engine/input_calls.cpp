// Internal calls of Engine.dll's Input, forwarding to the UI toolkit's input.

#include "platform/engine/ui/input.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/internal_calls.h"

namespace Interp {

namespace {

namespace UI = Engine::UI;
using Engine::Vector2;

// Which state a key or button query reads: held, went down, went up (Input.cs's constants).
bool KeyState(int32_t key, int32_t which)
{
    // The range check runs before the cast, so 0, a negative number or anything past kLastKeyCode
    // reads as not pressed and never becomes a KeyCode.
    if (key <= 0 || key > UI::kLastKeyCode)
        return false;
    auto code = UI::KeyCode(key);
    // 0 asks for held and 1 for went down; any other number falls through to went up.
    return which == 0 ? UI::Input::GetKey(code) : which == 1 ? UI::Input::GetKeyDown(code) : UI::Input::GetKeyUp(code);
}

// The which numbers are those of KeyState; the button number is handed on as it came.
bool ButtonState(int32_t button, int32_t which)
{
    return which == 0 ? UI::Input::GetMouseButton(button) : which == 1 ? UI::Input::GetMouseButtonDown(button) : UI::Input::GetMouseButtonUp(button);
}

// Writes the position for 0 and the scroll delta for any other number.
void Mouse(int32_t which, Vector2* out)
{
    *out = which == 0 ? UI::Input::mousePosition() : UI::Input::mouseScrollDelta();
}

bool MousePresent()
{
    return UI::Input::mousePresent();
}

int32_t TouchCount()
{
    return UI::Input::touchCount();
}

// One GetTouch call fills all three outputs, so they describe the same touch.
void TouchAt(int32_t index, int32_t* fingerId, Vector2* position, int32_t* phase)
{
    UI::Touch touch = UI::Input::GetTouch(index);
    *fingerId = touch.fingerId;
    *position = touch.position;
    *phase = int32_t(touch.phase);
}

Result<float> Axis(std::string axisName, bool raw)
{
    auto value = raw ? UI::Input::GetAxisRaw(axisName) : UI::Input::GetAxis(axisName);
    // An axis the input does not know comes back as an error result instead of a 0 that would look
    // like a centred stick.
    if (!value)
        return Error::Managed("System.ArgumentException", "Input Axis " + axisName + " is not setup.");
    return *value;
}

std::string TypedText()
{
    return UI::Input::inputString();
}

}

namespace Internal {

// Each string names the managed method that the function serves, so a rename on one side needs the
// same rename on the other.
void RegisterInputCalls()
{
    InternalCalls::Add<&KeyState>("Engine.Input::GetKeyState");
    InternalCalls::Add<&ButtonState>("Engine.Input::GetButtonState");
    InternalCalls::Add<&Mouse>("Engine.Input::GetMouse");
    InternalCalls::Add<&MousePresent>("Engine.Input::GetMousePresent");
    InternalCalls::Add<&TouchCount>("Engine.Input::GetTouchCount");
    InternalCalls::Add<&TouchAt>("Engine.Input::GetTouchNative");
    InternalCalls::Add<&Axis>("Engine.Input::GetAxisNative");
    InternalCalls::Add<&TypedText>("Engine.Input::GetInputString");
}

}

}
