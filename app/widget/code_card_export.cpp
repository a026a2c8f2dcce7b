/*
 * Turns a data address into checked PNG bytes, and a card widget into a PNG for a file or the
 * clipboard. The card is rendered on the UI thread; its image then goes through withPng, which
 * encodes in a worker and passes the bytes to the callback of save or copy. Both report busy
 * around the encoding only, and hold the context in a QPointer because their callbacks can run
 * after they have returned.
 */
#include "widget/code_card_export.h"

#include "platform/background_work.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/file_util.h"
#include "utils/image/png_codec.h"
#include "widget/view_util.h"

#include <QBuffer>
#include <QColorSpace>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

namespace vantrel {

namespace {

// zlib's own default level, as QImage's writer uses it.
constexpr int kCardPngLevel = 6;

} // namespace

std::optional<QByteArray> CodeCardExport::decodeCode(const QString &dataUrl, int maxBytes)
{
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QByteArray text = dataUrl.mid(comma + 1).trimmed().toLatin1();
    // Base64 takes four characters for three bytes: a text that long is
    // refused before it is decoded.
    if (text.isEmpty() || text.size() > qsizetype(maxBytes) / 3 * 4 + 4)
        return std::nullopt;
    // The length test above is only a coarse bound: with maxBytes 10 it admits 3 * 4 + 4 = 16
    // characters, which can hold 12 bytes. The exact size is therefore checked again after
    // decoding, together with the PNG signature.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > maxBytes
        || !decoded.decoded.startsWith("\x89PNG\r\n\x1a\n"))
        return std::nullopt;
    return decoded.decoded;
}

std::optional<QByteArray> CodeCardExport::decodeMiniCode(const QString &dataUrl)
{
    if (!dataUrl.startsWith(QLatin1String("data:image/png;base64,")))
        return std::nullopt;
    return decodeCode(dataUrl);
}

qreal CodeCardExport::exportRatio(const QWidget *widget)
{
    // The native window's ratio is preferred; before that window exists the widget's own is used,
    // and a null widget counts as 1, which the minimum lifts to 3.
    const QWindow *shown = widget && widget->window() ? widget->window()->windowHandle() : nullptr;
    const qreal screen = shown ? shown->devicePixelRatio() : widget ? widget->devicePixelRatioF() : 1;
    return std::max<qreal>(screen, 3);
}

QImage CodeCardExport::capture(QWidget *card, qreal screenRatio)
{
    if (!card)
        return {};
    const qreal ratio = std::max<qreal>(screenRatio, 3);
    // The buffer is sized in device pixels while the card still paints in its own units: a 300 x
    // 400 card at ratio 3 gives 900 x 1200 pixels.
    QImage image(card->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // DrawWindowBackground is left out, so whatever the card does not paint, such as rounded
    // corners, stays transparent.
    card->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

QByteArray CodeCardExport::encodePng(const QImage &image)
{
    if (image.isNull())
        return {};
    // The pixels go to libpng with one row filter (Paeth) for every row:
    // QImage's writer has libpng try all five on each row, which took more
    // than half of a card's encoding, for a file of about the same size.
    // An image carrying a colour space or texts, which that writer records
    // too, still goes through it.
    if (!image.colorSpace().isValid() && image.textKeys().isEmpty()) {
        const bool alpha = image.hasAlphaChannel();
        // PNG stores straight alpha, so the premultiplied pixels of a capture are converted here.
        const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        DecodedImage decoded;
        decoded.width = pixels.width();
        decoded.height = pixels.height();
        decoded.channels = alpha ? 4 : 3;
        // QImage pads its rows to four bytes: five RGB pixels take 15 bytes but occupy 16. Padded
        // rows are copied one by one without the filler.
        if (pixels.bytesPerLine() == decoded.stride()) {
            // fromRawData copies nothing, so `pixels` has to stay alive and unchanged until encode
            // has returned.
            decoded.pixels = QByteArray::fromRawData(reinterpret_cast<const char *>(pixels.constBits()),
                                                     decoded.stride() * decoded.height);
        } else {
            decoded.pixels.reserve(decoded.stride() * decoded.height);
            for (int y = 0; y < decoded.height; ++y)
                decoded.pixels.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), decoded.stride());
        }
        return PngCodec::encode(decoded, kCardPngLevel, PngCodec::Filter::Paeth).value_or(QByteArray());
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

bool CodeCardExport::writePng(const QImage &image, const QString &path)
{
    const QByteArray png = encodePng(image);
    // An empty encoding stops before the write, leaving an existing file untouched.
    return !png.isEmpty() && FileUtil::writeBytes(path, png);
}

void CodeCardExport::withPng(QObject *context, const QImage &card, std::function<void(const QByteArray &png)> then)
{
    // The worker gets its own implicitly shared QImage, so the caller may drop or repaint its copy
    // meanwhile.
    BackgroundWork::whenReady(context, QtConcurrent::run(&CodeCardExport::encodePng, card),
                              [then = std::move(then)](const QByteArray &png) { then(png); });
}

void CodeCardExport::save(QWidget *context, const QImage &card, const QString &suggestedName,
                          std::function<void(bool busy)> busy, std::function<void()> saved)
{
    if (busy)
        busy(true);
    QPointer<QWidget> self(context);
    withPng(context, card, [self, suggestedName, busy, saved](const QByteArray &png) {
        // Cleared ahead of the early returns, so a failed encoding does not leave the control
        // busy.
        if (busy)
            busy(false);
        FileDialogs *dialogs = platform::fileDialogs();
        if (!self || !dialogs)
            return;
        if (png.isEmpty()) {
            ViewUtil::showInfoBar(self, QStringLiteral("保存失败"));
            return;
        }
        SaveLocationOptions options;
        options.title = QStringLiteral("保存到本地");
        options.suggestedName = suggestedName;
        options.filters = {FileFilter{QStringLiteral("PNG"), {QStringLiteral("png")}}};
        dialogs->saveLocation(options, self, [self, png, saved](const QString &path) {
            // The context is tested again because it may have been destroyed while the location
            // was being chosen. An empty path ends the save without a message.
            if (!self || path.isEmpty())
                return;
            // Written beside the target and renamed into place: a failed
            // write leaves no partial file and any earlier one as it was.
            if (!FileUtil::writeBytes(path, png)) {
                ViewUtil::showInfoBar(self, QStringLiteral("保存失败"));
                return;
            }
            if (saved)
                saved();
            else
                ViewUtil::showInfoBar(self, QStringLiteral("已保存"), {}, InfoBarSeverity::success);
        });
    });
}

void CodeCardExport::copy(QWidget *context, const QImage &card, std::function<void(bool busy)> busy)
{
    if (busy)
        busy(true);
    QPointer<QWidget> self(context);
    withPng(context, card, [self, busy](const QByteArray &png) {
        if (busy)
            busy(false);
        Clipboard *clipboard = platform::clipboard();
        if (!self || !clipboard)
            return;
        // An empty encoding short-circuits the test, so the clipboard keeps its contents and the
        // failure is shown.
        if (png.isEmpty() || !clipboard->setPng(png)) {
            ViewUtil::showInfoBar(self, QStringLiteral("复制失败"));
            return;
        }
        ViewUtil::showInfoBar(self, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
    });
}

} // namespace vantrel
