/*
 * Turns an access key and bucket into an upload address. getUpHost drops expired freezes, then
 * answers at once from the cached domains when they belong to the same pair, or asks the region
 * service and fills the cache first. Both ways end in _answer, which picks the first domain whose
 * host is not frozen. freezeHost feeds that choice: once a host is frozen, the next getUpHost
 * moves on to another domain.
 */
#include "qiniu/base/storage/config/default_host_provider.h"

#include "platform/app_settings.h"
#include "qiniu/base/storage/error/program_error.h"
#include "qiniu/base/storage/error/storage_error.h"

#include <QDateTime>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

using Json = nlohmann::ordered_json;

// The candidate domains of a region answer, entry after entry.
Outcome<QStringList> domainsOf(const QByteArray &body)
{
    const auto wrong = [](const QString &what) {
        return Outcome<QStringList>::failure(ProgramError::make(QStringLiteral("region answer: ") + what));
    };
    // With exceptions off, a body that does not parse comes back as a discarded value, so bad
    // input becomes a failure here instead of a throw.
    const Json json = Json::parse(body.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return wrong(QStringLiteral("not a JSON object"));
    const auto hosts = json.find("hosts");
    if (hosts == json.end() || !hosts->is_array())
        return wrong(QStringLiteral("no hosts"));
    QStringList domains;
    // One malformed entry rejects the whole answer, so a partial list never reaches the cache.
    // Order is kept, since _answer prefers earlier domains.
    for (const Json &host : *hosts) {
        if (!host.is_object())
            return wrong(QStringLiteral("a host is not an object"));
        const auto region = host.find("region");
        const auto ttl = host.find("ttl");
        const auto up = host.find("up");
        if (region == host.end() || !region->is_string() || ttl == host.end() || !ttl->is_number_integer()
            || up == host.end() || !up->is_object())
            return wrong(QStringLiteral("a host lacks region, ttl or up"));
        const auto list = up->find("domains");
        if (list == up->end() || !list->is_array())
            return wrong(QStringLiteral("up has no domains"));
        for (const Json &domain : *list) {
            if (!domain.is_string())
                return wrong(QStringLiteral("a domain is not a text"));
            domains << QString::fromStdString(domain.get<std::string>());
        }
    }
    return Outcome<QStringList>::success(domains);
}

QString hostOf(const QString &url) { return QUrl(url).host(); }

} // namespace

DefaultHostProvider::DefaultHostProvider(QNetworkAccessManager *transport, QString regionQueryEndpoint, QObject *parent)
    : QObject(parent),
      _endpoint(regionQueryEndpoint.isEmpty() ? AppSettings::shared().regionQueryHost() : std::move(regionQueryEndpoint))
{
    _client.setTransport(transport);
}

qint64 DefaultHostProvider::_now() const
{
    return _clock ? _clock() : QDateTime::currentMSecsSinceEpoch();
}

QUrl DefaultHostProvider::_queryUrl(const QString &accessKey, const QString &bucket) const
{
    QString base = _endpoint;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.contains(QLatin1String("://")))
        base = QStringLiteral("https://") + base;
    // Key and bucket are percent-encoded: a "&" or "#" in either cannot
    // change the question.
    const QByteArray address = base.toUtf8() + "/v4/query?ak=" + QUrl::toPercentEncoding(accessKey)
        + "&bucket=" + QUrl::toPercentEncoding(bucket);
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QString DefaultHostProvider::upHostUrl(const QString &domain) const
{
    const QUrl endpoint(_endpoint);
    // The scheme is put in front so that QUrl can split off a port: "localhost:8080" yields the
    // host "localhost".
    const QString host = QUrl(QStringLiteral("http://") + domain).host();
    if (endpoint.scheme() == QLatin1String("http") && AppSettings::isLoopbackHost(endpoint.host())
        && AppSettings::isLoopbackHost(host))
        return QStringLiteral("http://") + domain;
    return QStringLiteral("https://") + domain;
}

void DefaultHostProvider::getUpHost(const QString &accessKey, const QString &bucket, QObject *context,
                                    HostCallback callback)
{
    const qint64 now = _now();
    _frozen.erase(std::remove_if(_frozen.begin(), _frozen.end(), [now](const Domain &d) { return !d.isFrozen(now); }),
                  _frozen.end());

    const QString pairKey = accessKey + QLatin1Char(':') + bucket;
    // The cache holds one pair at a time. An empty list counts as unknown, so after a region
    // answer without domains the next call asks again.
    if (pairKey == _cacheKey && !_cachedDomains.isEmpty()) {
        _answer(context, callback);
        return;
    }
    HttpRequest query;
    query.method = "GET";
    query.url = _queryUrl(accessKey, bucket);
    // Two lifetimes count: send is bound to this provider and guard to the caller's context, so
    // the callback is dropped when either is gone before the answer.
    QPointer<QObject> guard(context);
    _client.send(query, this, [this, guard, callback, pairKey](Outcome<HttpResponse> answer) {
        if (!guard)
            return;
        if (!answer.ok()) {
            callback(Outcome<QString>::failure(answer.error()));
            return;
        }
        Outcome<QStringList> domains = domainsOf(answer.value().body);
        if (!domains.ok()) {
            callback(Outcome<QString>::failure(domains.error()));
            return;
        }
        // Reached only with a well-formed answer; a failed query leaves the earlier pair's domains
        // in place.
        _cacheKey = pairKey;
        _cachedDomains = domains.value();
        _answer(guard, callback);
    });
}

void DefaultHostProvider::_answer(QObject *context, const HostCallback &callback)
{
    if (!context)
        return;
    const qint64 now = _now();
    // With domains a and b and a frozen, b is answered. When all are frozen the call fails but the
    // cache stays, so the same pair works again once a freeze runs out.
    for (const QString &domain : std::as_const(_cachedDomains)) {
        const QString url = upHostUrl(domain);
        const QString host = hostOf(url);
        const bool frozen = std::any_of(_frozen.begin(), _frozen.end(),
                                        [&](const Domain &d) { return d.value == host && d.isFrozen(now); });
        if (!frozen) {
            callback(Outcome<QString>::success(url));
            return;
        }
    }
    callback(Outcome<QString>::failure(
        StorageError::make(StorageErrorType::NO_AVAILABLE_HOST, std::nullopt, QStringLiteral("没有可用的上传域名"))));
}

void DefaultHostProvider::freezeHost(const QUrl &url)
{
    // The host is stored without scheme or port, to match hostOf in _answer. Frozen at 1000 ms, it
    // is skipped through 600999 and handed out again from 601000. A repeated freeze adds a second
    // entry, and the one that ends last decides.
    Domain domain;
    domain.value = url.host();
    domain.frozenTime = _now();
    _frozen.push_back(domain);
}

} // namespace vantrel
