#include "cdn/picture_memo.h"

#include <QCache>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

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

// The folder the processes of one test run share their pictures in
// (VANTREL_STANDIN_PICTURE_DIR, set by the test run, which empties it
// first), made on first use; empty when none is named.
const QString &sharedFolder()
{
    static const QString folder = [] {
        const QString named = qEnvironmentVariable("VANTREL_STANDIN_PICTURE_DIR");
        if (!named.isEmpty())
            QDir().mkpath(named);
        return named;
    }();
    return folder;
}

QString sharedFileOf(const QByteArray &id)
{
    return sharedFolder() + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex());
}

void hold(PictureMemoStore &store, const QByteArray &id, const QByteArray &bytes)
{
    const QMutexLocker lock(&store.mutex);
    store.pictures.insert(id, new QByteArray(bytes), qMax<qsizetype>(1, bytes.size() / 1024));
}

} // namespace

std::optional<QByteArray> PictureMemo::find(const QByteArray &id)
{
    PictureMemoStore &store = pictureMemoStore();
    {
        const QMutexLocker lock(&store.mutex);
        if (const QByteArray *bytes = store.pictures.object(id))
            return *bytes;
    }
    if (sharedFolder().isEmpty())
        return std::nullopt;
    // A file there was written whole and renamed into place by the process
    // that made it: it is there complete or not at all.
    QFile file(sharedFileOf(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    hold(store, id, bytes);
    return bytes;
}

void PictureMemo::keep(const QByteArray &id, const QByteArray &bytes)
{
    hold(pictureMemoStore(), id, bytes);
    if (sharedFolder().isEmpty() || bytes.isEmpty())
        return;
    // Two processes that make the same picture write the same bytes; the
    // last rename wins, and a reader sees one whole file or the other.
    QSaveFile file(sharedFileOf(id));
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

} // namespace vantrel::standin
