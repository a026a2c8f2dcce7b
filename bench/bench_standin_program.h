#pragma once

// The stand-in as a program of its own, for benchmarks that measure the
// application against a backend on another machine: started with the
// arguments given, up once it prints that it listens, signed into as the
// login page does with the code it prints, ended with the object.

#include "model/photog.h"
#include "service/login_service.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include <optional>

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>
#endif

namespace vantrel::bench {

// The demo studio's mobile number, as the stand-in seeds it.
inline const QString kDemoStudio = QStringLiteral("13800000000");

class StandInProgram
{
public:
    StandInProgram()
    {
        // Its errors go where this process's go; what it prints is kept as it
        // comes, so that a full pipe never stops it.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { output += process.readAllStandardOutput(); });
    }
    ~StandInProgram()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }

    // Starts the program and waits up to a minute for it to listen (seeding
    // its data takes a while). With `awayFromThisProcess` (Linux) it runs on
    // the processors this process is not bound to, when there are any: a
    // server elsewhere takes no processor from the application.
    bool start(const QString &program, const QStringList &arguments, bool awayFromThisProcess = false)
    {
#if defined(__linux__)
        if (awayFromThisProcess) {
            cpu_set_t ours;
            CPU_ZERO(&ours);
            cpu_set_t others;
            CPU_ZERO(&others);
            if (sched_getaffinity(0, sizeof ours, &ours) == 0) {
                const long online = sysconf(_SC_NPROCESSORS_ONLN);
                for (int cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu)
                    if (!CPU_ISSET(cpu, &ours))
                        CPU_SET(cpu, &others);
            }
            if (CPU_COUNT(&others) > 0) {
                _others = others;
                process.setChildProcessModifier([this] { sched_setaffinity(0, sizeof _others, &_others); });
            }
        }
#else
        Q_UNUSED(awayFromThisProcess);
#endif
        process.start(program, arguments);
        bool up = process.waitForStarted(10000);
        QElapsedTimer clock;
        clock.start();
        const QRegularExpression listening(QStringLiteral("listening on (\\S+) "));
        while (up) {
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                baseUrl = match.captured(1);
                return true;
            }
            up = process.state() == QProcess::Running && clock.elapsed() < 60000;
            process.waitForReadyRead(100);
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
        return false;
    }

    // A port that was free a moment ago, for the program's --port.
    static quint16 freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16(0);
    }

    // Signs `number` in through the program as the login page does: asks for
    // a code, reads it where the program prints it, logs in with it. The
    // application's API address must point at the program.
    std::optional<Photog> signIn(const QString &number, QString *failure)
    {
        QObject context;
        QEventLoop loop;
        LoginService().getCode(number, QStringLiteral("86"), &context, [&](const Written<NoData> &written) {
            if (written.ending != WriteEnding::Done)
                *failure = QStringLiteral("no code: ") + written.status.message;
            loop.quit();
        });
        loop.exec();
        if (!failure->isEmpty())
            return std::nullopt;
        const QString code = signInCode(number);
        if (code.isEmpty()) {
            *failure = QStringLiteral("the stand-in printed no code");
            return std::nullopt;
        }
        std::optional<Photog> account;
        LoginService().loginByCode(number, code, QStringLiteral("86"), &context, [&](const Written<Photog> &written) {
            if (written.ending == WriteEnding::Done && written.value)
                account = *written.value;
            else
                *failure = QStringLiteral("sign-in refused: ") + written.status.message;
            loop.quit();
        });
        loop.exec();
        return account;
    }

    // The last sign-in code the program printed for `number` so far, or "".
    QString lastSignInCode(const QString &number) const
    {
        const QRegularExpression line(QStringLiteral("sign-in code for \\+?\\d*\\s*%1: (\\d+)").arg(number));
        QString code;
        auto matches = line.globalMatch(QString::fromUtf8(output));
        while (matches.hasNext())
            code = matches.next().captured(1);
        return code;
    }

    QProcess process;
    QByteArray output; // what it printed so far
    QString baseUrl;   // where it listens, once started

private:
    // Waits for the program to print the sign-in code of the number.
    QString signInCode(const QString &number)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            process.waitForReadyRead(100);
            if (const QString code = lastSignInCode(number); !code.isEmpty())
                return code;
        }
        return {};
    }

#if defined(__linux__)
    cpu_set_t _others{};
#endif
};

} // namespace vantrel::bench
