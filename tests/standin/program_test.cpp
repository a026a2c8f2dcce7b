// The vantrel-standin program: it answers on the port it is given, prints
// the sign-in codes, and refuses a port in use or an unwritable data folder
// with one line and exit code 1.
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include "support/wait.h"

namespace {

// A port that nothing listens on right now.
quint16 freePort()
{
    // Port 0 lets the system pick one. The probe closes when the function returns, which frees the
    // port but doesn't reserve it, so another process can take it before the caller does.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct ProgramRun
{
    // Stays -1 when the program didn't end by itself or crashed. The tests expect 1, so neither
    // case can pass for a proper refusal.
    int exitCode = -1;
    QString standardError;
};

// Runs the program to its end (it must end by itself within a few seconds).
ProgramRun runToEnd(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VANTREL_STANDIN_PATH), arguments);
    ProgramRun run;
    // Waits up to a minute, then kills the process and waits once more, so that no child is left
    // running when the QProcess goes out of scope. The result then keeps its default values.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // After a crash exitCode() means nothing, so it is read for a normal end alone.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Starts the program on a free port with the arguments; answers the port,
// or 0 when it did not start. The port found free can be taken by another
// test's connection before the program binds it: that start is tried again
// on another.
quint16 startListening(QProcess &process, const QStringList &arguments, QByteArray &output, QByteArray &errors)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const quint16 port = freePort();
        // Text from a failed attempt must not be taken for this one's.
        output.clear();
        // The caller's arguments follow --memory and --port, so they must not set either again.
        // They can't hold --data either, as the program refuses it together with --memory.
        process.start(QStringLiteral(VANTREL_STANDIN_PATH), QStringList{"--memory", "--port", QString::number(port)} + arguments);
        if (!process.waitForStarted())
            return 0;
        // The output can arrive in pieces, so it is gathered and searched as a whole. The wait
        // also ends when the process does, which saves a failed start from running into the
        // timeout.
        const bool said = vantrel::test::waitUntil([&] {
            output += process.readAllStandardOutput();
            return output.contains("listening on") || process.state() == QProcess::NotRunning;
        }, 60000);
        // A true result may also mean that the process has ended, hence the second look at the
        // text.
        if (said && output.contains("listening on"))
            return port;
        // Once the process has ended, its error text is complete and the same QProcess can be
        // started again.
        process.waitForFinished(10000);
        errors = process.readAllStandardError();
        // A port taken in the meantime is worth another try. Other errors would come back on any
        // port, so the function gives up at once and leaves the text in errors for the caller's
        // message.
        if (!errors.contains("in use"))
            return 0;
    }
    return 0;
}

TEST(ProgramTest, AnswersTheCodeRequestWithTheEnvelopeAndPrintsTheCode)
{
    QProcess process;
    QByteArray output;
    QByteArray errors;
    const quint16 port = startListening(process, {}, output, errors);
    ASSERT_NE(port, 0) << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8())) << output.toStdString();

    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/login/code/get").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply *reply = network.post(request, QByteArray("mobileNum=13800000000"));
    // The reply finishes from within the event loop, which first runs again in wait(), so
    // attaching the spy after post() misses nothing.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // With exceptions turned off, a body that isn't JSON gives a discarded value, and the
    // comparison fails instead of throwing.
    const auto body = nlohmann::ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
    EXPECT_EQ(body, nlohmann::ordered_json({{"code", "0000"}, {"message", "成功"}}));
    reply->deleteLater();

    // The code's line may reach the pipe after the HTTP answer, so the test keeps reading and
    // adding to what startListening() already took. The newline in the pattern makes sure that the
    // line is complete.
    EXPECT_TRUE(vantrel::test::waitUntil([&] {
        output += process.readAllStandardOutput();
        return QRegularExpression("sign-in code for 13800000000: \\d{6}\n").match(QString::fromUtf8(output)).hasMatch();
    }, 5000)) << output.toStdString();

    // Asks the program to end and waits for it, so that it is gone before the QProcess is
    // destroyed.
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}

TEST(ProgramTest, AFaultsFileMakesItsPathFail)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QFile script(root.filePath("faults.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("# the prefix list is refused twice\n/login/prefix/list status 503 times=2\n");
    // Closing writes the buffered text to disk before the program starts and reads the file.
    script.close();
    QProcess process;
    QByteArray output;
    QByteArray errors;
    const quint16 port = startListening(process, {"--faults", script.fileName()}, output, errors);
    ASSERT_NE(port, 0) << errors.toStdString();

    QNetworkAccessManager network;
    // Sends one request and waits for its end, so the calls below reach the server strictly in
    // turn. Without an answer in ten seconds it gives 0, which matches none of the expected
    // values.
    const auto status = [&](const QString &path) {
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        const int code = finished.wait(10000) ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        reply->deleteLater();
        return code;
    };
    // times=2 covers the first two requests, and the third gets the normal answer.
    EXPECT_EQ(status("/login/prefix/list"), 503);
    EXPECT_EQ(status("/login/prefix/list"), 503);
    EXPECT_EQ(status("/login/prefix/list"), 200);
    // Other paths answer as usual.
    EXPECT_EQ(status("/mp/pick?id=1"), 200);

    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}

TEST(ProgramTest, APortInUseEndsWithOneLineAndExitCodeOne)
{
    // The occupant stays in scope and keeps listening until the test ends, so the port is
    // certainly taken while the program runs.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(occupant.serverPort());
    const ProgramRun run = runToEnd({"--memory", "--port", port});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("127.0.0.1:" + port)) << run.standardError.toStdString();
    // One newline means one line, complete and with nothing after it.
    EXPECT_EQ(run.standardError.count('\n'), 1) << run.standardError.toStdString();
}

TEST(ProgramTest, BadStartsEndWithOneLineAndExitCodeOne)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A folder can't be made below a plain file, whoever runs the test.
    QFile blocker(root.filePath("blocker"));
    // Opening for writing creates the file, which is all the blocker has to be.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile badScript(root.filePath("bad-faults.txt"));
    ASSERT_TRUE(badScript.open(QIODevice::WriteOnly));
    badScript.write("/photog/info status 503\n/photog/info explode\n");
    badScript.close();

    // mentions is a piece of text the error must contain, so a case can't pass by failing for some
    // other reason.
    struct Case
    {
        const char *name;
        QStringList arguments;
        const char *mentions;
    };
    // 70000 lies above 65535, the highest port there is. The cases about the data folder and the
    // faults file get a free port, so that the port is not what stops them.
    const Case cases[] = {
        {"data folder below a file",
         {"--data", root.filePath("blocker/data"), "--port", QString::number(freePort())},
         "data folder"},
        {"bad port", {"--memory", "--port", "70000"}, "port"},
        {"unknown option", {"--colour"}, "colour"},
        {"memory and data", {"--memory", "--data", root.path()}, "--memory"},
        {"faults file missing", {"--memory", "--faults", root.filePath("none.txt"), "--port", QString::number(freePort())},
         "faults file"},
        {"faults file unreadable line", {"--memory", "--faults", badScript.fileName(), "--port", QString::number(freePort())},
         "line 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runToEnd(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.standardError.startsWith("vantrel-standin: ")) << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.contains(QLatin1String(c.mentions))) << run.standardError.toStdString();
        EXPECT_EQ(run.standardError.count('\n'), 1) << run.standardError.toStdString();
    }
}

} // namespace
