/*
 * Carries out a put on a storage made just for it: _storage prepares the storage and its options,
 * then bytes or file starts the upload. The completion callback releases the storage and passes
 * the outcome on.
 */
#include "qiniu/storage/qn_storage.h"

namespace vantrel {

QnStorage *QnPut::_storage(QObject *context, PutOptions &options) const
{
    auto *storage = new QnStorage(context);
    if (setup)
        setup(*storage);
    options.key = key;
    options.forceSingleRequest = true;
    options.partSize = 4;
    options.maxConcurrentParts = 5;
    // Without a controller from the caller a fresh one is made, so the options always carry one.
    options.controller = controller ? controller : std::make_shared<QnPutController>();
    return storage;
}

void QnPut::bytes(const QByteArray &data, QObject *context, Storage::PutCallback done) const
{
    // An empty digest leaves options.bytesDigest as it was.
    bytes(data, QString(), context, std::move(done));
}

void QnPut::bytes(const QByteArray &data, const QString &digest, QObject *context, Storage::PutCallback done) const
{
    PutOptions options;
    QnStorage *storage = _storage(context, options);
    if (!digest.isEmpty())
        options.bytesDigest = digest;
    storage->putBytes(data, token, options, context, [storage, done](const Outcome<PutResponse> &outcome) {
        // Released whether the put succeeded or failed, and even when no callback was given.
        // deleteLater waits for the event loop, so the storage is not destroyed inside its own
        // callback.
        storage->deleteLater();
        if (done)
            done(outcome);
    });
}

void QnPut::file(const QString &path, QObject *context, Storage::PutCallback done) const
{
    PutOptions options;
    QnStorage *storage = _storage(context, options);
    storage->putFile(path, token, options, context, [storage, done](const Outcome<PutResponse> &outcome) {
        storage->deleteLater();
        if (done)
            done(outcome);
    });
}

} // namespace vantrel
