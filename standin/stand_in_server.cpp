#include "stand_in_server.h"

#include "routes/draft_seed.h"

#include "api_code.h"
#include "demo_data.h"
#include "stand_in_modules.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <exception>

namespace vantrel::standin {

namespace {

// The demo data of an in-memory store, seeded once per process: the first
// in-memory store installed is copied here, and later ones start as copies
// of it (tests start a fresh stand-in for every case). It serves the day it
// was seeded on, in the thread that made it.
struct SeededStore
{
    Database database;
    ObjectStore objects;
    QDate day;
    QThread *thread = nullptr;
};

// Owned by this file: _keepSeeded() sets it and dropSeededStore() frees it. Null until a first
// in-memory store has been kept.
SeededStore *seededStore = nullptr;

void dropSeededStore()
{
    delete seededStore;
    seededStore = nullptr;
}

// The result is both logged and used for the route lookup, so a method outside the list is looked
// up as "UNKNOWN".
QByteArray verbOf(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

// Takes a copy of the request that the log can keep. The path is decoded for matching, but the
// query stays encoded: in "a=1%262" the %26 must not turn into a separator before the items are
// split. Header names are lowered because the lookups below use lower-case names.
LoggedRequest logged(const QHttpServerRequest &request)
{
    LoggedRequest entry;
    entry.verb = verbOf(request.method());
    entry.path = request.url().path(QUrl::FullyDecoded);
    entry.query = request.url().query(QUrl::FullyEncoded).toUtf8();
    for (const auto &[name, value] : request.headers())
        entry.headers.append({name.toLower(), value});
    entry.body = request.body();
    entry.timeMs = QDateTime::currentMSecsSinceEpoch();
    return entry;
}

// Names the verb and path in the error, such as "GET /x: no such path" for 404 or "GET /x: wrong
// method" for 405.
RouteReply noRoute(int status, const LoggedRequest &raw)
{
    return RouteReply::json(status, {{"error", (raw.verb + ' ' + raw.path.toUtf8()).toStdString()
                                                   + (status == 405 ? ": wrong method" : ": no such path")}});
}

} // namespace

// Members are built in the order the header declares them, whatever this list says. _uploadTokens
// reads _cloud.accessKey and _live takes _accounts, so _cloud and _accounts must stay declared
// before them, and _context after all that it is given.
StandInServer::StandInServer(QObject *parent)
    : QAbstractHttpServer(parent),
      _accounts(_database, _clock),
      _signInCodes(_clock),
      _uploadTokens(_cloud.accessKey),
      _live(_accounts),
      _context{_database, _clock, _accounts, _signInCodes, _uploadTokens, _objects, _live, _cloud}
{
    _live.attach(this);
}

StandInServer::~StandInServer() = default;

bool StandInServer::start(const StandInOptions &options, QString *error)
{
    // _started is set only at the very end, so this turns away a second start after a successful
    // one, not a call after a failure.
    if (_started) {
        *error = QStringLiteral("the stand-in is already running");
        return false;
    }
    _log.setEnabled(options.keepRequestLog);
    _idleCloseMs = options.idleCloseMs;
    if (!_openStore(options, error))
        return false;
    // The options from here on change only this server's data: _openStore() has already put the
    // shared seeded copy aside, so extra drafts, the verification and the quota don't reach later
    // in-memory stores.
    if (options.demoDrafts > 0 && !DraftSeed::addProject(_context, options.demoDrafts)) {
        *error = QStringLiteral("cannot add the demo drafts");
        return false;
    }
    if (options.merchantVerified
        && !_context.database
                .exec(QStringLiteral("UPDATE wallets SET sub_mchid = '1900000188' WHERE photog_id = ?"),
                      {DemoData::studioId})
                .isActive()) {
        *error = QStringLiteral("cannot mark the demo studio as verified");
        return false;
    }
    // The column takes the MB figure times 1024, so a quota of 5 is stored as 5120. An active
    // query means that the statement ran, not that a row matched.
    if (options.storageQuotaMb > 0
        && !_context.database
                .exec(QStringLiteral("UPDATE studios SET storage = ? WHERE id = ?"),
                      {options.storageQuotaMb * 1024, DemoData::studioId})
                .isActive()) {
        *error = QStringLiteral("cannot set the demo studio's storage quota");
        return false;
    }
    StandInModules::installRoutes(_routes, _context);

    // Listening comes before bind(), so a port that is taken is reported here and the socket is
    // deleted again.
    auto *tcp = new QTcpServer(this);
    if (!tcp->listen(QHostAddress::LocalHost, options.port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(options.port).arg(tcp->errorString());
        delete tcp;
        return false;
    }
    bind(tcp);
    // Read back from the socket, since options.port may be 0 and the system then picks the port.
    // The upload domain needs the real number too.
    _port = tcp->serverPort();
    _cloud.uploadDomains = {QStringLiteral("127.0.0.1:%1%2").arg(_port).arg(_cloud.uploadPath)};
    _started = true;
    return true;
}

bool StandInServer::_openStore(const StandInOptions &options, QString *error)
{
    QString reason;
    if (options.inMemory) {
        if (!_database.open(QString(), &reason)) {
            *error = QStringLiteral("cannot open the in-memory store: %1").arg(reason);
            return false;
        }
    } else {
        // SQLite creates a missing file but not a missing folder, so the folder is made first.
        const QString folder = QDir(options.dataDir).absolutePath();
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot create the data folder %1").arg(folder);
            return false;
        }
        // A store file that can't be opened for writing is left as it is.
        const QString file = QDir(folder).filePath(QStringLiteral("standin.sqlite"));
        if (!_database.open(file, &reason)) {
            *error = QStringLiteral("cannot use the store %1 in the data folder: %2").arg(file, reason.simplified());
            return false;
        }
        if (!_objects.useFolder(QDir(folder).filePath(QStringLiteral("objects")), &reason)) {
            *error = QStringLiteral("cannot write the data folder %1: %2").arg(folder, reason);
            return false;
        }
    }
    // The order of the conditions matters: copyFrom() runs last, once the seed is known to be from
    // today and from this thread. If it fails, the store is seeded anew below.
    const bool fromSeed = options.inMemory && seededStore && seededStore->day == QDate::currentDate()
                          && seededStore->thread == QThread::currentThread()
                          && _database.copyFrom(seededStore->database, &reason);
    // The objects are taken over only when the rows were copied, so both come from the same seed.
    if (fromSeed)
        _objects = seededStore->objects;
    else if (options.inMemory && seededStore)
        qWarning().noquote() << "standin: seeding anew:" << reason;
    // Runs for a copied store as well as for a new or reopened one.
    if (!_database.install(StandInModules::schemas(), _context, &reason)) {
        *error = QStringLiteral("cannot set up the store: %1").arg(reason);
        return false;
    }
    // Must follow install(), which fills the store that is copied here. A store that came from the
    // seed is not kept again.
    if (options.inMemory && !fromSeed)
        _keepSeeded();
    return true;
}

void StandInServer::_keepSeeded()
{
    // Registers the clean-up with Qt, which runs it when the application object is destroyed. It
    // is skipped while a seed exists, as it was registered for that one; a repeat after a failed
    // copy does no harm, since deleting null does nothing.
    if (!seededStore)
        qAddPostRoutine(dropSeededStore);
    dropSeededStore();
    auto *seeded = new SeededStore;
    QString reason;
    // The global pointer is set only after the copy has succeeded. On failure it stays null, and
    // the next in-memory store seeds itself and tries again.
    if (!seeded->database.open(QString(), &reason) || !seeded->database.copyFrom(_database, &reason)) {
        qWarning().noquote() << "standin: the seeded store is not kept:" << reason;
        delete seeded;
        return;
    }
    seeded->objects = _objects;
    seeded->day = QDate::currentDate();
    seeded->thread = QThread::currentThread();
    seededStore = seeded;
}

QUrl StandInServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port));
}

QUrl StandInServer::webSocketUrl() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(_port));
}

QString StandInServer::lastSignInCode(const QString &mobileNum, const QString &prefix) const
{
    return _signInCodes.lastCode(mobileNum, prefix);
}

// Returns true when the request is dealt with or is to be upgraded. False makes Qt call
// missingHandler() for the same request.
bool StandInServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RouteReply reply;
    // Counted before anything can throw, so a request whose route fails still moves the count.
    ++_traffic;
    try {
        const LoggedRequest raw = logged(request);
        _log.add(raw);
        if (raw.header("upgrade").toLower() == "websocket") {
            // Answering true without writing lets QAbstractHttpServer upgrade
            // the connection; false sends it to missingHandler, which refuses.
            const auto fault = _faults.take(raw.path);
            // A pending fault wins over a valid session, so a script can refuse a client that is
            // signed in.
            if (!fault && _live.sessionOf(raw.path, raw.query))
                return true;
            _refusal = fault ? fault->reply() : RouteReply::json(401, {{"error", "not signed in"}});
            return false;
        }
        reply = _dispatch(raw);
    } catch (const std::exception &e) {
        // An exception must not escape into Qt's event loop, so it ends here as a 500 and the
        // server goes on.
        qWarning().noquote() << "standin: a route failed:" << e.what();
        reply = RouteReply::json(500, {{"error", "internal error"}});
    }
    _send(request, socket, reply);
    return true;
}

void StandInServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Uses logged() only for the text of the 404 and adds nothing to the log, where
    // handleRequest() has already put the request.
    const RouteReply reply = _refusal.value_or(noRoute(404, logged(request)));
    // Cleared at once, or the next unhandled request would get this refusal.
    _refusal.reset();
    _send(request, socket, reply);
}

// A fault that doesn't handle the request replaces the route, which then never runs. With the
// other kind the route runs first, with its effects on the store, and the fault reworks its
// answer.
RouteReply StandInServer::_dispatch(const LoggedRequest &raw)
{
    const auto fault = _faults.take(raw.path);
    if (fault && !fault->handlesRequest())
        return fault->reply();
    RouteReply answer = _route(raw);
    return fault ? fault->reply(std::move(answer)) : answer;
}

RouteReply StandInServer::_route(const LoggedRequest &raw)
{
    RouteTable::Match match = RouteTable::Match::NoPath;
    const Route *route = _routes.find(raw.verb, raw.path, &match);
    if (!route)
        return noRoute(match == RouteTable::Match::WrongVerb ? 405 : 404, raw);

    RouteRequest request{raw, raw.queryItems(), {}, nullptr, std::nullopt};
    // Matched by prefix, because the header may go on with "; charset=utf-8". Bodies of other
    // types reach the handler only as raw bytes.
    const QByteArray contentType = raw.header("content-type").toLower();
    if (contentType.startsWith("application/x-www-form-urlencoded")) {
        request.form = raw.formItems();
    } else if (contentType.startsWith("application/json")) {
        request.json = raw.json();
        // Comes before the session check, so malformed JSON gets 400 even from a client that is
        // signed out.
        if (request.json.is_discarded())
            return RouteReply::json(400, {{"code", ApiCode::badParameter}, {"message", "请求内容不是JSON"}});
    }

    // Routes with other access skip this block, and their handler sees an empty session.
    if (route->access == Route::Access::Signed) {
        request.session = _accounts.findSession(raw.header("gid"), raw.header("sid"), raw.header("sessiontoken"));
        if (!request.session)
            return RouteReply::failure(ApiCode::signedOut, QString::fromUtf8(ApiCode::signedOutMessage));
        // An empty permission key means that any valid session will do.
        if (!route->permission.isEmpty() && !_accounts.hasPermission(*request.session, route->permission))
            return RouteReply::failure(ApiCode::noPermission, QString::fromUtf8(ApiCode::noPermissionMessage));
    }
    return route->handler(request);
}

void StandInServer::_send(const QHttpServerRequest &request, QTcpSocket *socket, const RouteReply &reply)
{
    ++_traffic;
    switch (reply.kind) {
    case RouteReply::Kind::Silence:
        // The request stays unanswered; the client's own time-out ends it.
        return;
    case RouteReply::Kind::Close:
        // abort() drops the connection at once, while disconnectFromHost() below first lets
        // waiting bytes go out.
        socket->abort();
        return;
    case RouteReply::Kind::CloseAfterReading:
        socket->disconnectFromHost();
        return;
    case RouteReply::Kind::Answer:
        break;
    }
    if (reply.delayMs > 0) {
        // The responder may not outlive the request, so the late answer is
        // written as it is; a connection closed meanwhile takes the timer with it.
        QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status)
                           + (reply.status == 200 ? " OK" : " Status") + "\r\nContent-Type: " + reply.contentType
                           + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n"
                           + reply.body;
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(reply.delayMs, socket, [this, target, bytes] {
            // Counted again here, when the late answer is due, so a test waiting for quiet notices
            // it.
            ++_traffic;
            if (target)
                target->write(bytes);
        });
        return;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(reply.body, reply.contentType, static_cast<QHttpServerResponder::StatusCode>(reply.status));
    _closeWhenIdle(socket);
}

// The timer is a named child of the socket: each connection has its own, later answers find it
// again, and it goes when the socket does.
void StandInServer::_closeWhenIdle(QTcpSocket *socket)
{
    static const char *const name = "standin-idle-close";
    auto *timer = socket->findChild<QTimer *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (_idleCloseMs <= 0) {
        // Removes a timer left from an earlier, non-zero setting; deleting null is harmless.
        delete timer;
        return;
    }
    // Connected only on creation, so repeated answers don't pile up connections.
    if (!timer) {
        timer = new QTimer(socket);
        timer->setObjectName(QLatin1String(name));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
        // A request that arrives stops the count until its answer restarts it.
        connect(socket, &QIODevice::readyRead, timer, &QTimer::stop);
    }
    // Starting a running timer begins the count anew, so it runs from the last answer.
    timer->start(_idleCloseMs);
}

} // namespace vantrel::standin
