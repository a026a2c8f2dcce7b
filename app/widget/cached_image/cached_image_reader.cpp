/*
 * Works from memory throughout, so the format is told from the bytes themselves, and a file that
 * can't be opened ends as a null image.
 */
#include "widget/cached_image/cached_image_reader.h"

#include "utils/image/image_format.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace vantrel {

QImage readCachedImage(const QString &path, QByteArray bytes, const std::function<QSize(QSize own)> &scaledSizeFor)
{
    if (bytes.isEmpty() && !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, imageFormatOf(bytes));
    reader.setAutoTransform(true);
    // The stored size, before any turn: a quarter-turned 400x300 picture comes out 300x400.
    const QSize own = reader.size();
    if (own.isValid() && scaledSizeFor) {
        const QSize scaled = scaledSizeFor(own);
        if (scaled.isValid())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

} // namespace vantrel
