#pragma once

#include "utils/image/exif_map.h"

#include <QByteArray>
#include <QString>

namespace vantrel {

// A photo prepared for the cloud: the bytes to put, with the facts that the
// object key and the backend's record need.
struct ImageFile
{
    QByteArray bytes;
    qint64 length = 0; // bytes.size(): the "size" registered with the photo
    int width = 0;     // pixel size of bytes as they are put, upright
    int height = 0;
    ExifMap exif;      // always read from the file's own bytes
    QString digest;    // hex MD5 of bytes, made with them off the UI thread

    static QString digestOf(const QByteArray &bytes);
};

} // namespace vantrel
