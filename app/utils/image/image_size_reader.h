#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

namespace vantrel {

// The pixel size of a photo from its header, without decoding it.
class ImageSizeReader
{
public:
    struct HeaderSize
    {
        QSize size;                // as stored
        bool quarterTurned = false; // stored turned by a quarter (EXIF orientation 5 to 8)
    };

    // JPEG and PNG by their own headers, other formats through Qt's image
    // readers. orientation: the photo's EXIF orientation when the caller has
    // read it already; 0 reads it here.
    static std::optional<HeaderSize> readHeader(const QByteArray &bytes, int orientation = 0);

    // The displayed size from the header (width and height swapped when the
    // header marks a quarter turn); nothing when there is no readable header.
    static std::optional<QSize> displayedSize(const QByteArray &bytes, int orientation = 0);
};

} // namespace vantrel
