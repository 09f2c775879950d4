/*
 * Forward declarations of the UI types, for headers that only need pointers or references to them.
 * Code that uses members or needs a size must include the defining header.
 */
#pragma once

#include <cstdint>

namespace Engine::UI {
template<typename... Args>
class UIEvent;
struct PersistentCall;
class IEventHandler;
class UIBehaviour;
class Canvas;
class Graphic;
class Image;
class Text;
class RectMask2D;
class Selectable;
class Button;
class Toggle;
class ToggleGroup;
class Slider;
class Dropdown;
class InputField;
class ScrollRect;
class EventTrigger;
class EventSystem;
class Input;
class ScriptedInput;
class Screen;
class Toolkit;
class ContentSizeFitter;
struct KeyEvent;
struct Touch;
class DrawList;
struct DrawCommand;
struct BaseEventData;
struct PointerEventData;
struct AxisEventData;
struct RaycastResult;
struct InputEvent;
struct TextLayout;
struct FontKey;
class FontMetrics;
class TextLayoutCache;
/* An enum can be declared ahead only with its underlying type known, and that type must match the
   definition. */
enum class EventTriggerType : int32_t;
enum class KeyCode : int32_t;
}
