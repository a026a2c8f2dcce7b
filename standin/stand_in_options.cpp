/*
 * Turns the command line into a checked set of options, or into a reason not to start. Parsing
 * comes first, then the help request, then the rules between arguments, and last the values one by
 * one, each with its own range. The first problem met ends the work, so the caller sees one
 * message at a time. Nothing is printed and the process is not ended here; that is left to the
 * caller.
 */
#include "stand_in_options.h"

#include <QCommandLineParser>
#include <QStandardPaths>

#ifndef VANTREL_STANDIN_DEFAULT_PORT
// Applies only when the build has not defined the port itself.
#define VANTREL_STANDIN_DEFAULT_PORT 47800
#endif

namespace vantrel::standin {

// An empty result means either a failure, with the message in error, or a help request, with the
// text in helpText; only one of the two is written. Both pointers are written without a check, so
// neither may be null. The first argument is taken as the program name and skipped by the parser.
std::optional<StandInOptions> StandInOptions::fromArguments(const QStringList &arguments, QString *error,
                                                            QString *helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in of the studio backend and the cloud storage, on 127.0.0.1."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port to listen on (default %1).").arg(VANTREL_STANDIN_DEFAULT_PORT),
        QStringLiteral("port"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Folder of the SQLite file and the stored objects."),
                                        QStringLiteral("dir"));
    const QCommandLineOption memoryOption(QStringLiteral("memory"),
                                          QStringLiteral("Keep everything in memory; nothing is written."));
    const QCommandLineOption demoDraftsOption(QStringLiteral("demo-drafts"),
                                              QStringLiteral("Add a demo project holding this many drafts."),
                                              QStringLiteral("count"));
    const QCommandLineOption merchantOption(QStringLiteral("merchant"),
                                            QStringLiteral("The demo studio has passed the merchant verification."));
    const QCommandLineOption faultsOption(
        QStringLiteral("faults"),
        QStringLiteral("Fault script: lines of \"PATH KIND [ARGS] [times=N|always] [at=N] [applied]\"."),
        QStringLiteral("file"));
    const QCommandLineOption quotaOption(QStringLiteral("storage-quota"),
                                         QStringLiteral("The demo studio's cloud storage quota in MB."),
                                         QStringLiteral("mb"));
    parser.addOptions({helpOption, portOption, dataOption, memoryOption, demoDraftsOption, merchantOption, faultsOption,
                       quotaOption});

    // Unlike process(), parse() reports an unknown option or a missing value by its result instead
    // of ending the program. It runs before the help check, so "--help" next to an unknown option
    // gives the error.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(helpOption)) {
        *helpText = parser.helpText();
        return std::nullopt;
    }
    // Options are the only input, so a stray word such as "47800" without "--port" is refused
    // instead of being ignored.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    if (parser.isSet(memoryOption) && parser.isSet(dataOption)) {
        *error = QStringLiteral("--memory and --data exclude each other");
        return std::nullopt;
    }

    StandInOptions options;
    options.port = VANTREL_STANDIN_DEFAULT_PORT;
    if (parser.isSet(portOption)) {
        bool ok = false;
        const uint port = parser.value(portOption).toUInt(&ok);
        // Text that is no number, or a negative one, clears ok. Port 0 would ask the system for
        // any free port, so it is refused too, and the upper bound makes the narrowing to 16 bits
        // below exact.
        if (!ok || port == 0 || port > 65535) {
            *error = QStringLiteral("invalid port: %1").arg(parser.value(portOption));
            return std::nullopt;
        }
        options.port = quint16(port);
    }
    if (parser.isSet(demoDraftsOption)) {
        bool ok = false;
        const int count = parser.value(demoDraftsOption).toInt(&ok);
        if (!ok || count < 1 || count > 100000) {
            *error = QStringLiteral("invalid draft count: %1").arg(parser.value(demoDraftsOption));
            return std::nullopt;
        }
        options.demoDrafts = count;
    }
    if (parser.isSet(quotaOption)) {
        bool ok = false;
        const qint64 mb = parser.value(quotaOption).toLongLong(&ok);
        // The bound is 1073741824 MB; at 1048576 bytes each that is 2 to the power of 50 bytes,
        // which still fits a qint64.
        if (!ok || mb < 1 || mb > 1024LL * 1024 * 1024) {
            *error = QStringLiteral("invalid storage quota: %1").arg(parser.value(quotaOption));
            return std::nullopt;
        }
        options.storageQuotaMb = mb;
    }
    options.merchantVerified = parser.isSet(merchantOption);
    // Empty when the option was not given.
    options.faultsFile = parser.value(faultsOption);
    options.inMemory = parser.isSet(memoryOption);
    // In memory mode the folder is not looked up, so a system without a standard data location can
    // still start that way.
    if (!options.inMemory) {
        options.dataDir = parser.isSet(dataOption)
                              ? parser.value(dataOption)
                              : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Reached when the system names no data location, and also when "--data" is given an empty
        // value.
        if (options.dataDir.isEmpty()) {
            *error = QStringLiteral("no data folder: give --data DIR or --memory");
            return std::nullopt;
        }
    }
    options.keepRequestLog = false;
    return options;
}

} // namespace vantrel::standin
