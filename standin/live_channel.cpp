/*
 * Keeps the WebSocket links of signed-in clients and sends messages to them. `attach` takes each
 * pending socket from the server, `_accept` checks its session and adds it to `_links`, and the
 * pushes pick their targets from that list. A socket leaves the list through its disconnected
 * signal and `_forget`, so code that closes or aborts links must not be walking `_links` itself.
 */
#include "live_channel.h"

#include "account_store.h"
#include "form_codec.h"

#include <QAbstractHttpServer>
#include <QUrl>

namespace vantrel::standin {

LiveChannel::LiveChannel(AccountStore &accounts, QObject *parent)
    : QObject(parent), _accounts(accounts)
{
}

// Members are destroyed before QObject deletes the child sockets, so a late signal would reach
// `_forget` with `_links` already gone.
LiveChannel::~LiveChannel()
{
    // The sockets are children; make sure none reports back while going.
    for (const Link &link : std::as_const(_links))
        link.socket->disconnect(this);
}

void LiveChannel::attach(QAbstractHttpServer *server)
{
    connect(server, &QAbstractHttpServer::newWebSocketConnection, this, [this, server] {
        while (server->hasPendingWebSocketConnections()) {
            // Ownership comes with the pointer; `_accept` passes it on to this object as the
            // parent.
            std::unique_ptr<QWebSocket> socket = server->nextPendingWebSocketConnection();
            if (socket)
                _accept(socket.release());
        }
    });
}

std::optional<Session> LiveChannel::sessionOf(const QString &path, const QByteArray &query) const
{
    if (path != QLatin1String("/ws"))
        return std::nullopt;
    const FormItems items = FormCodec::decode(query);
    const auto value = [&items](const char *key) {
        return FormCodec::find(items, QLatin1String(key)).value_or(QString()).toUtf8();
    };
    return _accounts.findSession(value("gid"), value("sid"), value("token"));
}

void LiveChannel::_accept(QWebSocket *socket)
{
    socket->setParent(this);
    const QUrl url = socket->requestUrl();
    // Checked again: the session may have closed since the opening was let through.
    const auto session = sessionOf(url.path(QUrl::FullyDecoded), url.query(QUrl::FullyEncoded).toUtf8());
    if (!session) {
        // A refused socket never enters `_links`, so `_forget` would not find it; it deletes
        // itself once the close is done.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not signed in"));
        return;
    }

    _links.append({socket, *session});
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { _onFrame(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { _forget(socket); });
    emit linkOpened();
}

void LiveChannel::_onFrame(QWebSocket *socket, const QString &text)
{
    // Recorded before `frameReceived` is emitted, so a slot on that signal already finds the frame
    // in `framesReceived`.
    for (const Link &link : std::as_const(_links)) {
        if (link.socket == socket) {
            _frames.append({link.session, text});
            break;
        }
    }
    if (text == QLatin1String("connect"))
        socket->sendTextMessage(QStringLiteral("connected"));
    else if (text == QLatin1String("ping"))
        socket->sendTextMessage(QStringLiteral("pong"));
    emit frameReceived(text);
}

void LiveChannel::_forget(QWebSocket *socket)
{
    for (qsizetype i = 0; i < _links.size(); ++i) {
        if (_links[i].socket == socket) {
            // Removed before `linkClosed`, so its slots see the lower `linkCount`; `deleteLater`
            // because this runs inside a signal of the same socket.
            _links.removeAt(i);
            socket->deleteLater();
            emit linkClosed();
            return;
        }
    }
}

int LiveChannel::push(const nlohmann::ordered_json &message, std::optional<qint64> gid)
{
    const QString text = QString::fromStdString(message.dump());
    int reached = 0;
    for (const Link &link : std::as_const(_links)) {
        if (gid && link.session.gid != *gid)
            continue;
        link.socket->sendTextMessage(text);
        ++reached;
    }
    return reached;
}

int LiveChannel::pushToMember(const nlohmann::ordered_json &message, qint64 gid, qint64 sid, bool thenClose)
{
    const QString text = QString::fromStdString(message.dump());
    // The targets are collected before anything is sent, since closing can come back through
    // `_forget` and change `_links`.
    QList<QWebSocket *> reached;
    for (const Link &link : std::as_const(_links)) {
        if (link.session.gid == gid && link.session.sid == sid && link.session.isStaff())
            reached.append(link.socket);
    }
    for (QWebSocket *socket : reached) {
        socket->sendTextMessage(text);
        if (thenClose) {
            socket->flush();
            socket->close(QWebSocketProtocol::CloseCodeNormal);
        }
    }
    return int(reached.size());
}

void LiveChannel::dropAll()
{
    // `abort` can emit disconnected at once and make `_forget` shrink `_links`, so the loop walks
    // a copy.
    const QList<Link> links = _links;
    for (const Link &link : links)
        link.socket->abort();
}

} // namespace vantrel::standin
