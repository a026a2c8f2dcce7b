#pragma once

#include "qiniu/base/storage/outcome.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace vantrel {

// Hands out upload hosts ("https://" + domain) for an access key and bucket.
class HostProvider
{
public:
    using HostCallback = std::function<void(Outcome<QString>)>;

    virtual ~HostProvider() = default;
    // callback runs on the event loop (at once when the answer is known), never once context is gone.
    virtual void getUpHost(const QString &accessKey, const QString &bucket, QObject *context, HostCallback callback) = 0;
    // Stops handing out the host of url for a while.
    virtual void freezeHost(const QUrl &url) = 0;
};

} // namespace vantrel
