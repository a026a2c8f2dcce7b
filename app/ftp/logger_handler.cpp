/*
 * Formats the receiver's commands and replies as prefixed text lines and hands them through
 * generalLog to the callback.
 */
#include "ftp/logger_handler.h"

namespace vantrel {

QString serverTypeText(ServerType type)
{
    return type == ServerType::readOnly ? QStringLiteral("ServerType.readOnly")
                                        : QStringLiteral("ServerType.readAndWrite");
}

void LoggerHandler::generalLog(const QString &text) const
{
    // An empty std::function would throw when called.
    if (_callback)
        _callback(text);
}

void LoggerHandler::logCommand(const QString &verb, const QString &argument) const
{
    // Compared without regard to case, so "pass" hides its argument too.
    const bool secret = verb.compare(QLatin1String("PASS"), Qt::CaseInsensitive) == 0;
    generalLog(QStringLiteral("Command: ") + verb + QStringLiteral(", Argument: ") + (secret ? QString() : argument));
}

void LoggerHandler::logResponse(const QString &reply) const
{
    generalLog(QStringLiteral("Response: ") + reply);
}

} // namespace vantrel
