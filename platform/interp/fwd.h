#pragma once

#include "platform/core/fwd.h"

#include <cstdint>

// Mono's own handle types, declared exactly as its headers do, so that the bridge's headers need not
// include Mono's.
extern "C" {
typedef struct _MonoDomain MonoDomain;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoImage MonoImage;
typedef struct _MonoClass MonoClass;
typedef struct _MonoType MonoType;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoMethodSignature MonoMethodSignature;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoProperty MonoProperty;
typedef struct _MonoObject MonoObject;
typedef struct _MonoString MonoString;
typedef struct _MonoException MonoException;
}

namespace Interp {

class Runtime;
class Domain;
class Assembly;
class Type;
class Field;
class Property;
class Method;
class Instance;
class Value;
class BoundCall;
class Stream;
class MemoryStream;
struct Error;
struct RedirectionCall;
class CrossBindingAdaptor;
template<typename T>
using Result = Velmor::Result<T, Error>;

}
