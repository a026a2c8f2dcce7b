/*
 * Turns stored frames upright by their EXIF orientation, samples them to a requested size, and
 * works out such sizes beforehand. orientedSize gives the upright size, which limitedSize can fit
 * to a pixel count. orientAndResize then fills its output from two tables of byte offsets, while
 * orientImage only turns a QImage. Nothing is kept between calls, and the sources stay unchanged.
 */
#include "utils/image/image_scaler.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantrel {

namespace {

bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Nearest source index of each of count destination positions over a source of length.
std::vector<int> nearest(int count, int length)
{
    std::vector<int> index(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Takes the source pixel under the centre of each destination pixel, (i + 0.5) * length /
        // count in whole numbers. With count 2 and length 4 this gives 1 and 3, not 0 and 2, so
        // the samples are not drawn towards the start.
        const qint64 at = (qint64(2 * i + 1) * length) / (qint64(2) * count);
        index[size_t(i)] = int(std::min<qint64>(at, length - 1));
    }
    return index;
}

} // namespace

QSize ImageScaler::orientedSize(QSize stored, int orientation)
{
    return swapsSides(orientation) ? stored.transposed() : stored;
}

QSize ImageScaler::limitedSize(QSize upright, qint64 maxPixels)
{
    // A limit of zero or less counts as one pixel, which keeps the divisor below positive.
    maxPixels = std::max<qint64>(maxPixels, 1);
    const qint64 pixels = qint64(upright.width()) * upright.height();
    if (upright.isEmpty() || pixels <= maxPixels)
        return upright;
    // Both sides shrink by the root of the excess: 4000 x 3000 under 3,000,000 pixels gives factor
    // 2, width 2000 and height 1500. The height follows the floored width, so the proportions
    // hold.
    const double factor = std::sqrt(double(pixels) / double(maxPixels));
    const int width = std::max(1, int(std::floor(double(upright.width()) / factor)));
    const int height = std::max(1, int(std::lround(width * (double(upright.height()) / upright.width()))));
    return QSize(width, height);
}

DecodedImage ImageScaler::orientAndResize(const DecodedImage &stored, int orientation, int width, int height)
{
    DecodedImage out;
    if (stored.isNull() || width <= 0 || height <= 0)
        return out;
    // Unknown orientations are read as upright, so that both switches below always find a case.
    if (orientation < 1 || orientation > 8)
        orientation = 1;
    const int bpp = stored.channels;
    const qsizetype stride = stored.stride();
    const bool swap = swapsSides(orientation);
    // Upright source size.
    const int uprightWidth = swap ? stored.height : stored.width;
    const int uprightHeight = swap ? stored.width : stored.height;
    // The indices count upright pixels, so for orientations 5 to 8 the output width samples the
    // stored height.
    const std::vector<int> ux = nearest(width, uprightWidth);
    const std::vector<int> uy = nearest(height, uprightHeight);

    // The stored pixel of upright (x, y) is xOffset[x] + yOffset[y] bytes in.
    std::vector<qsizetype> xOffset(static_cast<size_t>(width));
    std::vector<qsizetype> yOffset(static_cast<size_t>(height));
    const int w = stored.width;
    const int h = stored.height;
    for (int x = 0; x < width; ++x) {
        const int u = ux[size_t(x)];
        qsizetype offset = 0;
        // Orientation 6 with a stored 4 x 3 RGB frame and a stride of 12: upright x = 0 gives
        // stored row 2, offset 24, and upright y = 0 gives column 0. The upright top left is thus
        // the stored bottom left.
        switch (orientation) {
        case 1: case 4: offset = qsizetype(u) * bpp; break;                // sx = u
        case 2: case 3: offset = qsizetype(w - 1 - u) * bpp; break;        // sx = w-1-u
        case 5: case 8: offset = qsizetype(u) * stride; break;             // sy = u
        case 6: case 7: offset = qsizetype(h - 1 - u) * stride; break;     // sy = h-1-u
        }
        xOffset[size_t(x)] = offset;
    }
    for (int y = 0; y < height; ++y) {
        const int v = uy[size_t(y)];
        qsizetype offset = 0;
        // Must complement the switch above: where x chose a stored column, y chooses the row, and
        // the other way round.
        switch (orientation) {
        case 1: case 2: offset = qsizetype(v) * stride; break;             // sy = v
        case 3: case 4: offset = qsizetype(h - 1 - v) * stride; break;     // sy = h-1-v
        case 5: case 6: offset = qsizetype(v) * bpp; break;                // sx = v
        case 7: case 8: offset = qsizetype(w - 1 - v) * bpp; break;        // sx = w-1-v
        }
        yOffset[size_t(y)] = offset;
    }

    out.width = width;
    out.height = height;
    out.channels = bpp;
    // May start uninitialized because the loops below write every output byte.
    out.pixels = QByteArray(qsizetype(width) * height * bpp, Qt::Uninitialized);
    const char *src = stored.pixels.constData();
    char *dst = out.pixels.data();
    for (int y = 0; y < height; ++y) {
        const char *row = src + yOffset[size_t(y)];
        char *to = dst + qsizetype(y) * width * bpp;
        if (bpp == 3) {
            for (int x = 0; x < width; ++x, to += 3) {
                const char *p = row + xOffset[size_t(x)];
                to[0] = p[0];
                to[1] = p[1];
                to[2] = p[2];
            }
        } else {
            for (int x = 0; x < width; ++x, to += bpp)
                std::memcpy(to, row + xOffset[size_t(x)], size_t(bpp));
        }
    }
    return out;
}

QImage ImageScaler::orientImage(const QImage &stored, int orientation)
{
    // Quarter turns of QImage move whole rows and columns (no resampling).
    const auto turned = [&](double degrees) { return stored.transformed(QTransform().rotate(degrees)); };
    // For 5 and 7 the turn comes before the mirroring; 5 then amounts to exchanging x and y, as in
    // orientAndResize. Orientation 1 and unknown values return the picture as it is.
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return turned(90).mirrored(true, false);
    case 6: return turned(90);
    case 7: return turned(270).mirrored(true, false);
    case 8: return turned(270);
    default: return stored;
    }
}

} // namespace vantrel
