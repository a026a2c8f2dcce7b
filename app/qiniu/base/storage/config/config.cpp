/*
 * Hands one transport to the host provider, which needs _transport set first, and keeps the region
 * query's idle timeout equal to this one.
 */
#include "qiniu/base/storage/config/config.h"

#include "platform/network_access.h"

namespace vantrel {

Config::Config()
    : _transport(networkAccess()),
      _hostProvider(std::make_unique<DefaultHostProvider>(_transport)),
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
