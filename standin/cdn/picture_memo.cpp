#include "cdn/picture_memo.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>

namespace vantrel::standin {

namespace {

// Kilobytes held at most.
constexpr qsizetype kPictureMemoKilobytes = 96 * 1024;

struct PictureMemoStore
{
    QMutex mutex;
    QCache<QByteArray, QByteArray> pictures{kPictureMemoKilobytes};
};

PictureMemoStore &pictureMemoStore()
{
    static PictureMemoStore store;
    return store;
}

} // namespace

std::optional<QByteArray> PictureMemo::find(const QByteArray &id)
{
    PictureMemoStore &store = pictureMemoStore();
    const QMutexLocker lock(&store.mutex);
    if (const QByteArray *bytes = store.pictures.object(id))
        return *bytes;
    return std::nullopt;
}

void PictureMemo::keep(const QByteArray &id, const QByteArray &bytes)
{
    PictureMemoStore &store = pictureMemoStore();
    const QMutexLocker lock(&store.mutex);
    store.pictures.insert(id, new QByteArray(bytes), qMax<qsizetype>(1, bytes.size() / 1024));
}

} // namespace vantrel::standin
