/*
 * Each message ends up as one line on stderr behind its level's prefix. The exception overloads
 * first reduce the error to text, then pass it to the string_view overload of LogError.
 */
#include "content/asset_log_helper.h"

#include "platform/tasks/unobserved_errors.h"

#include <cstdio>

namespace Tolva {

namespace {

void Write(char const* level, std::string_view message)
{
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "%s%.*s\n", level, int(message.size()), message.data());
}

}

void AssetLogHelper::Log(std::string_view message)
{
    Write("", message);
}

void AssetLogHelper::LogWarning(std::string_view message)
{
    Write("warning: ", message);
}

void AssetLogHelper::LogError(std::string_view message)
{
    Write("error: ", message);
}

void AssetLogHelper::LogError(std::exception const& error)
{
    // This cross-cast succeeds only for an object that derives from both std::exception and
    // ExceptionData.
    if (auto const* data = dynamic_cast<ExceptionData const*>(&error)) {
        auto entry = data->Data().find("StackTrace");
        if (entry != data->Data().end()) {
            LogError(entry->second + "\n" + error.what());
            return;
        }
    }
    LogError(std::string_view(error.what()));
}

void AssetLogHelper::LogError(std::exception_ptr const& error)
{
    try {
        std::rethrow_exception(error);
    } catch (std::exception const& e) {
        LogError(e);
    } catch (...) {
        LogError(Tasks::DescribeError(error));
    }
}

}
