#pragma once

#include "utils/image/exif_map.h"
#include "utils/image/photo_metadata.h"

#include <QByteArray>

#include <optional>

namespace vantrel {

// Photo metadata: the EXIF fields and the XMP rating that the backend keeps,
// the orientation, and the EXIF carried into a re-encoded JPEG. The only
// place that talks to exiv2; every exiv2 failure becomes an absent value.
class ExifUtil
{
public:
    // Prepares exiv2 for use from several threads and routes its log to the
    // "vantrel.exif" debug category. Call once on the main thread before any
    // worker reads metadata; the readers below also call it, so a late call
    // is harmless.
    static void initialize();

    // One read of a photo's bytes. withExifBlock: also make the EXIF block
    // without orientation (for JPEG re-encoding of turned pixels);
    // withWholeBlock: the block with every entry (for pixels kept as stored).
    static PhotoMetadata readMetadata(const QByteArray &bytes, bool withExifBlock = false, bool withWholeBlock = false);

    // The ten fields (see ExifMap) in their printable forms, "Rating"
    // replaced by the XMP packet's rating when the packet names one. Always
    // answers a map; failures leave values absent.
    static ExifMap getExifMap(const QByteArray &bytes);
    // The same map read from a file without loading it whole (exiv2 reads
    // the metadata segments only); nothing when the file cannot be opened or
    // is no image that exiv2 knows.
    static std::optional<ExifMap> getExifMapOfFile(const QString &path);

    // The EXIF orientation of a photo, 1 to 8; 1 when there is none.
    static int readOrientation(const QByteArray &bytes);

    // Applies the rating of the first XMP packet in bytes to the map. A
    // packet that is not well-formed XML leaves the map as it was.
    static void applyXmpRating(const QByteArray &bytes, ExifMap &map);

    // Index of the first occurrence of pattern in bytes at or after start, or -1.
    static qsizetype findIndexOf(const QByteArray &bytes, const QByteArray &pattern, qsizetype start = 0);

    // The moment of "DateTimeOriginal" ("2023:10:05 09:30:00") in epoch
    // milliseconds, read in the computer's time zone; nothing when absent or
    // not a date and time.
    static std::optional<qint64> getShootingTime(const ExifMap &map);

    // The star rating sent with a photo: "Rating" as a whole number; 0 when
    // the map has no rating, nothing when the rating is not a whole number.
    static std::optional<int> getStarRating(const ExifMap &map);

    // A JPEG with the EXIF block inserted as an APP1 segment after its start
    // (and after a leading JFIF segment). An empty block answers the JPEG
    // unchanged; nothing when jpeg does not start like a JPEG.
    static std::optional<QByteArray> embedExif(const QByteArray &jpeg, const QByteArray &exifBlock);
};

} // namespace vantrel
