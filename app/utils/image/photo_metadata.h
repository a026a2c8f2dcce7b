#pragma once

#include "utils/image/exif_map.h"

#include <QByteArray>

namespace vantrel {

// What one read of a photo's metadata yields (ExifUtil::readMetadata).
struct PhotoMetadata
{
    ExifMap map;
    // The EXIF orientation, 1 to 8; 1 when absent or out of range.
    int orientation = 1;
    // The photo's EXIF without its orientation entry, as a TIFF block ready
    // for a JPEG's APP1 segment; empty when the photo has no EXIF, when it
    // was not asked for, or when it does not fit one segment.
    QByteArray exifWithoutOrientation;
    // The same block with every entry, the orientation included; empty
    // unless asked for.
    QByteArray exifWhole;
};

} // namespace vantrel
