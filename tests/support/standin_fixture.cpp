#include "support/standin_fixture.h"

#include <QElapsedTimer>

#include "demo_data.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>

namespace vantrel::standin {

nlohmann::ordered_json HttpAnswer::json() const
{
    // The last argument turns exceptions off: a body that does not parse gives a discarded value,
    // which code() then rejects because it is not an object.
    return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

QString HttpAnswer::code() const
{
    const auto value = json();
    if (value.is_object() && value.contains("code") && value["code"].is_string())
        return QString::fromStdString(value["code"].get<std::string>());
    return {};
}

void StandInFixture::SetUp()
{
    _server = std::make_unique<StandInServer>();
    _server->signInCodes().setSink({});  // codes stay readable through lastSignInCode
    // Must come before start(), which seeds the data at the clock's time.
    if (seedTime)
        _server->clock().setNow(*seedTime);
    QString error;
    // A failed assertion leaves SetUp here, with no network manager and no sessions; TearDown
    // copes, since resetting an empty pointer does nothing.
    ASSERT_TRUE(_server->start(StandInOptions{}, &error)) << error.toStdString();
    _network = std::make_unique<QNetworkAccessManager>();
    _main = openSession(DemoData::studioId);
    _staff = openSession(DemoData::studioId, DemoData::staffId);
}

void StandInFixture::TearDown()
{
    // The manager goes first: it owns its unfinished replies, which end while the server still
    // exists.
    _network.reset();
    _server.reset();
}

DemoSession StandInFixture::openSession(qint64 gid, qint64 sid)
{
    return {gid, sid, _server->accounts().openSession({gid, sid})};
}

QString StandInFixture::storedPicture(const QString &prefix, const QString &extension)
{
    // The number in the key is fixed, so two calls with the same prefix and extension name the
    // same object.
    const QString key = QStringLiteral("%1%2-1765843200000.%3").arg(prefix).arg(DemoData::studioId).arg(extension);
    _server->objects().put(key, QByteArrayLiteral("picture"), nullptr);
    return key;
}

void StandInFixture::setSessionHeaders(QNetworkRequest &request, const DemoSession *session)
{
    request.setRawHeader("version", "1");
    request.setRawHeader("platform", "mac");
    request.setRawHeader("gid", session ? QByteArray::number(session->gid) : QByteArray());
    // A sid of 0 marks the main account and is not sent as the number "0".
    request.setRawHeader("sid", session && session->sid ? QByteArray::number(session->sid) : QByteArray());
    request.setRawHeader("sessiontoken", session ? session->token.toUtf8() : QByteArray());
}

QNetworkRequest StandInFixture::request(const QString &pathAndQuery) const
{
    return QNetworkRequest(QUrl(baseUrl().toString() + pathAndQuery));
}

qint64 StandInFixture::countRows(const QString &table, const QString &where, const QVariantList &values)
{
    // Table and condition become part of the SQL text, and only the values are bound to its "?"
    // marks. The two-argument arg() replaces both places in one pass, so a "%1" inside the
    // condition stays as it is. No value from the query counts as 0.
    return _server->database()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values)
        .value_or(0)
        .toLongLong();
}

QList<StandInFixture::LostCreate> StandInFixture::lostCreates(const QString &storedName, const QString &missingName)
{
    // The client sees a closed connection in both cases; `applied` tells the test whether the row
    // should exist afterwards.
    return {{storedName, Fault::afterApplying(Fault::closeConnection()), true},
            {missingName, Fault::closeConnection(), false}};
}

HttpAnswer StandInFixture::get(const QString &pathAndQuery, const DemoSession *session)
{
    QNetworkRequest req = request(pathAndQuery);
    setSessionHeaders(req, session);
    return send("GET", req);
}

HttpAnswer StandInFixture::postForm(const QString &path, const FormItems &form, const DemoSession *session)
{
    QNetworkRequest req = request(path);
    setSessionHeaders(req, session);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    return send("POST", req, FormCodec::encode(form));
}

HttpAnswer StandInFixture::postJson(const QString &path, const nlohmann::ordered_json &body,
                                    const DemoSession *session)
{
    QNetworkRequest req = request(path);
    setSessionHeaders(req, session);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
    return send("POST", req, QByteArray::fromStdString(body.dump()));
}

HttpAnswer StandInFixture::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body,
                                int timeoutMs)
{
    // This limit counts time without any progress, so an answer that trickles in can outlast it;
    // the timer in await bounds the total, at 15000 ms for the default of 10000.
    request.setTransferTimeout(timeoutMs);
    return await(_network->sendCustomRequest(request, verb, body), timeoutMs);
}

HttpAnswer StandInFixture::await(QNetworkReply *reply, int timeoutMs)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A safety net beyond the transfer time-out, so a test never hangs.
    QTimer::singleShot(timeoutMs + 5000, &loop, &QEventLoop::quit);
    // A reply made elsewhere may have finished before the connection above, and its signal does
    // not come twice; entering the loop then would wait for the timer.
    if (!reply->isFinished())
        loop.exec();
    HttpAnswer answer;
    if (!reply->isFinished())
        reply->abort();
    answer.error = reply->error();
    // Without an answer the attribute is invalid and toInt() gives 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // An aborted reply is closed and can no longer be read, so its body stays empty.
    if (reply->isOpen())
        answer.body = reply->readAll();
    // await takes the reply over: the caller must not use it once control returns to the event
    // loop.
    reply->deleteLater();
    return answer;
}

void StandInFixture::settleRequests(int quietMs, int timeoutMs)
{
    // Quiet is time the test process spent waiting with no request arriving
    // and no answer going out. A slice in which the process was
    // busy (the client handling an answer, laying out, decoding) starts the
    // count again: that is when follow-up requests are made, and on a loaded
    // machine it can outlast any fixed spell.
    constexpr int sliceMs = 5;
    constexpr int busyMs = 50;
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    quint64 seen = _server->traffic();
    while (total.elapsed() < timeoutMs) {
        QElapsedTimer slice;
        slice.start();
        QEventLoop loop;
        QTimer::singleShot(sliceMs, &loop, &QEventLoop::quit);
        loop.exec();
        // Objects given to deleteLater are destroyed here, so that work their destruction sets off
        // falls within the measured slice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A slice that took more than 55 ms, or any change in traffic, sets the quiet time back to
        // zero. With a quietMs of 400, traffic seen at 300 ms puts the earliest return at about
        // 700 ms. Reaching timeoutMs also ends the loop, without telling the caller.
        if (slice.elapsed() > sliceMs + busyMs || _server->traffic() != seen) {
            seen = _server->traffic();
            quiet.restart();
        } else if (quiet.elapsed() >= quietMs) {
            return;
        }
    }
}

bool StandInFixture::settleHeldAnswers(int timeoutMs)
{
    // Held answers come first: a delayed one makes no traffic while it waits, so settling alone
    // could end before it goes out.
    if (!waitFor([this] { return _server->held() == 0; }, timeoutMs))
        return false;
    settleRequests();
    return true;
}

bool StandInFixture::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return test::waitUntil(done, timeoutMs);
}

} // namespace vantrel::standin
