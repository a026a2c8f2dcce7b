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

// The one size rule of every tool: a photo of at most 2^29 pixels (about
// 23,000 x 23,000; a 20,000 x 20,000 scan among them) is decoded, one with
// more is refused by its header, before any buffer is made for it, so a
// tiny file declaring gigantic dimensions cannot exhaust the memory.
inline constexpr qint64 kMaxPhotoPixels = qint64(1) << 29;

inline bool isWithinPhotoLimit(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxPhotoPixels && height <= kMaxPhotoPixels
           && width * height <= kMaxPhotoPixels;
}

// The largest pixel buffer a decoder allocates: the largest photo at four
// bytes a pixel (RGBA, or the 32-bit frame a tool draws on).
inline constexpr qint64 kMaxDecodedBytes = kMaxPhotoPixels * 4;

} // namespace vantrel
