#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>

#include <functional>
#include <optional>
#include <vector>

class QTcpSocket;

namespace vantrel::test {

// One request as the server received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray path;   // without the query
    QByteArray query;  // raw, still percent-encoded
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString host;      // the address it was sent to

    struct FormPart
    {
        QByteArray name;
        std::optional<QByteArray> fileName;
        QByteArray contentType;
        QByteArray body;
    };
    // The parts of a multipart/form-data body, in order.
    std::vector<FormPart> formParts() const;
    std::optional<QByteArray> formValue(const QByteArray &name) const;
};

// A tiny HTTP/1.1 server on a loopback address that answers from a script,
// then from a handler: a status and a body, silence (the connection stays
// open, nothing is answered) or a closed connection.
class FakeCloudServer : public QObject
{
public:
    enum class Action { Respond, Silence, Close };
    struct Reply
    {
        int status = 200;
        QByteArray body;
        Action action = Action::Respond;

        static Reply json(int status, const QByteArray &body) { return Reply{status, body, Action::Respond}; }
        static Reply silence() { return Reply{0, {}, Action::Silence}; }
        static Reply close() { return Reply{0, {}, Action::Close}; }
    };
    using Handler = std::function<Reply(const RecordedRequest &)>;

    explicit FakeCloudServer(const QHostAddress &address = QHostAddress(QStringLiteral("127.0.0.1")),
                             QObject *parent = nullptr);

    QString domain() const; // "127.0.0.1:port"
    QString baseUrl() const { return QStringLiteral("http://") + domain(); }

    void setHandler(Handler handler) { _handler = std::move(handler); }
    // Replies used first, one per request, before the handler.
    void script(QList<Reply> replies) { _script = std::move(replies); }

    const QList<RecordedRequest> &requests() const { return _requests; }
    QList<RecordedRequest> requestsTo(const QByteArray &pathPrefix) const;
    void clearRequests() { _requests.clear(); }

private:
    void _read(QTcpSocket *socket);

    QTcpServer _server;
    QHostAddress _address;
    Handler _handler;
    QList<Reply> _script;
    QList<RecordedRequest> _requests;
    QMap<QTcpSocket *, QByteArray> _buffers;
};

// A port on which nothing listens: connections are refused.
quint16 refusingPort();

} // namespace vantrel::test
