// vantrel-standin: the local stand-in of the studio backend and the cloud
// storage, for trying the application on one machine.
#include "demo_data.h"
#include "stand_in_options.h"
#include "stand_in_server.h"

#include <QGuiApplication>

#include <cstdio>

using namespace vantrel::standin;

namespace {

void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Qt's note that no desktop session named a runtime folder: the stand-in
// opens no window and uses none, and its error output stays one line.
QtMessageHandler previousHandler = nullptr;

void muteRuntimeFolderNote(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        printLine(stderr, qFormatLogMessage(type, context, message));
}

} // namespace

int main(int argc, char **argv)
{
    // The CDN paints its pictures with fonts, which need a GUI application;
    // it never opens a window, so it needs no display either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(muteRuntimeFolderNote);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-standin"));

    QString error;
    QString help;
    const auto options = StandInOptions::fromArguments(QCoreApplication::arguments(), &error, &help);
    if (!options) {
        if (!help.isEmpty()) {
            std::fputs(help.toUtf8().constData(), stdout);
            return 0;
        }
        printLine(stderr, QStringLiteral("vantrel-standin: %1").arg(error));
        return 1;
    }

    StandInServer server;
    if (!server.start(*options, &error)) {
        printLine(stderr, QStringLiteral("vantrel-standin: %1").arg(error));
        return 1;
    }
    printLine(stdout, QStringLiteral("vantrel-standin listening on %1 (WebSocket %2), data: %3")
                          .arg(server.baseUrl().toString(), server.webSocketUrl().toString(),
                               options->inMemory ? QStringLiteral("memory") : options->dataDir));
    printLine(stdout, QStringLiteral("sign in as the demo studio %1 or its staff member %2; "
                                     "each code requested is printed here")
                          .arg(QLatin1String(DemoData::studioMobile), QLatin1String(DemoData::staffMobile)));
    return QCoreApplication::exec();
}
