/*
 * Implements the clipboard on Qt's system clipboard. Both ways of setting an image meet in
 * putImage(), which offers PNG bytes beside the decoded image, and image() reads the PNG form
 * first.
 */
#include "platform/qt_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace vantrel {

namespace {

QClipboard *systemClipboard() { return QGuiApplication::clipboard(); }

// An image as PNG and as a plain image, so that every receiver finds a form it reads.
void putImage(const QImage &image, const QByteArray &png)
{
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setImageData(image);
    mime->setData(QStringLiteral("image/png"), png);
    systemClipboard()->setMimeData(mime);
}

} // namespace

void QtClipboard::setText(const QString &text) { systemClipboard()->setText(text); }

QString QtClipboard::text() const { return systemClipboard()->text(); }

void QtClipboard::setImage(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    putImage(image, png);
}

bool QtClipboard::setPng(const QByteArray &png)
{
    QImage image;
    // Bytes that do not decode as PNG leave the clipboard as it was.
    if (!image.loadFromData(png, "PNG"))
        return false;
    putImage(image, png);
    return true;
}

QImage QtClipboard::image() const
{
    const QMimeData *mime = systemClipboard()->mimeData();
    if (!mime)
        return {};
    if (mime->hasFormat(QStringLiteral("image/png"))) {
        QImage image;
        if (image.loadFromData(mime->data(QStringLiteral("image/png")), "PNG"))
            return image;
    }
    // Reached when there is no PNG entry or it does not decode.
    return systemClipboard()->image();
}

} // namespace vantrel
