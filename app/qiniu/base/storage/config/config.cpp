#include "qiniu/base/storage/config/config.h"

namespace vantrel {

Config::Config()
    : _transport(std::make_unique<QNetworkAccessManager>()),
      _hostProvider(std::make_unique<DefaultHostProvider>(_transport.get())),
      _cacheProvider(std::make_unique<DefaultCacheProvider>())
{
}

Config::~Config() = default;

void Config::setIdleTimeoutMs(int ms)
{
    _idleTimeoutMs = ms;
    _hostProvider->client().setIdleTimeout(ms);
}

} // namespace vantrel
