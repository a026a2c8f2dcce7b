#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace vantrel {

// What became of a call, as the HTTP base knows it. A read either got its
// answer or failed; a write has a third ending: it was sent, and no answer
// says whether the backend carried it out.
enum class CallOutcome {
    // The backend answered "0000".
    Done,
    // The backend answered with another code: it read the request and did
    // not carry it out (or says it had been done before: see `alreadyDone`).
    Refused,
    // Nothing reached the backend, or a read got no usable answer.
    Failed,
    // A write went out and its answer never came, came cut, or could not be
    // read: the backend may have carried it out. Only a fresh read can tell.
    Unknown,
    // The user stopped waiting for a read; its answer is dropped.
    Stopped,
};

// How a call ended: the answer's code and message ("0000" is success), and
// its outcome.
struct CallStatus
{
    QString code;
    QString message;
    // The answer was no envelope, or its data was of the wrong kind.
    bool malformed = false;
    CallOutcome outcome = CallOutcome::Refused;

    bool ok() const { return code == QLatin1String("0000"); }
    // The backend may or may not have done the write: the screen reads again.
    bool unknown() const { return outcome == CallOutcome::Unknown; }

    // The status of a success made here (a call not sent, a cached read).
    static CallStatus done()
    {
        CallStatus status;
        status.code = QStringLiteral("0000");
        status.outcome = CallOutcome::Done;
        return status;
    }

    // A read made here that found the answer unusable.
    static CallStatus malformedRead()
    {
        CallStatus status;
        status.code = QStringLiteral("9999");
        status.message = malformedMessage();
        status.malformed = true;
        status.outcome = CallOutcome::Failed;
        return status;
    }
    // A refusal made here, before anything was sent.
    static CallStatus refused(const QString &code, const QString &message)
    {
        CallStatus status;
        status.code = code;
        status.message = message;
        return status;
    }

    // The texts of the endings made here, in the user's words.
    static QString unknownMessage() { return QStringLiteral("网络异常，结果未知，已重新读取"); }
    // The same for a write the user stopped waiting for: it is still on its
    // way, and the screen reads again once it has ended.
    static QString stoppedUnknownMessage() { return QStringLiteral("已停止等待，结果未知，完成后将重新读取"); }
    static QString notArrivedMessage() { return QStringLiteral("网络异常，保存未送达，请重试"); }
    static QString malformedMessage() { return QStringLiteral("数据读取失败，请重试"); }
};

template <class V> using Done = std::function<void(V value, const CallStatus &status)>;

} // namespace vantrel
