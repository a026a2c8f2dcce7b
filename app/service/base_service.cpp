#include "service/base_service.h"

#include "service/answer_elements.h"

#include "utils/shown_text.h"

#include "platform/network_access.h"

#include "platform/app_settings.h"
#include "service/api_session.h"
#include "service/call_wait.h"
#include "service/form_encoder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantrel {

namespace {

using Json = BaseService::Json;

std::chrono::milliseconds g_timeout{60000};

#if defined(__GLIBC__)
// The allocator's settings for the whole process, made as the library loads,
// before any thread allocates.
//
// Large answers are parsed, made into sheets and freed on pool threads. glibc
// gives a thread that first allocates an arena of its own, which grows by a
// system call for every page the first time it holds a long list: that made
// a worker's parse three to five times slower than the same parse on the UI
// thread. One arena for the process keeps its memory grown and shared by
// every thread (each thread's cache still serves small blocks without the
// lock).
//
// Blocks under 32 MB (a photo's bytes on their way to storage, a large
// answer) come from that arena, and up to 128 MB freed at its top stay there
// for the next ones. By itself glibc starts from 128 KB and, all through an
// upload, hands the freed photos' memory back to the system, only to take it
// again for the next ones: on a virtual machine each hand-back stopped every
// thread of the process for up to 20 ms, the window's too, and whoever
// waited for the arena's lock meanwhile; a 500-photo upload took a fifth
// longer. The price is memory kept while the program works: at most the
// 128 MB, which HeapTrim (platform/heap_trim.h) gives back once it rests.
[[maybe_unused]] const bool g_mallocSettings = [] {
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    return true;
}();
#endif

enum class Verb { Get, Post, Delete };

const char *verbName(Verb verb)
{
    switch (verb) {
    case Verb::Get:
        return "GET";
    case Verb::Post:
        return "POST";
    case Verb::Delete:
        return "DELETE";
    }
    return "";
}

Json answer(const char *code, const char *message)
{
    Json json = Json::object();
    json["code"] = code;
    json["message"] = message;
    return json;
}

// Who waits for a call: a read or an undeclared write goes with its
// caller's context; a declared write lives with the application, and its
// runner takes the loading dialog's wait.
enum class Lifetime { WithContext, WithApplication };

// One call: at most two attempts, then the answer to the caller. A child of
// the caller's context, so it goes (aborting its request) with it, unless it
// is a declared write.
class PendingCall : public QObject
{
public:
    PendingCall(Verb verb, QString path, Json params, BaseService::Options options,
                BaseService::SharedAnswerCallback callback, std::shared_ptr<AnswerElements> elements, QObject *context,
                Lifetime lifetime = Lifetime::WithContext)
        : QObject(context && lifetime == Lifetime::WithContext ? context : networkAccess()),
          _verb(verb),
          _path(std::move(path)),
          _params(std::move(params)),
          _options(std::move(options)),
          _callback(std::move(callback)),
          _elements(std::move(elements))
    {
        if (!_params.is_object())
            _params = Json::object();
        // A loading dialog opened for this call may stop waiting for it.
        _wait = lifetime == Lifetime::WithContext ? CallWait::taking() : 0;
        if (_wait > 0)
            CallWait::add(_wait, this, [this] { _stopWaiting(); });
        // The whole request, not only a silence, is bounded.
        _timer.setSingleShot(true);
        connect(&_timer, &QTimer::timeout, this, [this] {
            _timedOut = true;
            if (_reply)
                _reply->abort();
        });
    }

    ~PendingCall() override
    {
        if (_wait > 0)
            CallWait::remove(_wait, this);
        _dropReply();
    }

    void start()
    {
        // The stored account and its token are read once, asynchronously; the
        // first requests wait for them.
        ApiSession::shared().whenReady(this, [this] { _send(); });
    }

private:
    // The user stopped waiting for a read: it ends now, and its answer,
    // should it come, is dropped with the request. (A write takes no part in
    // the shared wait here: the write runner keeps it, and lets it run on.)
    void _stopWaiting()
    {
        _wait = 0;
        Json stopped = Json::object();
        stopped["code"] = CallWait::stoppedCode().toStdString();
        stopped["message"] = CallWait::stoppedMessage().toStdString();
        _timer.stop();
        _dropReply();
        _finish(std::move(stopped), CallOutcome::Stopped);
    }

    void _send()
    {
        if (_ended)
            return;
        QString base = AppSettings::shared().apiBaseUrl();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        QByteArray encoded = QUrl(base).toEncoded() + _path.toUtf8();
        QByteArray body;
        const bool json = _verb == Verb::Post
                          && _options.contentType != QLatin1String(BaseService::kFormContentType);
        if (_verb == Verb::Post) {
            body = json ? QByteArray::fromStdString(
                              _params.dump(-1, ' ', false, Json::error_handler_t::replace))
                        : FormEncoder::encode(_params);
        } else if (!_params.empty()) {
            encoded += (encoded.contains('?') ? "&" : "?") + FormEncoder::encode(_params);
        }
        // The settings accept only https, or http on loopback hosts.
        const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
        QNetworkRequest request(url);
        for (const auto &[name, value] : BaseService::getHeaders())
            request.setRawHeader(name, value);
        if (_verb == Verb::Post)
            request.setHeader(QNetworkRequest::ContentTypeHeader, _options.contentType);

        _timedOut = false;
        // Every attempt goes out at most once: the network layer may not send
        // it again by itself when the connection closes before the answer, so
        // with the one repeat a call reaches the backend at most twice. A read
        // rides the kept-alive connections; its repeat, like every write, a
        // connection of its own (the kept one may be the stale one).
        const bool first = _attempts++ == 0;
        _reply = _verb == Verb::Get && first && !_options.getWrites
                     ? getOnce(networkAccess(), request)
                     : sendOnce(networkAccess(), request, verbName(_verb), body);
        connect(_reply, &QNetworkReply::finished, this, &PendingCall::_onFinished);
        _timer.start(BaseService::requestTimeout());
    }

    void _onFinished()
    {
        _timer.stop();
        QNetworkReply *reply = _reply;
        if (!reply)
            return;
        if (_ended) {
            // A stopped write has come to its end: whoever waits for it to
            // settle reads again now.
            _dropReply();
            deleteLater();
            return;
        }
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = _timedOut || !statusAttribute.isValid() ? 0 : statusAttribute.toInt();
        const QNetworkReply::NetworkError error = reply->error();
        const QByteArray content = status == 200 ? reply->readAll() : QByteArray();
        _dropReply();

        if (status == 200) {
            _large = content.size() >= BaseService::kParseOnWorkerBytes;
            BaseService::readAnswer(
                content, this, [this](BaseService::SharedAnswer body) { _checked(std::move(body)); },
                _elements);
            return;
        }
        if (!BaseService::isTimeOut(status)) {
            // A server error after a write reached the backend may have come
            // after the write was done; any other status refused it unread.
            const bool mayHaveActed = _writes() && status >= 500;
            _finish(BaseService::failureAnswer(), mayHaveActed ? CallOutcome::Unknown : CallOutcome::Failed);
            return;
        }
        // Only a request that never reached the backend, or one that reads or
        // deletes, may be sent again: a repeated POST could act twice.
        const bool neverLeft = !_timedOut
                               && (error == QNetworkReply::ConnectionRefusedError
                                   || error == QNetworkReply::HostNotFoundError);
        if (!_options.isRetry && (_verb != Verb::Post || neverLeft)) {
            _options.isRetry = true;
            _send();
            return;
        }
        // A write that went out and got no answer may have been carried out.
        const bool mayHaveActed = _writes() && !neverLeft;
        _finish(BaseService::slowNetworkAnswer(), mayHaveActed ? CallOutcome::Unknown : CallOutcome::Failed);
    }

    // The session's reactions to the answer's code, then the answer to the
    // caller.
    void _checked(BaseService::SharedAnswer body)
    {
        if (!body) {
            qDebug().noquote() << "answer is not a JSON object:" << verbName(_verb) << _path;
            // A write answered, but unreadably: it may have been done.
            _finish(BaseService::malformedAnswer(), !_writes() ? CallOutcome::Failed : CallOutcome::Unknown, true);
            return;
        }
        if (_writes() && !BaseService::isEnvelope(*body)) {
            qDebug().noquote() << "answer is no envelope:" << verbName(_verb) << _path;
            _finish(BaseService::malformedAnswer(), CallOutcome::Unknown, true);
            return;
        }
        const auto code = body->find("code");
        if (code != body->end() && code->is_string()) {
            const std::string &text = code->get_ref<const std::string &>();
            if (text == "0001") {
                const auto message = body->find("message");
                BaseService::logout(BaseService::sessionEndedReason(
                    message != body->end() && message->is_string()
                        ? QString::fromStdString(message->get_ref<const std::string &>())
                        : QString()));
            } else if (text == "9992") {
                qDebug().noquote() << QStringLiteral("无权限(%1)：").arg(QLatin1String(verbName(_verb)))
                                          + _path;
                if (_verb == Verb::Get && !_options.getWrites) {
                    BaseService::logout();
                    ApiSession::shared().requestPermissionNotice();
                }
            }
        }
        _finish(std::move(body), AnswerOrigin{});
    }

    // An answer made here, with its outcome.
    void _finish(Json made, CallOutcome outcome, bool malformed = false)
    {
        AnswerOrigin origin;
        origin.local = outcome;
        origin.malformed = malformed;
        _finish(std::make_shared<const Json>(std::move(made)), std::move(origin));
    }

    void _finish(BaseService::SharedAnswer result, AnswerOrigin origin)
    {
        // The callback may destroy the context and with it this object: touch
        // nothing after it.
        if (_ended)
            return;
        _ended = true;
        if (_wait > 0) {
            CallWait::remove(_wait, this);
            _wait = 0;
        }
        BaseService::SharedAnswerCallback callback = std::move(_callback);
        const QString path = _path;
        const bool large = _large;
        deleteLater();
        origin.write = _writes();
        if (callback) {
            try {
                callback(result, origin);
            } catch (const std::exception &e) {
                qWarning() << "service callback failed:" << path << e.what();
            } catch (...) {
                qWarning() << "service callback failed:" << path;
            }
        }
        // A large answer nobody kept is freed away from the UI thread too.
        if (large)
            QThreadPool::globalInstance()->start([result = std::move(result)]() mutable { result.reset(); });
    }

    void _dropReply()
    {
        if (!_reply)
            return;
        QNetworkReply *reply = _reply;
        _reply = nullptr;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }

    // A call that may change what the backend holds: every verb but GET,
    // unless the caller says its POST only reads.
    bool _writes() const { return _options.getWrites || (_verb != Verb::Get && !_options.readsOnly); }

    Verb _verb;
    QString _path;
    int _attempts = 0;
    Json _params;
    BaseService::Options _options;
    BaseService::SharedAnswerCallback _callback;
    std::shared_ptr<AnswerElements> _elements;
    QPointer<QNetworkReply> _reply;
    QTimer _timer{this};
    bool _timedOut = false;
    bool _large = false;
    int _wait = 0;
    bool _ended = false;
    // Stopped while a write: lives on to the request's end, answering nobody.
};

void startCall(Verb verb, const QString &path, const Json &params, const BaseService::Options &options,
               BaseService::SharedAnswerCallback callback, QObject *context,
               std::shared_ptr<AnswerElements> elements = {}, Lifetime lifetime = Lifetime::WithContext)
{
    (new PendingCall(verb, path, params, options, std::move(callback), std::move(elements), context, lifetime))
        ->start();
}

BaseService::SharedAnswerCallback byReference(BaseService::Callback callback)
{
    if (!callback)
        return {};
    return [callback = std::move(callback)](const BaseService::SharedAnswer &answer, const AnswerOrigin &origin) {
        callback(*answer, origin);
    };
}

// A call whose callback takes the answer by reference, with the reader of
// list elements it may bring.
void startCall(Verb verb, const QString &path, const Json &params, const BaseService::Options &options,
               BaseService::Callback callback, QObject *context)
{
    std::shared_ptr<AnswerElements> elements = callback.elements();
    startCall(verb, path, params, options, byReference(std::move(callback)), context, std::move(elements));
}

// The body as a JSON object; none when it is not one.
BaseService::SharedAnswer parseObject(const QByteArray &body, AnswerElements *elements)
{
    std::optional<Json> answer = parseAnswerObject(body, elements);
    if (!answer)
        return {};
    return std::make_shared<const Json>(std::move(*answer));
}

} // namespace

BaseService::BaseService() = default;
BaseService::~BaseService() = default;

void BaseService::getData(const QString &path, const Json &query, QObject *context, Callback callback,
                          const Options &options) const
{
    startCall(Verb::Get, path, query, options, std::move(callback), context);
}

void BaseService::postRead(const QString &path, const Json &body, QObject *context, Callback callback,
                           const Options &options) const
{
    Options reads = options;
    reads.readsOnly = true;
    startCall(Verb::Post, path, body, reads, std::move(callback), context);
}

void BaseService::postShared(const QString &path, const Json &body, QObject *context,
                             SharedAnswerCallback callback, const Options &options) const
{
    Options reads = options;
    reads.readsOnly = true;
    startCall(Verb::Post, path, body, reads, std::move(callback), context);
}

void BaseService::write(const Write &write, const Json &params, QObject *context, WriteDone<> done) const
{
    WriteRunner::run(
        write, params, context, [](const Json &) {},
        [done = std::move(done)](WriteEnding ending, const CallStatus &status) {
            if (done)
                done(Written<NoData>{ending, ending == WriteEnding::Done ? std::optional<NoData>(NoData{}) : std::nullopt,
                                     status});
        });
}

void BaseService::sendWrite(const Write &write, const Json &params, SharedAnswerCallback done)
{
    // A POST that may have reached the backend is never sent again; a DELETE
    // or a GET has the base's one repeat after a time-out, and its
    // declaration names the refusal of a repeat that finds the record gone
    // ("…不存在").
    Options options;
    if (write.json())
        options.contentType = QString::fromLatin1(kJsonContentType);
    Verb verb = Verb::Post;
    switch (write.verb()) {
    case Write::Verb::Post:
        break;
    case Write::Verb::Delete:
        verb = Verb::Delete;
        break;
    case Write::Verb::Get:
        verb = Verb::Get;
        options.getWrites = true;
        break;
    }
    startCall(verb, write.path(), params, options, std::move(done), nullptr, {}, Lifetime::WithApplication);
}

BaseService::Headers BaseService::getHeaders()
{
    return ApiSession::shared().headers();
}

bool BaseService::isTimeOut(int httpStatus)
{
    return httpStatus <= 0 || httpStatus == 408 || httpStatus == 504 || httpStatus == 599;
}

void BaseService::logout(const QString &reason)
{
    ApiSession::shared().requestSignOut(reason);
}

QString BaseService::sessionEndedReason(const QString &message)
{
    const QString signInAgain = QStringLiteral("请重新登录");
    QString why = ShownText::clean(message).trimmed();
    if (why.isEmpty())
        return QStringLiteral("登录已失效，") + signInAgain;
    if (!why.endsWith(signInAgain))
        why += QStringLiteral("，") + signInAgain;
    return why;
}

std::chrono::milliseconds BaseService::requestTimeout()
{
    return g_timeout;
}

void BaseService::setRequestTimeout(std::chrono::milliseconds timeout)
{
    g_timeout = timeout;
}

void BaseService::readAnswer(QByteArray body, QObject *context, SharedCallback done,
                             std::shared_ptr<AnswerElements> elements)
{
    if (body.size() < kParseOnWorkerBytes) {
        done(parseObject(body, elements.get()));
        return;
    }
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([body = std::move(body), guard = std::move(guard), done = std::move(done),
                                          elements = std::move(elements)]() mutable {
        SharedAnswer answer = parseObject(body, elements.get());
        body = {};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard = std::move(guard), done = std::move(done), answer = std::move(answer)]() mutable {
                if (!guard) {
                    // Freed where it was made: the UI thread has no use for it.
                    QThreadPool::globalInstance()->start([answer = std::move(answer)]() mutable { answer.reset(); });
                    return;
                }
                done(std::move(answer));
            },
            Qt::QueuedConnection);
    });
}

bool BaseService::isEnvelope(const Json &answer)
{
    const auto code = answer.find("code");
    return code != answer.end() && code->is_string();
}

Json BaseService::malformedAnswer()
{
    return answer("9999", "数据读取失败，请重试");
}

Json BaseService::failureAnswer()
{
    return answer("9999", "系统繁忙");
}

Json BaseService::slowNetworkAnswer()
{
    return answer("-1", "网络不佳");
}

} // namespace vantrel
