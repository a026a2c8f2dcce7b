#pragma once

#include "utils/file/file_failure.h"
#include "utils/image/decoded_image.h"

#include <QByteArray>

#include <optional>

namespace vantrel {

// PNG decoding and encoding through libpng.
class PngCodec
{
public:
    struct Header
    {
        int width = 0;
        int height = 0;
    };

    // The size from the IHDR chunk.
    static std::optional<Header> readHeader(const QByteArray &bytes);

    // 8 bits per sample: palettes expand to RGB, transparency to an alpha
    // channel, 16-bit samples are reduced to 8. Nothing on any failure;
    // `why` says whether the bytes are no PNG, a damaged one or one over
    // the photo size rule.
    static std::optional<DecodedImage> decode(const QByteArray &bytes, FileFailure *why = nullptr);

    // Which row filters the encoder may use: libpng's choice per row, or
    // Paeth on every row.
    enum class Filter
    {
        Adaptive,
        Paeth,
    };

    // PNG at a zlib compression level (0 to 9, clamped).
    static std::optional<QByteArray> encode(const DecodedImage &image, int level, Filter filter = Filter::Adaptive);
};

} // namespace vantrel
