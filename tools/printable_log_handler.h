#pragma once

#include "platform/engine/log/log_handler.h"
#include "tools/log_file.h"

#include <memory>

namespace Tools {

// Passes every message on to `next` with its control characters escaped (line breaks kept), so
// that text from a server or a package cannot drive the terminal, and its rich-text tags as the
// console shows them (colours on a terminal, stripped elsewhere). Information and warnings reach
// `next` without the interpreted stack of their log call unless `verbose`; errors and exceptions
// keep it. The log file, when given, gets every entry whole (level, text, stack). Main thread.
class PrintableLogHandler final : public Engine::ILogHandler {
public:
    explicit PrintableLogHandler(std::shared_ptr<Engine::ILogHandler> next);
    PrintableLogHandler(std::shared_ptr<Engine::ILogHandler> next, bool terminal);
    PrintableLogHandler(std::shared_ptr<Engine::ILogHandler> next, bool terminal, bool verbose, std::shared_ptr<LogFile> file);

    void LogFormat(Engine::LogType type, Engine::Object* context, std::string_view format, std::span<std::string const> args) override;
    void LogException(Engine::ExceptionInfo const& exception, Engine::Object* context) override;

private:
    std::shared_ptr<Engine::ILogHandler> _next;
    bool _terminal = false;
    bool _verbose = true;
    std::shared_ptr<LogFile> _file;
};

}
