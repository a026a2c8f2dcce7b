#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace vantrel {

// Decodes a picture of the disk cache (its bytes, else the file at path)
// turned upright, asking the reader for the size that `scaledSizeFor`
// gives for its own size (an invalid size: its own). For worker threads.
QImage readCachedImage(const QString &path, QByteArray bytes, const std::function<QSize(QSize own)> &scaledSizeFor);

} // namespace vantrel
