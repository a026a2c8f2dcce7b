#pragma once

#include "cdn/picture_spec.h"
#include "schema_module.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel::standin {

class Database;
class ObjectStore;

// The pictures of the seed data on the CDN. A seed declares the picture of
// an object key (its kind, size and metadata); the picture is painted the
// first time the CDN is asked for the key and then kept in the object store,
// so a start that nobody asks for pictures stays fast. Photos whose byte
// size the seed must know are made at once with `render`.
class CdnPictures
{
public:
    // The table of declared pictures, seeded with the addresses the
    // application itself names: the sign-in picture, the default watermark
    // and the default avatars.
    static SchemaModule schema();

    // The picture of this key, painted when first asked for; PNG for a key
    // ending in ".png", else JPEG (the format asked in the PictureSpec is not
    // used). A key declared again keeps its first PictureSpec.
    static bool declare(const Database &db, const QString &key, const PictureSpec &spec);

    // The bytes of a declared picture that is not stored yet: painted,
    // encoded, kept in the store. Nothing for a key nobody declared.
    static std::optional<QByteArray> materialise(const Database &db, ObjectStore &objects, const QString &key);

    // The encoded picture a PictureSpec describes (JPEG with its EXIF, or PNG).
    static QByteArray render(const PictureSpec &spec);

    // The default avatars are numbered 1 to this. These are the visitors'
    // stand-ins (the footprint card shows them as pictures).
    static constexpr int defaultAvatarCount = 14;
    static QString defaultAvatarKey(int n);

    // The picture a studio or member has until they choose one. Its key
    // carries "default_", which is how the client knows to draw initials.
    static QString accountDefaultAvatarKey();

private:
    static QByteArray paintedAndEncoded(const PictureSpec &spec);
};

} // namespace vantrel::standin
