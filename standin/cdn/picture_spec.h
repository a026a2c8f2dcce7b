#pragma once

#include <QSize>
#include <QString>

#include <optional>
#include <utility>

namespace vantrel::standin {

// What a generated picture shows; each kind has its own look.
enum class PictureKind {
    Login,     // the large picture beside the sign-in form
    Avatar,    // a face in a square, shown cut to a circle
    Cover,     // a package, portfolio, project or home page cover
    Notice,    // a wide announcement banner with a headline
    Tutorial,  // a tutorial video's cover with a play mark
    Photo,     // a camera photo: a scene, JPEG with EXIF
    Watermark, // light text on a transparent ground (PNG)
    Document,  // an identity card or licence: a light card with a photo box, lines and "示例"
};

// The name a kind is stored under ("login", "avatar", ...), and back.
QString pictureKindName(PictureKind kind);
std::optional<PictureKind> pictureKindNamed(const QString &name);

// One picture to generate. The same spec always gives the same bytes.
struct PictureSpec
{
    PictureSpec(PictureKind pictureKind, QSize pixelSize, QString variantText = {}, QString exif = {})
        : kind(pictureKind)
        , size(pixelSize)
        , variant(std::move(variantText))
        , exifJson(std::move(exif))
    {
    }

    PictureKind kind;
    QSize size;
    // Picks one of a few looks and colours, and the caption where the kind
    // has one; usually the object key.
    QString variant;
    // The metadata written into a JPEG's EXIF segment, as the backend keeps
    // it ({"Make": ..., "Model": ..., "ExposureTime": "1/200", ...}); empty:
    // no EXIF.
    QString exifJson;
    // "jpg" or "png".
    QString format = QStringLiteral("jpg");
};

} // namespace vantrel::standin
