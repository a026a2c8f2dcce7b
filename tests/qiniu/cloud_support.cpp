#include "cloud_support.h"

#include <QEventLoop>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace vantrel::test {

QString uploadToken(const QString &accessKey, const QString &scope)
{
    // The policy is the third part of the token. The middle part is a constant, not computed from
    // the policy, so it stays the same for every key and scope.
    const nlohmann::ordered_json policy{{"scope", scope.toStdString()}, {"deadline", 1893456000}};
    const QByteArray encoded = QByteArray::fromStdString(policy.dump()).toBase64(QByteArray::Base64UrlEncoding);
    return accessKey + QStringLiteral(":c2lnbmF0dXJl:") + QString::fromLatin1(encoded);
}

QByteArray regionAnswer(const QStringList &domains)
{
    // Made an array explicitly so that an empty domain list is written as [] and not as null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &d : domains)
        list.push_back(d.toStdString());
    const nlohmann::ordered_json answer{
        {"hosts", nlohmann::ordered_json::array({{{"region", "z0"}, {"ttl", 86400}, {"up", {{"domains", list}}}}})}};
    return QByteArray::fromStdString(answer.dump());
}

CloudFixture::CloudFixture(int hostCount) : _region(std::make_unique<FakeCloudServer>())
{
    for (int i = 0; i < hostCount; ++i)
        _hosts.push_back(std::make_unique<FakeCloudServer>(QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 2))));
    // The handler keeps this and calls domains() on each query, so the fixture must stay at its
    // address while the server runs. Paths other than the query get a 404.
    _region->setHandler([this](const RecordedRequest &request) {
        if (request.path == "/v4/query")
            return FakeCloudServer::Reply::json(200, regionAnswer(domains()));
        return FakeCloudServer::Reply::json(404, "{}");
    });
    setUploadHandler([](const RecordedRequest &request) {
        // A missing key field and an empty one are treated alike: the answer then has only "hash".
        // With key "a" it is {"hash":"h","key":"a"}.
        const QByteArray key = request.formValue("key").value_or(QByteArray());
        nlohmann::ordered_json answer{{"hash", "h"}};
        if (!key.isEmpty())
            answer["key"] = key.toStdString();
        return FakeCloudServer::Reply::json(200, QByteArray::fromStdString(answer.dump()));
    });
}

QStringList CloudFixture::domains() const
{
    QStringList list;
    for (const auto &host : _hosts)
        list << host->domain();
    return list;
}

void CloudFixture::setUploadHandler(FakeCloudServer::Handler handler)
{
    // All hosts run the same handler; one that must tell them apart can look at request.host.
    for (auto &host : _hosts)
        host->setHandler(handler);
}

int CloudFixture::uploadRequestCount() const
{
    int count = 0;
    for (const auto &host : _hosts)
        count += int(host->requests().size());
    return count;
}

std::unique_ptr<QnStorage> CloudFixture::makeStorage(int idleTimeoutMs) const
{
    auto storage = std::make_unique<QnStorage>();
    storage->config().defaultHostProvider()->setRegionQueryEndpoint(regionEndpoint());
    storage->config().setIdleTimeoutMs(idleTimeoutMs);
    return storage;
}

const StorageError *PutRun::storageError() const
{
    // Null when no answer came, when the put succeeded, or when the error is of another kind. The
    // kind check is what justifies the static_cast below. The returned pointer is not owned by the
    // caller and needs the outcome to stay alive.
    if (!outcome || outcome->ok() || outcome->error()->kind() != QiniuError::Kind::Storage)
        return nullptr;
    return static_cast<const StorageError *>(outcome->error().get());
}

PutOptions options(std::optional<QString> key, bool forceSingle, std::shared_ptr<PutController> controller)
{
    PutOptions o;
    o.key = std::move(key);
    o.forceSingleRequest = forceSingle;
    o.controller = std::move(controller);
    return o;
}

bool cloudWaitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    // A condition that already holds returns at once, without handling any events.
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    // With the loop as context object, a timer still pending after this function returns is
    // dropped and does not call quit on a destroyed loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    // The loop ends the same way on success and on time-out, so the predicate is asked once more
    // to tell them apart.
    return predicate();
}

namespace {

// Takes the options by reference because start captures the same object: a controller created here
// is then the one the storage receives.
template <typename Start>
PutRun run(PutOptions &putOptions, int timeoutMs, Start start)
{
    // Listeners may outlive this call (a late status): they write into a
    // shared record, never into a dead one.
    auto result = std::make_shared<PutRun>();
    if (!putOptions.controller)
        putOptions.controller = std::make_shared<PutController>();
    // Listeners are added before start, so statuses and progress reported during the call itself
    // are recorded too.
    putOptions.controller->addStatusListener([result](StorageStatus s) { result->statuses.push_back(s); });
    putOptions.controller->addProgressListener([result](double f) { result->progress.push_back(f); });
    putOptions.controller->addSendProgressListener([result](double f) { result->sendProgress.push_back(f); });
    QObject context;
    start(&context, [result](const Outcome<PutResponse> &outcome) { result->outcome = outcome; });
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. After a
    // time-out the test is marked failed and the outcome stays empty.
    EXPECT_TRUE(cloudWaitUntil([result] { return result->outcome.has_value(); }, timeoutMs));
    // The caller gets a copy, so reports arriving later do not change it.
    return *result;
}

} // namespace

PutRun putBytes(QnStorage &storage, const QByteArray &bytes, const QString &token, PutOptions putOptions, int timeoutMs)
{
    // Capturing by reference works because run calls the lambda before it returns, while all
    // parameters are alive.
    return run(putOptions, timeoutMs, [&](QObject *context, Storage::PutCallback done) {
        storage.putBytes(bytes, token, putOptions, context, std::move(done));
    });
}

PutRun putFile(QnStorage &storage, const QString &path, const QString &token, PutOptions putOptions, int timeoutMs)
{
    return run(putOptions, timeoutMs, [&](QObject *context, Storage::PutCallback done) {
        storage.putFile(path, token, putOptions, context, std::move(done));
    });
}

} // namespace vantrel::test
