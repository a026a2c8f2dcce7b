#pragma once

#include "qiniu/base/storage/error/qiniu_error.h"

#include <QByteArray>
#include <QUrl>

namespace vantrel {

// A request that did not end with a 2xx answer.
class TransportError : public QiniuError
{
public:
    enum class Failure {
        ConnectTimeout,
        SendTimeout,
        ReceiveTimeout,
        Response,    // an answer with a status outside 2xx
        Cancel,      // aborted through its cancel token
        Certificate,
        Connection,  // refused, reset, closed, host not found
        Other,
    };

    TransportError(Failure failure, QUrl url, int status, QByteArray body, QString message)
        : QiniuError(Kind::Transport, std::move(message)), _failure(failure), _url(std::move(url)), _status(status),
          _body(std::move(body))
    {
    }

    Failure failure() const { return _failure; }
    const QUrl &url() const { return _url; }
    int status() const { return _status; } // 0: no answer came
    const QByteArray &body() const { return _body; }
    bool cancelled() const { return _failure == Failure::Cancel; }

    // Worth another attempt: nothing was answered and nothing cancelled it,
    // or the storage answered that it is busy or the upload is unknown.
    bool isWorthRetry() const
    {
        if (_status >= 100)
            return _status == 502 || _status == 503 || _status == 504 || _status == 599 || _status == 612;
        return !cancelled();
    }
    // The host answered that it cannot serve now: try the next one.
    bool freezesHost() const { return _status == 502 || _status == 503 || _status == 504 || _status == 599; }

    QString toString() const override
    {
        return QStringLiteral("TransportError [%1, %2]: %3").arg(int(_failure)).arg(_status).arg(message());
    }

private:
    Failure _failure;
    QUrl _url;
    int _status;
    QByteArray _body;
};

} // namespace vantrel
