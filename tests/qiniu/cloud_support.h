#pragma once

#include "fake_cloud_server.h"
#include "qt_printers.h"

#include "qiniu/base/storage/error/storage_error.h"
#include "qiniu/base/storage/error/transport_error.h"
#include "qiniu/storage/qn_storage.h"

#include <memory>
#include <vector>

namespace vantrel::test {

// An upload token for an access key and a scope (deadline fixed).
QString uploadToken(const QString &accessKey = QStringLiteral("ak-test"),
                    const QString &scope = QStringLiteral("photos:some/key"));

// The region answer naming the domains, one region entry.
QByteArray regionAnswer(const QStringList &domains);

// A region service on 127.0.0.1 and upload hosts on 127.0.0.2, .3, …
// (distinct addresses, so freezing one host leaves the others usable).
class CloudFixture
{
public:
    explicit CloudFixture(int hostCount = 1);

    FakeCloudServer &region() { return *_region; }
    FakeCloudServer &host(int i) { return *_hosts[size_t(i)]; }
    int hostCount() const { return int(_hosts.size()); }
    QString regionEndpoint() const { return _region->baseUrl(); }
    QStringList domains() const;
    // Every host answers this way (default: {"key": form key, "hash": "h"}).
    void setUploadHandler(FakeCloudServer::Handler handler);
    // Requests that reached any upload host, in order of arrival per host.
    int uploadRequestCount() const;

    // A storage pointed at this fixture's region service, with a short idle time-out.
    std::unique_ptr<QnStorage> makeStorage(int idleTimeoutMs = 2000) const;

private:
    std::unique_ptr<FakeCloudServer> _region;
    std::vector<std::unique_ptr<FakeCloudServer>> _hosts;
};

// Runs the event loop until the predicate holds or the time is up (the
// test servers live on this loop, so it must run at full speed).
[[nodiscard]] bool cloudWaitUntil(const std::function<bool()> &predicate, int timeoutMs = 10000);

// What one put reported.
struct PutRun
{
    std::optional<Outcome<PutResponse>> outcome;
    std::vector<StorageStatus> statuses;
    std::vector<double> progress;
    std::vector<double> sendProgress;

    const StorageError *storageError() const;
};

PutOptions options(std::optional<QString> key, bool forceSingle, std::shared_ptr<PutController> controller);

// Runs a put of bytes and waits for its answer (at most timeoutMs).
PutRun putBytes(QnStorage &storage, const QByteArray &bytes, const QString &token, PutOptions putOptions,
                int timeoutMs = 20000);
PutRun putFile(QnStorage &storage, const QString &path, const QString &token, PutOptions putOptions,
               int timeoutMs = 20000);

} // namespace vantrel::test

namespace vantrel {
inline void PrintTo(StorageStatus status, std::ostream *os) { *os << storageStatusName(status).toStdString(); }
inline void PrintTo(StorageErrorType type, std::ostream *os) { *os << storageErrorTypeName(type).toStdString(); }
} // namespace vantrel
