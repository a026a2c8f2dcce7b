#include "qiniu/base/storage/http/http_client.h"

#include "qiniu/base/storage/error/transport_error.h"

#include "platform/network_access.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <atomic>

namespace vantrel {

namespace {

// A form field name or file name inside a quoted Content-Disposition value.
QByteArray quoted(const QByteArray &text)
{
    QByteArray out = text;
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return '"' + out + '"';
}

// A multipart/form-data body in one buffer, so the transport sends it from
// memory in large writes. Answers the body and sets the boundary.
QByteArray buildForm(const QList<FormField> &fields, QByteArray &boundary)
{
    boundary = "vantrel-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    qsizetype size = 0;
    for (const FormField &field : fields)
        size += field.value.size() + 200;
    QByteArray body;
    body.reserve(size + boundary.size() + 8);
    for (const FormField &field : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quoted(field.name);
        if (field.fileName)
            body += "; filename=" + quoted(field.fileName->toUtf8()) + "\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n";
        body += field.value;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

TransportError::Failure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return TransportError::Failure::Certificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError: // closed before the answer, not sent again
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownNetworkError:
        return TransportError::Failure::Connection;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportError::Failure::ReceiveTimeout;
    default:
        return TransportError::Failure::Other;
    }
}

// What one request in flight knows about itself, on the transfer thread
// (the progress, which the sender reads too, is atomic).
struct Flight
{
    QPointer<QNetworkReply> reply;
    bool cancelled = false;
    bool timedOut = false;
    bool requestSent = false; // the whole request went out
    bool answered = false;    // headers of an answer arrived
    std::atomic<qint64> sent{0};
    std::atomic<qint64> total{-1};
    std::atomic<bool> progressPosted{false};
};

void abortFlight(const std::shared_ptr<Flight> &flight, bool cancelled)
{
    onTransferThread([flight, cancelled](QNetworkAccessManager *, QObject *) {
        flight->cancelled = flight->cancelled || cancelled;
        if (flight->reply)
            flight->reply->abort();
    });
}

// The outcome of a finished reply, read on the transfer thread.
Outcome<HttpResponse> outcomeOf(QNetworkReply *reply, const Flight &flight, const QUrl &url)
{
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    if (flight.cancelled)
        return Outcome<HttpResponse>::failure(std::make_shared<TransportError>(
            TransportError::Failure::Cancel, url, 0, QByteArray(), QStringLiteral("cancelled")));
    if (flight.timedOut) {
        // Nothing went out: no connection; part of it: sending; all of it: waiting for the answer.
        TransportError::Failure failure = TransportError::Failure::ReceiveTimeout;
        if (!flight.requestSent && !flight.answered)
            failure = flight.sent > 0 ? TransportError::Failure::SendTimeout : TransportError::Failure::ConnectTimeout;
        return Outcome<HttpResponse>::failure(std::make_shared<TransportError>(
            failure, url, 0, QByteArray(), QStringLiteral("no transfer for too long")));
    }
    if (status >= 200 && status < 300)
        return Outcome<HttpResponse>::success(HttpResponse{status, body});
    if (status >= 100)
        return Outcome<HttpResponse>::failure(std::make_shared<TransportError>(
            TransportError::Failure::Response, url, status, body, QStringLiteral("answered with status %1").arg(status)));
    return Outcome<HttpResponse>::failure(
        std::make_shared<TransportError>(failureOf(reply->error()), url, 0, QByteArray(), reply->errorString()));
}

// The sender's side of a request, a child of its context on the sender's
// thread: what runs there (the callback, the progress, the cancel listener)
// lives and dies there. Going with its context before the answer aborts the
// request.
class Answer : public QObject
{
public:
    Answer(QObject *context, std::shared_ptr<Flight> flight, std::shared_ptr<CancelToken> token,
           HttpClient::Done done, std::function<void(qint64, qint64)> progress)
        : QObject(context), _flight(std::move(flight)), _token(std::move(token)), _done(std::move(done)),
          _progress(std::move(progress))
    {
        if (_token)
            _listener = _token->onCancel([flight = _flight] { abortFlight(flight, true); });
    }
    ~Answer() override
    {
        if (_answered)
            return;
        if (_token)
            _token->removeListener(_listener);
        abortFlight(_flight, false);
    }
    bool wantsProgress() const { return bool(_progress); }

    // From the transfer thread: runs on the sender's thread while the answer lives.
    static void post(const QPointer<Answer> &answer, Outcome<HttpResponse> outcome)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [answer, outcome = std::move(outcome)] {
                if (answer)
                    answer->_deliver(outcome);
            },
            Qt::QueuedConnection);
    }
    static void postProgress(const QPointer<Answer> &answer, const std::shared_ptr<Flight> &flight)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [answer, flight] {
                flight->progressPosted = false;
                if (answer && answer->_progress && !answer->_answered)
                    answer->_progress(flight->sent, flight->total);
            },
            Qt::QueuedConnection);
    }

private:
    void _deliver(const Outcome<HttpResponse> &outcome)
    {
        _answered = true;
        if (_token)
            _token->removeListener(_listener);
        const HttpClient::Done done = std::move(_done);
        // The callback may end the context, and this with it.
        deleteLater();
        done(outcome);
    }

    std::shared_ptr<Flight> _flight;
    std::shared_ptr<CancelToken> _token;
    HttpClient::Done _done;
    std::function<void(qint64, qint64)> _progress;
    int _listener = 0;
    bool _answered = false;
};

} // namespace

void HttpClient::send(HttpRequest request, QObject *context, Done done) const
{
    if (_hook)
        _hook(request);
    const QUrl url = request.url;
    const auto failLater = [context, done, url](TransportError::Failure failure, const QString &message) {
        QTimer::singleShot(0, context, [done, url, failure, message] {
            done(Outcome<HttpResponse>::failure(std::make_shared<TransportError>(failure, url, 0, QByteArray(), message)));
        });
    };
    if (!_transport) {
        failLater(TransportError::Failure::Other, QStringLiteral("no transport"));
        return;
    }
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        failLater(TransportError::Failure::Cancel, QStringLiteral("cancelled"));
        return;
    }

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &header : request.headers)
        networkRequest.setRawHeader(header.first, header.second);

    QByteArray body = request.data;
    if (request.body == HttpRequest::Body::Form) {
        QByteArray boundary;
        body = buildForm(request.form, boundary);
        networkRequest.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    }
    // Reads may be sent again by the network layer on a closed connection;
    // a put goes out once, and a lost one is a failed try of its task.
    const bool read = (request.method == "GET" || request.method == "HEAD") && request.body == HttpRequest::Body::None;
    const QByteArray method = request.method;
    std::shared_ptr<CancelToken> token = std::move(request.cancelToken);
    std::function<void(qint64, qint64)> onProgress = std::move(request.onSendProgress);
    request = {}; // the body lives in `body` alone now

    Q_ASSERT(context && context->thread() == QCoreApplication::instance()->thread());
    auto flight = std::make_shared<Flight>();
    auto *answerer = new Answer(context, flight, std::move(token), std::move(done), std::move(onProgress));
    const bool wantsProgress = answerer->wantsProgress();
    const QPointer<Answer> answer(answerer);
    const int idleMs = _idleTimeoutMs;
    onTransferThread([flight, networkRequest, method, body, read, url, idleMs, answer,
                      wantsProgress](QNetworkAccessManager *manager, QObject *owner) {
        if (flight->cancelled) {
            Answer::post(answer, Outcome<HttpResponse>::failure(std::make_shared<TransportError>(
                TransportError::Failure::Cancel, url, 0, QByteArray(), QStringLiteral("cancelled"))));
            return;
        }
        QNetworkReply *reply = read ? manager->sendCustomRequest(networkRequest, method)
                                    : sendOnce(manager, networkRequest, method, body);
        reply->setParent(owner);
        flight->reply = reply;

        auto *idle = new QTimer(reply);
        idle->setSingleShot(true);
        idle->setInterval(idleMs);
        QObject::connect(idle, &QTimer::timeout, reply, [reply, flight] {
            flight->timedOut = true;
            reply->abort();
        });
        idle->start();
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [idle, flight, answer, wantsProgress](qint64 sent, qint64 total) {
                             idle->start();
                             flight->sent = sent;
                             flight->total = total;
                             // One report on its way at a time: the sender reads the latest.
                             if (wantsProgress && total > 0 && !flight->progressPosted.exchange(true))
                                 Answer::postProgress(answer, flight);
                         });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [idle] { idle->start(); });
        QObject::connect(reply, &QNetworkReply::requestSent, reply, [idle, flight] {
            idle->start();
            flight->requestSent = true;
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [idle, flight] {
            idle->start();
            flight->answered = true;
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, flight, url, answer] {
            reply->deleteLater();
            Answer::post(answer, outcomeOf(reply, *flight, url));
        });
    });
}

} // namespace vantrel
