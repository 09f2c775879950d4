/*
 * Forward declarations, so headers can name these types without their definitions.
 */
#pragma once

namespace Velmor::Core {
class Tools;
class LifeCycleMgr;
class ComponentAdapter;
class IHotCarrier;
class Loom;
class ClassBind;
class ClassBindMgr;
class ClassBindNonComponentAdapter;
struct ClassData;
struct ClassField;
struct Uuid;
}
