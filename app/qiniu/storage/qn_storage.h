#pragma once

#include "qiniu/base/storage/storage.h"
#include "qiniu/storage/qn_put_controller.h"

#include <functional>

namespace vantrel {

// The application's entry to cloud storage: one per put.
using QnStorage = Storage;

// What a controller calls on each storage it makes before the put; tests
// point it at the stand-in's cloud.
using QnStorageSetup = std::function<void(QnStorage &)>;

// The application's puts: one request per photo (parts of 4 MiB, 5 at once
// when the storage splits), each on a storage of its own that goes when the
// put ends. `controller` follows and cancels the put.
struct QnPut
{
    QnStorageSetup setup;
    QString token;
    QString key;
    std::shared_ptr<QnPutController> controller;

    void bytes(const QByteArray &data, QObject *context, Storage::PutCallback done = {}) const;
    // The same with the bytes' MD5 digest (hex) made beside them in a worker: a
    // photo's digest takes the UI thread longer than a frame.
    void bytes(const QByteArray &data, const QString &digest, QObject *context, Storage::PutCallback done = {}) const;
    void file(const QString &path, QObject *context, Storage::PutCallback done = {}) const;

private:
    QnStorage *_storage(QObject *context, PutOptions &options) const;
};

} // namespace vantrel
