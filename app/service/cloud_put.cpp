/*
 * Uploads in two steps: it asks for an upload token, then hands a put built from that token to a
 * small function that sends either a file or bytes. Both entry points share this path and differ
 * only in that function.
 */
#include "service/cloud_put.h"

#include "service/qiniu_service.h"

namespace vantrel {

namespace {

using Put = std::function<void(const QnPut &put, Storage::PutCallback answered)>;

void tokenThenPut(const QnStorageSetup &setup, const QString &key, QObject *context, Put put, CloudPut::Done done)
{
    // An empty `done` is replaced here, so the endings below can call it without a check.
    if (!done)
        done = [](std::optional<QString>) {};
    QiniuService().getUploadKey(context, [setup, key, put = std::move(put), done = std::move(done)](QString token,
                                                                                                  const CallStatus &) {
        if (token.isEmpty()) {
            done(std::nullopt);
            return;
        }
        put(QnPut{setup, token, key, {}}, [done](const Outcome<PutResponse> &outcome) {
            // A put counts as stored only with a key that is present and not empty; the key passed
            // on is the one the answer names, not the one asked for.
            if (outcome.ok() && outcome.value().key && !outcome.value().key->isEmpty())
                done(*outcome.value().key);
            else
                done(std::nullopt);
        });
    });
}

} // namespace

void CloudPut::file(const QString &path, QObject *context, Done done) const
{
    tokenThenPut(
        setup, key, context,
        [path, context](const QnPut &put, Storage::PutCallback answered) { put.file(path, context, std::move(answered)); },
        std::move(done));
}

// The bytes are captured by value, since the put starts only after the token's answer.
void CloudPut::bytes(const QByteArray &data, QObject *context, Done done) const
{
    tokenThenPut(
        setup, key, context,
        [data, context](const QnPut &put, Storage::PutCallback answered) { put.bytes(data, context, std::move(answered)); },
        std::move(done));
}

} // namespace vantrel
