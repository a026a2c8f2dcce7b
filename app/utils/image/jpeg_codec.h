#pragma once

#include "utils/file/file_failure.h"
#include "utils/image/decoded_image.h"

#include <QByteArray>

class QImage;

#include <optional>

namespace vantrel {

// JPEG decoding and encoding through libjpeg-turbo.
class JpegCodec
{
public:
    struct Header
    {
        int width = 0;  // as stored, before any orientation
        int height = 0;
        bool grey = false;
    };

    // Nothing when the bytes hold no readable JPEG header; `why` then says
    // whether they are no JPEG at all or a damaged one, and a header over
    // the photo size rule (isWithinPhotoLimit) answers pictureTooLarge.
    static std::optional<Header> readHeader(const QByteArray &bytes, FileFailure *why = nullptr);

    // Decodes the stored frame (no orientation applied). With a minimum
    // size, the decoder scales down in the DCT to the smallest of its scales
    // that still covers minWidth x minHeight (stored orientation), which is
    // both faster and smoother than decoding at full size and sampling down;
    // every scale reads all of the entropy-coded data, so a cut or corrupt
    // file fails at any scale. Grey photos decode to one channel, every
    // other to RGB: CMYK and YCCK ones (print files) are turned to RGB as
    // Adobe's applications store them (inverted ink values). Baseline,
    // progressive and arithmetic-coded files alike. Nothing when the file is
    // cut or corrupt (a warning of the decoder other than stray bytes
    // between segments) or over the size rule; `why` says which.
    static std::optional<DecodedImage> decode(const QByteArray &bytes, int minWidth = 0, int minHeight = 0,
                                              FileFailure *why = nullptr);

    // The stored frame at full size, decoded straight into the rows of a
    // 32-bit picture for drawing on (grey spread to RGB); null on the same
    // failures as decode().
    static QImage decodeToImage(const QByteArray &bytes, FileFailure *why = nullptr);

    // The decoded size that decode() would produce for that minimum.
    static Header scaledSize(const Header &header, int minWidth, int minHeight);

    // How the colour planes are sampled against the brightness plane.
    enum class Chroma
    {
        Full444,  // every pixel keeps its colour
        Half420,  // colour at half the width and half the height
    };

    // Baseline JPEG at quality (1 to 100) with the chroma sampling; a grey
    // image stays grey. Nothing for channel counts other than 1 and 3.
    static std::optional<QByteArray> encode(const DecodedImage &image, int quality, Chroma chroma = Chroma::Full444);

    // The same for a drawn picture, straight from its rows: 32-bit pixels
    // (alpha ignored), RGB888 or grey; other formats are converted first.
    static std::optional<QByteArray> encodeImage(const QImage &image, int quality, Chroma chroma = Chroma::Full444);
};

} // namespace vantrel
