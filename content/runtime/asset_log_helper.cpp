/*
 * Passes messages on to the engine log and brings caught errors into one form,
 * Engine::ExceptionInfo, so that an exception object and an exception pointer are printed by the
 * same code.
 */
#include "content/runtime/asset_log_helper.h"

#include "platform/engine/log/debug.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Tolva {

namespace {

void LogInfo(Engine::ExceptionInfo const& info)
{
    auto entry = info.data.find("StackTrace");
    if (entry != info.data.end())
        Engine::Debug::LogError(entry->second + "\n" + info.ToString());
    else
        Engine::Debug::LogError(info.ToString());
}

std::string TypeName(std::type_info const& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as deleter. If it fails, the
    // raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}

void AssetLogHelper::Log(std::string_view message)
{
    Engine::Debug::Log(message);
}

void AssetLogHelper::LogWarning(std::string_view message)
{
    Engine::Debug::LogWarning(message);
}

void AssetLogHelper::LogError(std::string_view message)
{
    Engine::Debug::LogError(message);
}

void AssetLogHelper::LogError(std::exception const& error)
{
    // Tested first because the carrier brings its own info, including the data dictionary;
    // building a new one from what() would lose the "StackTrace" entry.
    if (auto const* carried = dynamic_cast<Engine::ExceptionCarrier const*>(&error)) {
        LogInfo(carried->info);
        return;
    }
    Engine::ExceptionInfo info;
    // typeid on a reference to a polymorphic class gives the thrown object's actual type, not
    // std::exception.
    info.typeName = TypeName(typeid(error));
    info.message = error.what();
    LogInfo(info);
}

void AssetLogHelper::LogError(std::exception_ptr const& error)
{
    LogInfo(Engine::ExceptionInfo::From(error));
}

}
