#pragma once

#include "qiniu/storage/qn_storage.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vantrel {

// One file or one run of bytes put into the cloud storage under `key`: an
// upload token is asked for first, then the put is made with it. `done`
// gets the key stored, or nothing when no token came (nothing is put then),
// the put failed or its answer named no key. Neither the token's answer nor
// the put's reaches `done` once `context` is gone.
struct CloudPut
{
    using Done = std::function<void(std::optional<QString> stored)>;

    QnStorageSetup setup;
    QString key;

    void file(const QString &path, QObject *context, Done done) const;
    void bytes(const QByteArray &data, QObject *context, Done done) const;
};

} // namespace vantrel
