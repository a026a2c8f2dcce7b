/*
 * Splits a command line into verb and argument, refuses file and data verbs before login, and
 * passes the rest to the matching session method. Simple verbs are answered here directly. The
 * handler keeps nothing between commands but its logger; login, directory and transfer state all
 * live in the session. A false result means that no reply was sent here, and the session must send
 * one.
 */
#include "ftp/ftp_command_handler.h"

#include "ftp/ftp_session.h"
#include "ftp/logger_handler.h"

#include <QStringList>

namespace vantrel {

// split() returns at least one element, so first() is valid for an empty line, which becomes an
// empty verb and ends in a 502. Inner runs of spaces survive the split and join: "STOR a  b.jpg"
// keeps both spaces in the file name.
FTPCommandHandler::Command FTPCommandHandler::parse(const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '));
    Command c;
    c.verb = words.first().toUpper();
    if (words.size() > 1)
        c.argument = words.mid(1).join(QLatin1Char(' ')).trimmed();
    return c;
}

// Verbs missing from this list, such as USER, FEAT and TYPE, work without login. A new verb that
// touches files or data connections must be added here as well as to the table.
bool FTPCommandHandler::needsLogin(const QString &verb)
{
    static const QStringList verbs = {
        QStringLiteral("PASV"), QStringLiteral("EPSV"), QStringLiteral("PORT"), QStringLiteral("LIST"),
        QStringLiteral("RETR"), QStringLiteral("STOR"), QStringLiteral("CWD"),  QStringLiteral("CDUP"),
        QStringLiteral("MKD"),  QStringLiteral("RMD"),  QStringLiteral("DELE"), QStringLiteral("SIZE"),
        QStringLiteral("PWD")};
    return verbs.contains(verb);
}

bool FTPCommandHandler::handleCommand(const QString &line, FtpSession &s)
{
    const Command c = parse(line);
    const QString &a = c.argument;
    _logger->logCommand(c.verb, a);
    if (!s.isLoggedIn() && needsLogin(c.verb)) {
        s.sendResponse(QStringLiteral("530 Not logged in"));
        return true;
    }
    using Verb = std::function<void()>;
    // Built anew for each command, because the lambdas refer to this call's argument and session.
    // They must not be kept beyond it.
    const std::pair<const char *, Verb> table[] = {
        {"USER", [&] { s.handleUser(a); }},
        {"PASS", [&] { s.handlePass(a); }},
        {"QUIT", [&] { s.handleQuit(); }},
        {"PASV", [&] { s.enterPassiveMode(); }},
        {"PORT", [&] { s.enterActiveMode(a); }},
        {"LIST", [&] { s.listDirectory(a); }},
        {"RETR", [&] { s.retrieveFile(a); }},
        {"STOR", [&] { s.storeFile(a); }},
        {"CWD", [&] { s.changeDirectory(a); }},
        {"CDUP", [&] { s.changeToParentDirectory(); }},
        {"MKD", [&] { s.makeDirectory(a); }},
        {"RMD", [&] { s.removeDirectory(a); }},
        {"DELE", [&] { s.deleteFile(a); }},
        {"SYST", [&] { s.sendResponse(QStringLiteral("215 UNIX Type: L8")); }},
        {"NOOP", [&] { s.sendResponse(QStringLiteral("200 NOOP command successful")); }},
        {"TYPE", [&] { handleType(a, s); }},
        {"SIZE", [&] { s.fileSize(a); }},
        {"PWD",
         [&] {
             s.sendResponse(QStringLiteral("257 \"") + s.currentDirectory() + QStringLiteral("\" is current directory"));
         }},
        {"FEAT", [&] { handleFeat(s); }},
        {"EPSV", [&] { s.enterExtendedPassiveMode(); }},
    };
    // OPTS stays out of the table because its handler can return false, while table entries return
    // nothing.
    if (c.verb == QLatin1String("OPTS"))
        return handleOptions(a, s);
    for (const auto &[verb, run] : table)
        if (c.verb == QLatin1String(verb)) {
            run();
            return true;
        }
    s.sendResponse(QStringLiteral("502 Command not implemented"));
    return true;
}

void FTPCommandHandler::handleFeat(FtpSession &s)
{
    // "211-" opens a multi-line reply and "211 " with a space closes it, so the order of these
    // lines matters.
    for (const char *line : {"211-Features:", " SIZE", " EPSV", " PASV", "211 End"})
        s.sendResponse(QString::fromLatin1(line));
}

bool FTPCommandHandler::handleOptions(const QString &argument, FtpSession &s)
{
    const QStringList words = argument.split(QLatin1Char(' '));
    if (words.first().toUpper() != QLatin1String("UTF8")) {
        s.sendResponse(QStringLiteral("502 Command not implemented"));
        return true;
    }
    // "OPTS UTF8" without a mode sends nothing and returns false, which leaves the reply to the
    // session.
    if (words.size() < 2)
        return false;
    // Any second word other than ON counts as switching off. Just the reply differs; no mode is
    // stored here.
    s.sendResponse(words.at(1).toUpper() == QLatin1String("ON") ? QStringLiteral("200 UTF8 mode enable")
                                                                : QStringLiteral("200 UTF8 mode disable"));
    return true;
}

void FTPCommandHandler::handleType(const QString &argument, FtpSession &s)
{
    // The match is exact, so "a" or "A N" gets the 500. The type is acknowledged but not recorded
    // here.
    if (argument == QLatin1String("A") || argument == QLatin1String("I"))
        s.sendResponse(QStringLiteral("200 Type set to ") + argument);
    else
        s.sendResponse(QStringLiteral("500 Syntax error, command unrecognized"));
}

} // namespace vantrel
