#include "platform/interp/redirection.h"

#include "platform/interp/bridge_internal.h"
#include "platform/interp/domain.h"
#include "platform/interp/internal_calls.h"
#include "platform/interp/marshal.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>

namespace Interp {

namespace {

// Three parallel tables indexed by point. Entries are added at the end and not removed, so a point
// stays valid for the life of the process.
struct Points {
    std::mutex mutex;
    // A deque: keys never move, so views of them stay valid.
    std::deque<std::string> keys;
    // Null has two meanings, told apart by the resolved flag: not looked up yet, or looked up and
    // not found.
    std::vector<MonoMethod*> methods;
    std::vector<bool> resolved;
};

Points& PointTable()
{
    static Points points;
    return points;
}

// The binding method a key names: "Ns.Type::Name`arity(Param,...)".
Method ResolveKey(Domain& domain, std::string_view key)
{
    size_t colons = key.find("::");
    if (colons == std::string_view::npos)
        return {};
    // The part before "::" is the type's full name, so "Ns.Type::Name(System.Int32)" looks up
    // "Ns.Type".
    Type type = domain.FindType(key.substr(0, colons));
    if (!type)
        return {};
    for (Method method : type.Methods(MemberScope::Declared)) {
        // The whole key is compared, not just the name, so overloads and generic arities stay
        // distinct.
        if (method.Key() == key)
            return method;
    }
    return {};
}

Method MethodOfPoint(Domain& domain, int point)
{
    Points& points = PointTable();
    std::string key;
    {
        std::lock_guard lock(points.mutex);
        if (point < 0 || size_t(point) >= points.keys.size())
            return {};
        if (points.resolved[size_t(point)])
            return Method(points.methods[size_t(point)]);
        // The key is copied so that the lookup can run without the lock. ResolveKey runs managed
        // helpers through Method::Key, and that should not happen while other threads wait for the
        // table.
        key = points.keys[size_t(point)];
    }
    Method method = ResolveKey(domain, key);
    std::lock_guard lock(points.mutex);
    // Two threads may both get here for the same point; the later one simply stores its result
    // over the first. A key that matches no method is marked resolved too, so the search is not
    // repeated.
    points.methods[size_t(point)] = method.Raw();
    points.resolved[size_t(point)] = true;
    return method;
}

// Internal calls: they must never let a C++ exception unwind into managed frames.
int32_t DeclareCall(MonoString* key)
{
    try {
        return RedirectionPoints::Declare(Internal::ToUtf8(key));
    } catch (std::exception const& e) {
        Internal::RaisePending(Error::Managed("System.Exception", e.what()));
    } catch (...) {
        Internal::RaisePending(Error::Managed("System.Exception", "redirection point declaration failed"));
    }
    // Reached only after an exception was made pending. FindRedirection and Key both treat a
    // negative point as unknown.
    return -1;
}

MonoBoolean IsRedirectedCall(int32_t point)
{
    try {
        Domain* domain = Domain::FromRaw(mono_domain_get());
        return domain && domain->FindRedirection(point) != nullptr;
    } catch (...) {
        return false;
    }
}

MonoObject* RedirectedCall(int32_t point, MonoArray* typeArguments, MonoArray* arguments)
{
    try {
        Domain* domain = Domain::FromRaw(mono_domain_get());
        RedirectionHandler const* found = domain ? domain->FindRedirection(point) : nullptr;
        if (!found) {
            // Raising only marks the exception as pending, so the function must still return; the
            // managed caller sees the exception instead of the null.
            Internal::RaisePending(Error::Managed("System.NotSupportedException", "no redirection for " + std::string(RedirectionPoints::Key(point))));
            return nullptr;
        }
        // A copy, so that a handler registering redirections cannot pull itself away mid-call.
        RedirectionHandler handler = *found;
        RedirectionCall call { *domain, MethodOfPoint(*domain, point), RedirectionPoints::Key(point), {}, {} };
        if (typeArguments) {
            for (uintptr_t i = 0; i < mono_array_length(typeArguments); i++) {
                auto* type = *reinterpret_cast<MonoReflectionType**>(mono_array_addr_with_size(typeArguments, sizeof(void*), i));
                // A null element becomes an empty Type rather than being skipped, so later type
                // arguments keep their positions.
                call.typeArguments.push_back(type ? Type::FromMonoType(mono_reflection_type_get_type(type)) : Type());
            }
        }
        if (arguments) {
            for (uintptr_t i = 0; i < mono_array_length(arguments); i++) {
                MonoObject* argument = *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(arguments, sizeof(void*), i));
                call.arguments.push_back(Marshal::FromObject(*domain, argument));
            }
        }
        // The handler reports failure in its result, and that error keeps its own exception type.
        // A C++ exception it throws ends in the catch blocks below and becomes a plain
        // System.Exception.
        auto result = handler(call);
        if (!result) {
            Internal::RaisePending(result.GetError());
            return nullptr;
        }
        auto object = Marshal::ToObject(*domain, result.Value(), nullptr);
        if (!object) {
            Internal::RaisePending(object.GetError());
            return nullptr;
        }
        return object.Value();
    } catch (std::exception const& e) {
        Internal::RaisePending(Error::Managed("System.Exception", e.what()));
    } catch (...) {
        Internal::RaisePending(Error::Managed("System.Exception", "a redirection handler failed"));
    }
    return nullptr;
}

}

int RedirectionPoints::Declare(std::string_view key)
{
    Points& points = PointTable();
    std::lock_guard lock(points.mutex);
    // Declaring a key again returns its first point: declaring A, B, A gives 0, 1, 0.
    for (size_t i = 0; i < points.keys.size(); i++) {
        if (points.keys[i] == key)
            return int(i);
    }
    points.keys.emplace_back(key);
    // All three tables must grow together under the lock, since the other functions check a point
    // against the size of keys alone.
    points.methods.push_back(nullptr);
    points.resolved.push_back(false);
    return int(points.keys.size() - 1);
}

std::string_view RedirectionPoints::Key(int point)
{
    Points& points = PointTable();
    std::lock_guard lock(points.mutex);
    if (point < 0 || size_t(point) >= points.keys.size())
        return {};
    // The view outlives the lock because the deque does not move its strings when it grows.
    return points.keys[size_t(point)];
}

std::vector<std::string> RedirectionPoints::Keys()
{
    Points& points = PointTable();
    std::lock_guard lock(points.mutex);
    return { points.keys.begin(), points.keys.end() };
}

std::string RedirectionCall::StackText() const
{
    return domain.StackText();
}

void Domain::RegisterRedirection(Method method, RedirectionHandler handler)
{
    RegisterRedirection(method.Key(), std::move(handler));
}

namespace Internal {

void RegisterRedirectionCalls()
{
    InternalCalls::AddAnyThread<&DeclareCall>("Velmor.Interop.Redirection::Declare");
    InternalCalls::AddAnyThread<&IsRedirectedCall>("Velmor.Interop.Redirection::IsRedirected");
    InternalCalls::Add<&RedirectedCall>("Velmor.Interop.Redirection::Call");
}

}

}
