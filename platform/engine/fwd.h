/*
 * Declares engine types by name, so that headers can hold pointers and references to them without
 * including their definitions, which code using their members still needs.
 */
#pragma once

namespace Engine {
class Object;
template<typename T>
class Ref;
class SceneObject;
class Component;
class Behaviour;
class ScriptComponent;
class Transform;
class RectTransform;
class Scene;
class SceneManager;
class AsyncOperation;
class Routine;
struct Coroutine;
class Runtime;
class Time;
class Debug;
class Logger;
class ILogHandler;
struct ExceptionInfo;
class PlayerPrefs;
class Application;
class ComponentRegistry;
struct Vector2;
struct Vector3;
struct Vector4;
struct Quaternion;
struct Color;
struct Rect;
}
