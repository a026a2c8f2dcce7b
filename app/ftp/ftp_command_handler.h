#pragma once

#include <QString>

#include <functional>

namespace vantrel {

class FtpSession;
class LoggerHandler;

// Turns one command line of a session into the session's operation or a
// direct reply: the verb table of the receiver.
class FTPCommandHandler
{
public:
    struct Command
    {
        QString verb;     // upper case
        QString argument; // words after the verb, joined by single spaces, trimmed
    };
    static Command parse(const QString &line);
    // Verbs that need a signed-in session.
    static bool needsLogin(const QString &verb);

    explicit FTPCommandHandler(const LoggerHandler *logger) : _logger(logger) {}

    // Handles one trimmed line. False when the handling failed on the spot
    // (the session answers "500 Internal server error").
    bool handleCommand(const QString &line, FtpSession &session);

private:
    void handleFeat(FtpSession &session);
    bool handleOptions(const QString &argument, FtpSession &session);
    void handleType(const QString &argument, FtpSession &session);

    const LoggerHandler *_logger;
};

} // namespace vantrel
