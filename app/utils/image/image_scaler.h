#pragma once

#include "utils/image/decoded_image.h"

#include <QImage>
#include <QSize>

namespace vantrel {

// Turning photos upright and sampling them to a pixel size.
class ImageScaler
{
public:
    // The upright size of a stored frame under an EXIF orientation (5 to 8
    // swap width and height).
    static QSize orientedSize(QSize stored, int orientation);

    // The size under a pixel limit: unchanged when width x height is within
    // maxPixels, else width ⌊w ÷ √(w·h ÷ maxPixels)⌋ and the height in
    // proportion, rounded (never below 1).
    static QSize limitedSize(QSize upright, qint64 maxPixels);

    // The stored frame turned upright by the orientation and sampled to
    // width x height by the nearest pixel, in one pass.
    static DecodedImage orientAndResize(const DecodedImage &stored, int orientation, int width, int height);

    // A decoded picture turned upright by the orientation, at its size.
    static QImage orientImage(const QImage &stored, int orientation);
};

} // namespace vantrel
