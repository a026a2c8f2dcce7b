#pragma once

#include "utils/file/file_failure.h"
#include "utils/image/decoded_image.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace vantrel {

// The one decoder of photos for every tool, the uploads and the previews,
// and its one rule: JPEG (any colour space, baseline or progressive), PNG
// (any depth, with or without alpha), WebP, GIF and BMP, told apart by
// their content, never by the file's name; at most kMaxPhotoPixels pixels.
// Everything else is refused with the reason the user is shown:
// notAPicture ("无法识别的图片": no format of these, a TIFF named .jpg
// among them), damagedPicture ("图片已损坏": a cut or corrupt file, an
// empty one) or pictureTooLarge. Pure and safe in any thread.
class PhotoDecoder
{
public:
    struct Header
    {
        QByteArray format; // "jpeg", "png", "webp", "gif", "bmp"
        QSize stored;      // as stored, before any orientation
    };

    // The header alone: the format and the stored size, within the rule.
    static std::optional<Header> readHeader(const QByteArray &bytes, FileFailure *why = nullptr);

    // The stored frame (no orientation applied), 8 bits a sample. A JPEG is
    // scaled down in the DCT to the smallest scale that covers minWidth x
    // minHeight (0: full size); other formats decode at full size.
    static std::optional<DecodedImage> decode(const QByteArray &bytes, int minWidth = 0, int minHeight = 0,
                                              FileFailure *why = nullptr);

    // Whether a photo decodes: its header and all of its image data, at
    // the smallest scale the decoder has (what any preview needs at least).
    // none when it does.
    static FileFailure check(const QByteArray &bytes);
    // The same for a file; a file that cannot be read answers why.
    static FileFailure checkFile(const QString &path);

    // The photo upright (EXIF orientation applied), no wider than maxWidth
    // and inside box when they are given (0 / invalid: no bound), never
    // enlarged; 32-bit pixels (premultiplied alpha when it has any). Null
    // on a refusal.
    static QImage decodeUpright(const QByteArray &bytes, int maxWidth, QSize box = {}, FileFailure *why = nullptr);
    static QImage decodeFileUpright(const QString &path, int maxWidth, QSize box = {}, FileFailure *why = nullptr);

    // Decoded pixels as a picture of their own (a copy): grey and RGB as
    // Format_RGB32, with alpha as Format_ARGB32_Premultiplied.
    static QImage imageOf(const DecodedImage &image);

    // The whole file; nothing when it cannot be read (`why` says why).
    static std::optional<QByteArray> readFile(const QString &path, FileFailure *why = nullptr);
};

} // namespace vantrel
