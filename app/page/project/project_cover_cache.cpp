/*
 * Keeps cover pictures decoded to the exact size they are drawn at, within a memory limit.
 * picture() answers at once with a held pixmap or a null one, and in the second case starts a load
 * unless that key is pending or has failed. The file comes from the cache manager, is decoded on a
 * worker thread, and is stored as a pixmap before ready() is emitted. The caller then asks again
 * with the same arguments.
 */
#include "page/project/project_cover_cache.h"

#include "widget/cached_image/application_owned.h"
#include "widget/cached_image/cached_image_reader.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include "platform/background_work.h"

#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace vantrel {

namespace {

// Decodes straight to about the size of `target` and crops it to exactly
// that size, so a large picture never lies in memory at full size.
QImage coverDecode(const QString &path, QByteArray bytes, QSize target, bool whole)
{
    const Qt::AspectRatioMode mode = whole ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
    // The callback picks the decode size from the picture's own. A 3000x2000 picture for a 300x300
    // target is requested at 450x300, or 300x200 when whole. One not larger in both directions
    // gives an empty size, meaning no reduction.
    QImage image = readCachedImage(path, std::move(bytes), [target, mode](QSize own) {
        if (target.isValid() && own.width() > target.width() && own.height() > target.height())
            return own.scaled(target, mode);
        return QSize();
    });
    if (image.isNull() || !target.isValid())
        return image;
    if (whole) {
        const QSize fitted = image.size().scaled(target, Qt::KeepAspectRatio);
        return fitted == image.size() ? image : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.size() != target) {
        image = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Cuts the centre out: from 450x300 a 300x300 target is copied starting at x 75.
        image = image.copy((image.width() - target.width()) / 2, (image.height() - target.height()) / 2,
                           target.width(), target.height());
    }
    return image;
}

QString coverKey(const QString &address, QSize size)
{
    return address + QLatin1Char('#') + QString::number(size.width()) + QLatin1Char('x')
           + QString::number(size.height());
}

} // namespace

ProjectCoverCache::ProjectCoverCache(CustomCacheManager *files, int maxKilobytes, QObject *parent)
    : QObject(parent), _files(files ? files : &CustomCacheManager::instance()), _pixmaps(maxKilobytes)
{
}

ProjectCoverCache &ProjectCoverCache::shared()
{
    return applicationOwned<ProjectCoverCache>([] { return new ProjectCoverCache; });
}

QPixmap ProjectCoverCache::picture(const QString &url, QSize size, int requestWidth, bool whole)
{
    if (url.isEmpty() || size.isEmpty())
        return {};
    const QString address = requestWidth > 0 ? CustomCachedNetworkImage::addressFor(url, requestWidth) : url;
    // The suffix keeps a cropped and a whole picture of the same address and size apart.
    const QString key = coverKey(address, size) + (whole ? QStringLiteral("#whole") : QString());
    if (const QPixmap *held = _pixmaps.object(key))
        return *held;
    if (_pending.contains(key) || _failed.contains(key))
        return {};
    // Marked before the request, so repeated paints during the load do not start it again.
    _pending.insert(key);
    _files->getFile(address, this, [this, key, url, size, whole](const CachedFile &file) {
        if (!file.ok()) {
            _pending.remove(key);
            _failed.insert(key);
            return;
        }
        const auto decoded = QtConcurrent::run(coverDecode, file.path, file.bytes, size, whole);
        BackgroundWork::whenReady(this, decoded, [this, key, url](const QImage &image) {
            _pending.remove(key);
            if (image.isNull()) {
                _failed.insert(key);
                return;
            }
            // The pixmap is made here, not in coverDecode(), because the worker thread may only
            // handle a QImage.
            auto *pixmap = new QPixmap(QPixmap::fromImage(image));
            // The cost is in kilobytes, like the limit. Integer division gives 0 for tiny
            // pictures, so each counts as at least 1.
            _pixmaps.insert(key, pixmap, std::max<qsizetype>(1, image.sizeInBytes() / 1024));
            emit ready(url);
        });
    });
    return {};
}

} // namespace vantrel
