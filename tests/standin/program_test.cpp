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

namespace {

// A port that nothing listens on right now.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct ProgramRun
{
    int exitCode = -1;
    QString standardError;
};

// Runs the program to its end (it must end by itself within a few seconds).
ProgramRun runToEnd(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VANTREL_STANDIN_PATH), arguments);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(ProgramTest, AnswersTheCodeRequestWithTheEnvelopeAndPrintsTheCode)
{
    // The port found free can be taken by another test's connection before
    // the program binds it: that start is tried again on another.
    quint16 port = 0;
    QProcess process;
    QByteArray output;
    QByteArray errors;
    for (int attempt = 0; attempt < 5 && !output.contains("listening on"); ++attempt) {
        port = freePort();
        output.clear();
        process.start(QStringLiteral(VANTREL_STANDIN_PATH), {"--memory", "--port", QString::number(port)});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            output += process.readAllStandardOutput();
            return output.contains("listening on") || process.state() == QProcess::NotRunning;
        }, 60000));
        if (!output.contains("listening on")) {
            process.waitForFinished(10000);
            errors = process.readAllStandardError();
            if (!errors.contains("in use"))
                break;
        }
    }
    ASSERT_TRUE(output.contains("listening on")) << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8())) << output.toStdString();

    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/login/code/get").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply *reply = network.post(request, QByteArray("mobileNum=13800000000"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const auto body = nlohmann::ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
    EXPECT_EQ(body, nlohmann::ordered_json({{"code", "0000"}, {"message", "成功"}}));
    reply->deleteLater();

    EXPECT_TRUE(QTest::qWaitFor([&] {
        output += process.readAllStandardOutput();
        return QRegularExpression("sign-in code for 13800000000: \\d{6}\n").match(QString::fromUtf8(output)).hasMatch();
    }, 5000)) << output.toStdString();

    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}

TEST(ProgramTest, APortInUseEndsWithOneLineAndExitCodeOne)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(occupant.serverPort());
    const ProgramRun run = runToEnd({"--memory", "--port", port});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains("127.0.0.1:" + port)) << run.standardError.toStdString();
    EXPECT_EQ(run.standardError.count('\n'), 1) << run.standardError.toStdString();
}

TEST(ProgramTest, BadStartsEndWithOneLineAndExitCodeOne)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A folder can't be made below a plain file, whoever runs the test.
    QFile blocker(root.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    struct Case
    {
        const char *name;
        QStringList arguments;
        const char *mentions;
    };
    const Case cases[] = {
        {"data folder below a file",
         {"--data", root.filePath("blocker/data"), "--port", QString::number(freePort())},
         "data folder"},
        {"bad port", {"--memory", "--port", "70000"}, "port"},
        {"unknown option", {"--colour"}, "colour"},
        {"memory and data", {"--memory", "--data", root.path()}, "--memory"},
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
