#pragma once

#include "qiniu/base/storage/config/default_cache_provider.h"
#include "qiniu/base/storage/config/default_host_provider.h"

class QNetworkAccessManager;

#include <memory>

namespace vantrel {

// What the tasks of one Storage share: the host provider, the resume cache,
// the HTTP transport and the retry limit.
class Config
{
public:
    static constexpr int kRetryLimit = 3;

    Config();
    ~Config();

    HostProvider *hostProvider() const { return _hostProvider.get(); }
    DefaultHostProvider *defaultHostProvider() const { return _hostProvider.get(); }
    CacheProvider *cacheProvider() const { return _cacheProvider.get(); }
    DefaultCacheProvider *defaultCacheProvider() const { return _cacheProvider.get(); }
    QNetworkAccessManager *httpClientAdapter() const { return _transport; }
    int retryLimit() const { return kRetryLimit; }

    // How long a request may transfer nothing before it counts as timed out.
    int idleTimeoutMs() const { return _idleTimeoutMs; }
    void setIdleTimeoutMs(int ms);

private:
    QNetworkAccessManager *_transport; // the application's
    std::unique_ptr<DefaultHostProvider> _hostProvider;
    std::unique_ptr<DefaultCacheProvider> _cacheProvider;
    int _idleTimeoutMs = HttpClient::kDefaultIdleTimeoutMs;
};

} // namespace vantrel
