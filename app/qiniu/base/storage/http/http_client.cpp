#include "qiniu/base/storage/http/http_client.h"

#include "qiniu/base/storage/error/transport_error.h"

#include "platform/network_access.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUuid>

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

// What one request in flight knows about itself.
struct Flight
{
    bool cancelled = false;
    bool timedOut = false;
    qint64 sent = 0;
    qint64 total = -1;
    bool requestSent = false; // the whole request went out
    bool answered = false;    // headers of an answer arrived
    int cancelListener = 0;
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
    const bool read = request.method == "GET" || request.method == "HEAD";
    QNetworkReply *reply = read && request.body == HttpRequest::Body::None
                               ? _transport->sendCustomRequest(networkRequest, request.method)
                               : sendOnce(_transport, networkRequest, request.method, body);
    // The reply dies with the context: a task that goes aborts its request.
    reply->setParent(context);

    auto flight = std::make_shared<Flight>();
    auto *idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(_idleTimeoutMs);
    QObject::connect(idle, &QTimer::timeout, reply, [reply, flight] {
        flight->timedOut = true;
        reply->abort();
    });
    idle->start();

    auto progress = request.onSendProgress;
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [idle, flight, progress](qint64 sent, qint64 total) {
        idle->start();
        flight->sent = sent;
        flight->total = total;
        if (progress && total > 0)
            progress(sent, total);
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

    std::shared_ptr<CancelToken> token = request.cancelToken;
    if (token) {
        QPointer<QNetworkReply> guard(reply);
        flight->cancelListener = token->onCancel([guard, flight] {
            flight->cancelled = true;
            if (guard)
                guard->abort();
        });
    }

    QObject::connect(reply, &QNetworkReply::finished, context, [reply, flight, token, url, done] {
        reply->deleteLater();
        if (token)
            token->removeListener(flight->cancelListener);
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        if (flight->cancelled) {
            done(Outcome<HttpResponse>::failure(std::make_shared<TransportError>(
                TransportError::Failure::Cancel, url, 0, QByteArray(), QStringLiteral("cancelled"))));
            return;
        }
        if (flight->timedOut) {
            // Nothing went out: no connection; part of it: sending; all of it: waiting for the answer.
            TransportError::Failure failure = TransportError::Failure::ReceiveTimeout;
            if (!flight->requestSent && !flight->answered)
                failure = flight->sent > 0 ? TransportError::Failure::SendTimeout
                                           : TransportError::Failure::ConnectTimeout;
            done(Outcome<HttpResponse>::failure(std::make_shared<TransportError>(
                failure, url, 0, QByteArray(), QStringLiteral("no transfer for too long"))));
            return;
        }
        if (status >= 100) {
            if (status >= 200 && status < 300) {
                done(Outcome<HttpResponse>::success(HttpResponse{status, body}));
            } else {
                done(Outcome<HttpResponse>::failure(std::make_shared<TransportError>(
                    TransportError::Failure::Response, url, status, body,
                    QStringLiteral("answered with status %1").arg(status))));
            }
            return;
        }
        done(Outcome<HttpResponse>::failure(std::make_shared<TransportError>(failureOf(reply->error()), url, 0,
                                                                              QByteArray(), reply->errorString())));
    });
}

} // namespace vantrel
