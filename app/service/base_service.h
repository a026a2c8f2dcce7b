#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <QPointer>

#include <nlohmann/json.hpp>

#include "service/answer_reader.h"
#include "service/call_status.h"
#include "service/write.h"
#include "service/write_runner.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;

namespace vantrel {

// The named arguments of a call.
struct CallOptions
{
    // True forbids the repeat: the first time-out answers "-1".
    bool isRetry = false;
    // POST only: the form content type (the default), or another one, such
    // as "application/json; charset=utf-8", for a JSON body.
    QString contentType = QStringLiteral("application/x-www-form-urlencoded");
    // A POST that changes nothing (a list read with a body, a code made on
    // request): its failures are failures, never of unknown outcome, and a
    // stopped wait drops its answer as for any read.
    bool readsOnly = false;
    // A GET that changes what the backend holds: of unknown outcome when its
    // answer is lost, on a connection of its own, and never a sign-out.
    bool getWrites = false;
};

class AnswerElements;

// How an answer came to be, handed beside it to its callback: an answer of
// the backend carries no outcome of its own (its code tells), one made here
// says what became of the call.
struct AnswerOrigin
{
    // Set for an answer made here: Failed (nothing reached the backend, or a
    // read got no usable answer), Unknown (a write went out and its answer
    // never came, came cut, unreadable, or as a server error) or Stopped.
    std::optional<CallOutcome> local;
    // The body was no JSON object, or no envelope.
    bool malformed = false;
    // The call may change what the backend holds.
    bool write = false;
};

// What a call does with its answer, and, for a rule that reads a list of
// records, what reads the list's elements while the answer is parsed
// (answer_elements.h).
class AnswerCallback
{
public:
    using Json = nlohmann::ordered_json;
    using Apply = std::function<void(const Json &answer, const AnswerOrigin &origin)>;

    AnswerCallback() = default;
    template <class F>
        requires std::is_invocable_v<F &, const Json &, const AnswerOrigin &>
    AnswerCallback(F apply) : _apply(std::move(apply))
    {
    }
    // A callback that reads the answer alone.
    template <class F>
        requires(std::is_invocable_v<F &, const Json &> && !std::is_invocable_v<F &, const Json &, const AnswerOrigin &>)
    AnswerCallback(F apply)
        : _apply([apply = std::move(apply)](const Json &answer, const AnswerOrigin &) mutable { apply(answer); })
    {
    }
    AnswerCallback(Apply apply, std::shared_ptr<AnswerElements> elements)
        : _apply(std::move(apply)), _elements(std::move(elements))
    {
    }

    void operator()(const Json &answer, const AnswerOrigin &origin) const { _apply(answer, origin); }
    explicit operator bool() const { return bool(_apply); }
    const std::shared_ptr<AnswerElements> &elements() const { return _elements; }

private:
    Apply _apply;
    std::shared_ptr<AnswerElements> _elements;
};

// Base of every API service. Each call sends one request to the backend's
// HTTP API (the base URL of the settings, the path appended unchanged) with
// the headers of the signed-in account, and always answers a JSON object with
// at least "code" and "message": the backend's body for a 200, or a failure
// answer made here ({"9999", "系统繁忙"}, {"-1", "网络不佳"}) that carries the
// call's outcome (CallStatus): a write that went out and got no answer, a
// cut one, an unreadable one or a server error is "unknown", never failed.
//
// A time-out (no answer, or status 408, 504 or 599) is sent once more only
// for GET and DELETE, or when the request never left the machine (connection
// refused, host not found); a POST that may have reached the backend is never
// sent twice. Below that, every attempt goes out once (a GET's first through
// `getOnce` on the kept-alive connections, everything else through
// `sendOnce`): a connection that closes before the answer ends the attempt as
// a time-out without an answer, never with a second send by the network
// layer. So a call reaches the backend at most twice.
//
// The callback runs on the UI thread, never once the context is gone; the
// request is aborted with its context. A large body is parsed on a worker
// thread and released on one, so a long list never holds up the UI; a list
// rule's records are made there too, while the body is parsed.
class BaseService
{
public:
    using Json = nlohmann::ordered_json;
    using Callback = AnswerCallback;
    // The answer held by whoever keeps it: a large answer goes on to a worker
    // without a copy.
    using SharedAnswer = std::shared_ptr<const Json>;
    // A parsed body, or null for one that is no JSON object.
    using SharedCallback = std::function<void(SharedAnswer answer)>;
    using SharedAnswerCallback = std::function<void(SharedAnswer answer, const AnswerOrigin &origin)>;
    // From this size on a body is parsed on a worker thread.
    static constexpr qsizetype kParseOnWorkerBytes = 256 * 1024;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr const char *kFormContentType = "application/x-www-form-urlencoded";
    static constexpr const char *kJsonContentType = "application/json; charset=utf-8";

    using Options = CallOptions;

    BaseService();
    virtual ~BaseService();

    // GET with the query map as query string (values in their text form).
    void getData(const QString &path, const Json &query, QObject *context, Callback callback,
                 const Options &options = {}) const;
    // A POST that changes nothing (a list read with a body, a code made on
    // request): a read in every way but its verb. The body form-encoded, or
    // JSON text for another content type.
    void postRead(const QString &path, const Json &body, QObject *context, Callback callback,
                  const Options &options = {}) const;
    // `postRead` answering the answer itself rather than a reference to it.
    void postShared(const QString &path, const Json &body, QObject *context, SharedAnswerCallback callback,
                    const Options &options = {}) const;

    // The one way to send a write: its declaration (write.h) and what it
    // sends; `done` gets the ending once, on the UI thread, while `context`
    // lives. The runner (write_runner.h) shows the wait, tells the outcome,
    // reads again and settles a create, for every write alike; the request
    // lives with the application, not with `context`.
    template <class V>
    void write(const Write &write, const Json &params, QObject *context, AnswerReader::Reader<V> reader,
               WriteDone<V> done) const
    {
        auto value = std::make_shared<std::optional<V>>();
        WriteRunner::run(
            write, params, context,
            [reader = std::move(reader), value](const Json &data) {
                value->emplace(reader(data));
            },
            [value, done = std::move(done)](WriteEnding ending, const CallStatus &status) {
                if (done)
                    done(Written<V>{ending, ending == WriteEnding::Done ? std::move(*value) : std::nullopt, status});
            });
    }
    // A write whose answer's data is of record type T (T::fromJson).
    template <class T> void write(const Write &write, const Json &params, QObject *context, WriteDone<T> done) const
    {
        this->write<T>(write, params, context, AnswerReader::record<T>(), std::move(done));
    }
    // A write whose answer's data nobody reads.
    void write(const Write &write, const Json &params, QObject *context, WriteDone<> done) const;

    // What the runner sends a write through: once, with the application as
    // its context, answered with its origin. Nothing else calls it.
    static void sendWrite(const Write &write, const Json &params, SharedAnswerCallback done);

    // "version", "platform", "gid", "sid" and "sessiontoken", in this order.
    static Headers getHeaders();
    // No status (no answer arrived), or 408, 504 or 599.
    static bool isTimeOut(int httpStatus);
    // Asks the home page to end the sign-in, without waiting for it.
    // Asks the shell to sign out, telling the user `reason` on the login page.
    static void logout(const QString &reason = {});
    // Why an ended session ("0001") signs out, from the backend's message.
    static QString sessionEndedReason(const QString &message);

    // The time-out of a whole request: 60 s. Tests shorten it.
    static std::chrono::milliseconds requestTimeout();
    static void setRequestTimeout(std::chrono::milliseconds timeout);

    // Reads a 200's body as every call does (a large one on a worker) and
    // answers on the UI thread unless the context went; null for a body that
    // is no JSON object.
    // With `elements`, the elements of the answer's "data" list go to it as
    // they are parsed (on the worker too, for a large body).
    static void readAnswer(QByteArray body, QObject *context, SharedCallback done,
                           std::shared_ptr<AnswerElements> elements = {});

    // The failure answers made here.
    static Json failureAnswer();   // {"9999", "系统繁忙"}
    static Json slowNetworkAnswer(); // {"-1", "网络不佳"}
    static Json malformedAnswer(); // {"9999", "数据读取失败，请重试"}
    // An object with "code" as text.
    static bool isEnvelope(const Json &answer);

};

} // namespace vantrel
