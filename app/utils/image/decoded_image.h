#pragma once

#include <QByteArray>

namespace vantrel {

// Pixels of a decoded photo: 8 bits per sample, rows packed without padding.
// Channels: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
struct DecodedImage
{
    int width = 0;
    int height = 0;
    int channels = 0;
    QByteArray pixels;

    bool isNull() const { return width <= 0 || height <= 0 || channels <= 0 || pixels.isEmpty(); }
    qsizetype stride() const { return qsizetype(width) * channels; }
};

// The largest pixel buffer a decoder allocates (1 GiB): a photo whose pixels
// would need more is not decoded, so a tiny file declaring gigantic
// dimensions cannot exhaust the memory.
inline constexpr qint64 kMaxDecodedBytes = qint64(1) << 30;

} // namespace vantrel
