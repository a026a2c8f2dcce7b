/*
 * Reads an image view query into its settings and applies them to encoded picture bytes. parse
 * checks the query and fills an ImageView; apply looks for a finished result in PictureMemo and
 * otherwise has _render decode, scale and encode again. The source bytes are part of the memo id,
 * so changed content under the same address gets its own entry.
 */
#include "cdn/image_view.h"

#include "cdn/picture_memo.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QCryptographicHash>
#include <QImageWriter>
#include <QPainter>
#include <QStringList>

namespace vantrel::standin {

namespace {

// The number is returned even when it is out of range; the caller has to look at ok before using
// it.
int number(const QString &text, int low, int high, bool *ok)
{
    bool read = false;
    const int value = text.toInt(&read);
    *ok = read && value >= low && value <= high;
    return value;
}

} // namespace

QByteArray ImageView::contentTypeOf(const QByteArray &format)
{
    if (format == "jpg" || format == "jpeg")
        return "image/jpeg";
    if (format == "png")
        return "image/png";
    if (format == "webp")
        return "image/webp";
    return "application/octet-stream";
}

// Nothing is returned both for a query that asks for no view and for an invalid one; only the
// second writes to error. The caller therefore passes a valid pointer to an empty string and tests
// it afterwards.
std::optional<ImageView> ImageView::parse(const QString &query, QString *error)
{
    const QStringList parts = query.split(QLatin1Char('/'));
    if (parts.value(0) != QLatin1String("imageView2"))
        return std::nullopt;
    const auto invalid = [error](const QString &why) {
        *error = why;
        return std::optional<ImageView>();
    };
    if (parts.value(1) != QLatin1String("2"))
        return invalid(QStringLiteral("unsupported imageView2 mode"));
    ImageView view;
    // Names and values alternate from the third part on. "imageView2/2" alone is valid and limits
    // nothing, while a trailing slash leaves an empty name without a value and is refused. A
    // repeated name takes its last value.
    for (qsizetype i = 2; i < parts.size(); i += 2) {
        const QString &name = parts[i];
        if (i + 1 >= parts.size())
            return invalid(QStringLiteral("no value for ") + name);
        QString value = parts[i + 1];
        bool ok = true;
        if (name == QLatin1String("w")) {
            view.width = number(value, 1, maxEdge, &ok);
        } else if (name == QLatin1String("h")) {
            view.height = number(value, 1, maxEdge, &ok);
        } else if (name == QLatin1String("q")) {
            if (value.endsWith(QLatin1Char('!')))
                value.chop(1);
            view.quality = number(value, 1, 100, &ok);
        } else if (name == QLatin1String("format")) {
            view.format = value.toLower().toLatin1();
            // One spelling for both names keeps the memo ids and the checks in _render the same.
            if (view.format == "jpeg")
                view.format = "jpg";
            ok = view.format == "jpg" || view.format == "png" || view.format == "webp";
        } else {
            ok = false;
        }
        if (!ok)
            return invalid(QStringLiteral("invalid imageView2 parameter ") + name);
    }
    return view;
}

std::optional<ImageView::Rendered> ImageView::apply(const QByteArray &bytes) const
{
    // Every setting that changes the output belongs in this id; a new field of ImageView has to be
    // added here too.
    const QByteArray id = "view|" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex() + '|'
                          + QByteArray::number(width) + '|' + QByteArray::number(height) + '|'
                          + QByteArray::number(quality) + '|' + format;
    if (auto kept = PictureMemo::find(id)) {
        // A kept view starts with its content type, then a line break.
        const qsizetype cut = kept->indexOf('\n');
        return Rendered{kept->mid(cut + 1), kept->left(cut)};
    }
    auto rendered = _render(bytes);
    if (rendered)
        PictureMemo::keep(id, rendered->contentType + '\n' + rendered->bytes);
    return rendered;
}

std::optional<ImageView::Rendered> ImageView::_render(const QByteArray &bytes) const
{
    QBuffer input;
    input.setData(bytes);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    // With no format asked for, the source's own is kept, and a source outside the three is
    // refused. The same source can still be converted when the query names a format.
    QByteArray format = this->format;
    if (format.isEmpty())
        format = reader.format() == "jpeg" ? QByteArray("jpg") : reader.format();
    if (format != "jpg" && format != "png" && format != "webp")
        return std::nullopt;
    // Sizes as shown, after the EXIF orientation; the reader scales before
    // it turns.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    // The flag is also set for a turn by 270 degrees. A picture stored as 4000x3000 and turned
    // counts as 3000x4000; with w = 300 the target is 300x400, and the reader is given 400x300.
    const QSize own = turned ? reader.size().transposed() : reader.size();
    if (!own.isValid())
        return std::nullopt;
    QSize box = own;
    if (width > 0)
        box.setWidth(qMin(width, own.width()));
    if (height > 0)
        box.setHeight(qMin(height, own.height()));
    // Rounding can take the short edge to 0: 5000x2 at width 100 would be 100x0, which becomes
    // 100x1.
    const QSize target = own.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (target != own)
        reader.setScaledSize(turned ? target.transposed() : target);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // JPEG has no alpha, so transparent parts are laid on white first.
    if (format == "jpg" && image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }

    Rendered out;
    QBuffer buffer(&out.bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == "jpg" ? QByteArray("jpeg") : format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    out.contentType = contentTypeOf(format);
    return out;
}

} // namespace vantrel::standin
