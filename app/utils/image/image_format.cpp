/*
 * Tells a picture's format by comparing its first bytes with fixed signatures, and uses the answer
 * to hold names ending in .jpg or .jpeg to JPEG bytes.
 */
#include "utils/image/image_format.h"

namespace vantrel {

QByteArray imageFormatOf(const QByteArray &bytes)
{
    // The size test must come first, since sliced() requires the range to lie inside the bytes;
    // input that is empty or too short simply does not match.
    const auto starts = [&bytes](qsizetype at, QByteArrayView prefix) {
        return bytes.size() >= at + prefix.size() && QByteArrayView(bytes).sliced(at, prefix.size()) == prefix;
    };
    if (starts(0, "\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (starts(0, "\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("png");
    // RIFF also wraps other kinds of data, so the form type at byte 8 has to match too.
    if (starts(0, "RIFF") && starts(8, "WEBP"))
        return QByteArrayLiteral("webp");
    if (starts(0, "GIF87a") || starts(0, "GIF89a"))
        return QByteArrayLiteral("gif");
    if (starts(0, "BM"))
        return QByteArrayLiteral("bmp");
    return {};
}

bool formatMatchesName(const QByteArray &bytes, const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    const QString extension = name.mid(dot + 1).toLower();
    if (extension != QLatin1String("jpg") && extension != QLatin1String("jpeg"))
        return true;
    const QByteArray held = imageFormatOf(bytes);
    // Bytes of no known format are the decoder's to refuse, with its reason.
    return held.isEmpty() || held == "jpeg";
}

} // namespace vantrel
