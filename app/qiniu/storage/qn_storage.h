#pragma once

#include "qiniu/base/storage/storage.h"
#include "qiniu/storage/qn_put_controller.h"

namespace vantrel {

// The application's entry to cloud storage: one per put, over a Storage of
// its own. Typical use:
//
//   auto controller = std::make_shared<QnPutController>();
//   controller->addStatusListener(..., this);
//   PutOptions options{key, true, 4, 5, controller};
//   auto *storage = new QnStorage(this);
//   storage->putBytes(bytes, token, options, this, [storage](const auto &outcome) {
//       storage->deleteLater();
//       ...
//   });
class QnStorage : public QObject
{
public:
    explicit QnStorage(QObject *parent = nullptr);

    Storage &storage() { return *_storage; }

    void putBytes(const QByteArray &bytes, const QString &token, const PutOptions &options, QObject *context = nullptr,
                  Storage::PutCallback done = {});
    void putFile(const QString &path, const QString &token, const PutOptions &options, QObject *context = nullptr,
                 Storage::PutCallback done = {});

private:
    Storage *_storage;
};

} // namespace vantrel
