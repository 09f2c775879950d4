/*
 * Keeps the native bodies by name, hands them to Mono, and supplies the steps that Guard::Call
 * runs around each body. A body added before the runtime starts waits in the table until
 * RegisterAddedCalls passes everything on; later ones go to Mono at once. For guarded main-thread
 * calls, Enter and Leave bracket the body and keep the nesting depth that InCall reads.
 */
#include "platform/interp/internal_calls.h"

#include "platform/interp/assembly.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/runtime.h"
#include "platform/interp/type.h"
#include "platform/tasks/main_thread.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>

namespace Interp {

namespace {

struct Table {
    std::mutex mutex;
    // Keyed by name: Mono keeps the last body of a name, and so does the table.
    std::map<std::string, void const*, std::less<>> bodies;
};

// Built on first use, so a registration made during static initialisation already finds the table.
Table& Calls()
{
    static Table table;
    return table;
}

void AddToMono(std::string const& name, void const* function)
{
    mono_add_internal_call(name.c_str(), function);
}

// Recurses to the outermost class first, since only that one contributes a namespace: Inner within
// Outer in A.B gives "A.B.Outer/Inner". An empty namespace adds no dot.
void AppendClassName(std::string& out, MonoClass* klass)
{
    if (MonoClass* outer = mono_class_get_nesting_type(klass)) {
        AppendClassName(out, outer);
        out += '/';
    } else if (char const* space = mono_class_get_namespace(klass); space && *space) {
        out += space;
        out += '.';
    }
    out += mono_class_get_name(klass);
}

}

namespace InternalCallDetail {

std::string FromManaged(MonoString* text)
{
    return Internal::ToUtf8(text);
}

MonoString* ToManaged(std::string_view text)
{
    return Internal::NewString(mono_domain_get(), text);
}

void Raise(Error const& error)
{
    Internal::RaisePending(error);
}

// Call only from inside a catch block: the bare throw rethrows the exception being handled, and
// with none active it would end the process.
void RaiseCurrentException() noexcept
{
    try {
        try {
            throw;
        } catch (std::exception const& e) {
            Internal::RaisePending(Error::Managed("System.Exception", e.what()));
        } catch (...) {
            Internal::RaisePending(Error::Managed("System.Exception", "an internal call failed"));
        }
    } catch (...) {
        // Not even the managed exception could be made (out of memory): the call returns its default.
    }
}

std::string_view Register(std::string_view name, void const* function)
{
    Table& table = Calls();
    std::lock_guard lock(table.mutex);
    // Replacing a body keeps the existing key, and entries are never erased, so the view returned
    // here and those from earlier registrations stay valid.
    auto [it, added] = table.bodies.insert_or_assign(std::string(name), function);
    if (Runtime::IsStarted())
        AddToMono(it->first, function);
    return it->first;
}

namespace {
int s_depth = 0; // main thread only
}

// Checks the thread first, so the plain counter is touched on the main thread only. At depth 99 a
// call is admitted and makes it 100; the next is refused. A refusal leaves the counter alone, so
// Leave must follow only a true result.
bool Enter(std::string_view name) noexcept
{
    try {
        if (!Tasks::MainThread::IsMainThread()) {
            Internal::RaisePending(Error::Managed("System.InvalidOperationException", std::string(name) + " may be called on the main thread only"));
            return false;
        }
        if (s_depth >= InternalCalls::kMaxDepth) {
            Internal::RaisePending(Error::Managed("System.InvalidOperationException",
                "host calls nested deeper than " + std::to_string(InternalCalls::kMaxDepth) + " at " + std::string(name)
                    + ": a script calls back into itself without end"));
            return false;
        }
    } catch (...) {
        return false;
    }
    ++s_depth;
    return true;
}

void Leave() noexcept
{
    --s_depth;
}

}

bool InternalCalls::InCall()
{
    return InternalCallDetail::s_depth > 0;
}

bool InternalCalls::Contains(std::string_view name)
{
    Table& table = Calls();
    std::lock_guard lock(table.mutex);
    return table.bodies.find(name) != table.bodies.end();
}

std::vector<std::string> InternalCalls::Names()
{
    Table& table = Calls();
    std::lock_guard lock(table.mutex);
    std::vector<std::string> names;
    for (auto const& [name, body] : table.bodies)
        names.push_back(name);
    return names;
}

std::string InternalCalls::NameOf(Method method)
{
    if (method.IsNone())
        return {};
    std::string name;
    AppendClassName(name, mono_method_get_class(method.Raw()));
    name += "::";
    name += mono_method_get_name(method.Raw());
    return name;
}

// Looks at declared methods only, so an inherited one is not reported again for each subclass.
// Names carry no parameters, so two overloads without a body list the same name twice.
std::vector<std::string> InternalCalls::Unregistered(Assembly assembly)
{
    std::vector<std::string> missing;
    for (Type type : assembly.Types()) {
        for (Method method : type.Methods(MemberScope::Declared)) {
            if (!method.IsInternalCall())
                continue;
            std::string name = NameOf(method);
            if (!Contains(name))
                missing.push_back(std::move(name));
        }
    }
    return missing;
}

namespace Internal {

void RegisterAddedCalls()
{
    Table& table = Calls();
    std::lock_guard lock(table.mutex);
    for (auto const& [name, body] : table.bodies)
        AddToMono(name, body);
}

}

}
