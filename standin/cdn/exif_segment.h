#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace vantrel::standin {

// A minimal EXIF segment for generated JPEGs: camera make, model and
// software, exposure time, f-number, ISO, time of shooting, rating and pixel
// size, written as a big-endian TIFF block inside an APP1 segment.
class ExifSegment
{
public:
    // The TIFF block ("MM", IFD0 and the EXIF directory) of the fields of a
    // metadata JSON text as the backend keeps it ({"Make": ..., "Model": ...,
    // "Software": ..., "ExposureTime": "1/200", "FNumber": "2.8",
    // "ISOSpeedRatings": "200", "DateTimeOriginal": "2024:05:01 10:00:00",
    // "Rating": "3"}); unknown keys and values that do not read are left out.
    // Empty when nothing is left.
    static QByteArray tiffBlock(const QString &exifJson, QSize pixelSize);

    // The JPEG with an APP1 "Exif" segment of the block after its start (and
    // after a leading JFIF segment). Not a JPEG, or an empty block: unchanged.
    static QByteArray embed(const QByteArray &jpeg, const QByteArray &tiffBlock);
};

} // namespace vantrel::standin
