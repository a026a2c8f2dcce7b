#pragma once

#include "qiniu/base/storage/config/host_provider.h"
#include "qiniu/base/storage/http/http_client.h"

#include <QStringList>

#include <functional>
#include <vector>

class QNetworkAccessManager;

namespace vantrel {

// Finds a bucket's upload domains with one region query, remembers them
// for its own life, and hands out the first domain that is not frozen; a
// frozen host rests for 10 minutes.
//
// Hosts are "https://" + domain. Plain http is used only when the region
// query itself goes to a plain-http loopback endpoint (the local stand-in)
// and the domain is a loopback host as well.
class DefaultHostProvider : public QObject, public HostProvider
{
public:
    static constexpr qint64 kFreezePeriodMs = 600000;

    // regionQueryEndpoint: base address of the region service, such as
    // "https://uc.example.com"; empty takes the application's setting.
    explicit DefaultHostProvider(QNetworkAccessManager *transport, QString regionQueryEndpoint = QString(),
                                 QObject *parent = nullptr);

    void getUpHost(const QString &accessKey, const QString &bucket, QObject *context, HostCallback callback) override;
    void freezeHost(const QUrl &url) override;

    // The address of an upload domain: "https://" + domain, or "http://"
    // when both the region endpoint and the domain are on loopback.
    QString upHostUrl(const QString &domain) const;

    QString regionQueryEndpoint() const { return _endpoint; }
    void setRegionQueryEndpoint(const QString &endpoint) { _endpoint = endpoint; }
    // Epoch milliseconds; tests put the clock forward.
    void setClock(std::function<qint64()> clock) { _clock = std::move(clock); }
    HttpClient &client() { return _client; }

    const QStringList &cachedDomains() const { return _cachedDomains; }
    int frozenEntryCount() const { return int(_frozen.size()); }

private:
    struct Domain
    {
        QString value;
        qint64 frozenTime = 0;
        qint64 freezePeriod = kFreezePeriodMs;
        bool isFrozen(qint64 now) const { return now < frozenTime + freezePeriod; }
    };

    void _answer(QObject *context, const HostCallback &callback);
    QUrl _queryUrl(const QString &accessKey, const QString &bucket) const;
    qint64 _now() const;

    HttpClient _client;
    QString _endpoint;
    std::function<qint64()> _clock;
    QString _cacheKey;
    QStringList _cachedDomains;
    std::vector<Domain> _frozen;
};

} // namespace vantrel
