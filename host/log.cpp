/*
 * Writes each log message to standard error as one line behind its level's prefix.
 */
#include "host/log.h"

#include <cstdio>

namespace Velmor::Core {

namespace {

void Write(std::string_view prefix, std::string_view message)
{
    // The copy supplies the terminating null that %s needs and a string_view may lack.
    std::string text { prefix };
    text += message;
    std::fprintf(stderr, "%s\n", text.c_str());
}

}

void Log::Print(std::string_view message)
{
    Write(kPrintPrefix, message);
}

void Log::PrintWarning(std::string_view message)
{
    Write(kWarningPrefix, message);
}

void Log::PrintError(std::string_view message)
{
    Write(kErrorPrefix, message);
}

}
