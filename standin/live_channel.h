#pragma once

#include "session.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include <nlohmann/json.hpp>

#include <optional>

class QAbstractHttpServer;

namespace vantrel::standin {

class AccountStore;
struct LoggedRequest;

// The backend's WebSocket at "/ws": one link per signed-in client, opened
// with the query "gid", "token" and, for staff, "sid" of an open session
// (also "platform" and "version", which are not checked). The server asks
// `sessionOf` before it upgrades a request, and refuses the opening with an
// HTTP error when there is no such session. Frames: "connect" is answered
// "connected", "ping" "pong"; anything else from the client is only
// recorded.
class LiveChannel : public QObject
{
    Q_OBJECT

public:
    struct Frame
    {
        Session session;
        QString text;
    };

    explicit LiveChannel(AccountStore &accounts, QObject *parent = nullptr);
    ~LiveChannel() override;

    void attach(QAbstractHttpServer *server);

    // The session an opening request (path and query) belongs to; nothing
    // when it is not for "/ws" or names no open session.
    std::optional<Session> sessionOf(const QString &path, const QByteArray &query) const;

    // Sends a message {type, action, targetId, title, content} as one text
    // frame to every link, or to the links of one studio; answers how many
    // links it reached.
    int push(const nlohmann::ordered_json &message, std::optional<qint64> gid = std::nullopt);
    // Sends the message to the links of one staff member; with `thenClose`
    // those links are closed after it (the member was removed).
    int pushToMember(const nlohmann::ordered_json &message, qint64 gid, qint64 sid, bool thenClose = false);
    // Breaks every link without a closing handshake, as a lost network does.
    void dropAll();

    int linkCount() const { return int(_links.size()); }
    const QList<Frame> &framesReceived() const { return _frames; }
    void clearFrames() { _frames.clear(); }

signals:
    void linkOpened();
    void linkClosed();
    void frameReceived(const QString &text);

private:
    struct Link
    {
        QWebSocket *socket = nullptr;
        Session session;
    };

    void _accept(QWebSocket *socket);
    void _onFrame(QWebSocket *socket, const QString &text);
    void _forget(QWebSocket *socket);

    AccountStore &_accounts;
    QList<Link> _links;
    QList<Frame> _frames;
};

} // namespace vantrel::standin
