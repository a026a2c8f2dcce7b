#pragma once

#include <QString>

#include <functional>

namespace vantrel {

enum class ServerType { readOnly, readAndWrite };
QString serverTypeText(ServerType type); // "ServerType.readAndWrite"

// The receiver's diagnostic lines, handed to one callback. A login
// password never reaches it.
class LoggerHandler
{
public:
    using LogCallback = std::function<void(const QString &)>;
    explicit LoggerHandler(LogCallback callback = {}) : _callback(std::move(callback)) {}

    void generalLog(const QString &text) const;
    // "Command: VERB, Argument: arg"; for PASS the argument is left out.
    void logCommand(const QString &verb, const QString &argument) const;
    void logResponse(const QString &reply) const;

private:
    LogCallback _callback;
};

} // namespace vantrel
