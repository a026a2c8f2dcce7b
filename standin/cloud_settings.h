#pragma once

#include <QString>
#include <QStringList>

namespace vantrel::standin {

// Where the stand-in's cloud storage answers and what it calls itself.
// The region query path follows the application's default region-query
// host setting ("http://127.0.0.1:47800/qiniu-uc"), the CDN prefix its CDN
// base URL ("http://127.0.0.1:47800/cdn/").
struct CloudSettings
{
    QString bucket = QStringLiteral("vantrel-standin");
    QString accessKey = QStringLiteral("standin-access-key");
    QString regionQueryPath = QStringLiteral("/qiniu-uc/v4/query");
    QString uploadPath = QStringLiteral("/up");
    QString cdnPrefix = QStringLiteral("/cdn/");
    // Seconds an issued upload token stays valid.
    qint64 tokenLifetimeSeconds = 3600;
    // The upload domains the region query lists, without scheme. Set at
    // start to this stand-in ("127.0.0.1:<port>/up"); tests may list more.
    QStringList uploadDomains;
};

} // namespace vantrel::standin
