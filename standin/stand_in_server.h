#pragma once

#include "account_store.h"
#include "clock.h"
#include "cloud_settings.h"
#include "database.h"
#include "fault_script.h"
#include "live_channel.h"
#include "object_store.h"
#include "request_log.h"
#include "route_table.h"
#include "sign_in_codes.h"
#include "stand_in_context.h"
#include "stand_in_options.h"
#include "upload_tokens.h"

#include <QAbstractHttpServer>
#include <QUrl>

#include <functional>

class QTcpServer;

namespace vantrel::standin {

// The local stand-in of the studio backend and the cloud storage: HTTP and
// the WebSocket ("/ws") on one port of 127.0.0.1. Tests start it in-process
// (port 0, memory) and drive it through the accessors below; the
// vantrel-standin program runs it from the command line.
//
// Every request is logged, then meets a scripted fault for its path if one
// is pending, else its route (see route_table.h for sessions and
// permission keys).
class StandInServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit StandInServer(QObject *parent = nullptr);
    ~StandInServer() override;

    // Opens the store (creating tables and the demo data on first use),
    // installs the routes and listens. On failure nothing listens and
    // `error` says why in one line.
    bool start(const StandInOptions &options, QString *error);

    quint16 port() const { return _port; }
    QUrl baseUrl() const;        // http://127.0.0.1:<port>
    QUrl webSocketUrl() const;   // ws://127.0.0.1:<port>/ws

    RequestLog &requestLog() { return _log; }
    // A count that moves with every request received and every answer
    // written (a delayed one when it goes out), for tests waiting for quiet.
    quint64 traffic() const { return _traffic; }
    // Requests received whose answer is held back on purpose (a delayed or a
    // silent fault) on a connection still open: a client waiting for one of
    // them waits for the script, not for the stand-in.
    int held() const { return _held; }
    FaultScript &faults() { return _faults; }
    LiveChannel &live() { return _live; }
    AccountStore &accounts() { return _accounts; }
    SignInCodes &signInCodes() { return _signInCodes; }
    UploadTokens &uploadTokens() { return _uploadTokens; }
    ObjectStore &objects() { return _objects; }
    CloudSettings &cloud() { return _cloud; }
    Database &database() { return _database; }
    RouteTable &routes() { return _routes; }
    Clock &clock() { return _clock; }
    StandInContext &context() { return _context; }

    // Closes kept-alive connections idle for this long after their last
    // answer (StandInOptions::idleCloseMs); 0 keeps them open. For answers
    // written from now on.
    void setIdleCloseMs(int ms) { _idleCloseMs = ms; }

    // The sign-in code sent last to the number; empty when none.
    QString lastSignInCode(const QString &mobileNum, const QString &prefix = QStringLiteral("86")) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    RouteReply _dispatch(const LoggedRequest &raw);
    RouteReply _route(const LoggedRequest &raw);
    void _send(const QHttpServerRequest &request, QTcpSocket *socket, const RouteReply &reply);
    void _closeWhenIdle(QTcpSocket *socket);
    // Counts the answer on `socket` as held until the returned release runs
    // or the connection ends, whichever comes first.
    std::function<void()> _hold(QTcpSocket *socket);
    void _keepSeeded();
    bool _openStore(const StandInOptions &options, QString *error);

    // The answer missingHandler gives to a refused WebSocket opening.
    std::optional<RouteReply> _refusal;

    Clock _clock;
    Database _database;
    RequestLog _log;
    FaultScript _faults;
    RouteTable _routes;
    CloudSettings _cloud;
    AccountStore _accounts;
    SignInCodes _signInCodes;
    UploadTokens _uploadTokens;
    ObjectStore _objects;
    LiveChannel _live;
    StandInContext _context;
    quint16 _port = 0;
    int _idleCloseMs = 0;
    quint64 _traffic = 0;
    int _held = 0;
    bool _started = false;
};

} // namespace vantrel::standin
