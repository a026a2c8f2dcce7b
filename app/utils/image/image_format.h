#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

// The picture format of encoded bytes, from their first bytes: "jpeg",
// "png", "webp", "gif" or "bmp"; empty for anything else.
//
// A QImageReader left to guess the format asks every image format plugin in
// turn whether it reads the bytes, and so loads them all with their
// libraries (TIFF, MNG, ICNS and the rest) the first time any picture is
// read. Told the format, it loads the plugins in turn only until one takes
// that format: WebP's is the first one asked.
QByteArray imageFormatOf(const QByteArray &bytes);

// Whether a file named `name` may hold these bytes: a name ending in .jpg or
// .jpeg (a JPG photo to the studio and its clients) must hold a JPEG, so a
// PNG renamed .JPG is no JPG photo. Other names are not bound to a format,
// and bytes of no known format are left to the decoder.
bool formatMatchesName(const QByteArray &bytes, const QString &name);

} // namespace vantrel
