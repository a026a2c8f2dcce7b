#include "qiniu/storage/qn_storage.h"

namespace vantrel {

QnStorage::QnStorage(QObject *parent) : QObject(parent), _storage(new Storage(this)) {}

void QnStorage::putBytes(const QByteArray &bytes, const QString &token, const PutOptions &options, QObject *context,
                         Storage::PutCallback done)
{
    _storage->putBytes(bytes, token, options, context, std::move(done));
}

void QnStorage::putFile(const QString &path, const QString &token, const PutOptions &options, QObject *context,
                        Storage::PutCallback done)
{
    _storage->putFile(path, token, options, context, std::move(done));
}

} // namespace vantrel
