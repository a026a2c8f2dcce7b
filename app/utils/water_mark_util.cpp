/*
 * Draws a text or picture as a watermark, once or in a grid, onto a photo or onto a transparent
 * canvas returned as PNG. The photo functions load the photo, take from photoScale the factor s
 * that carries sizes and offsets from the reference area to photo pixels, and return nothing when
 * a step fails. The mark itself is a callback that fills a given box: waterMarkOne runs it
 * directly on the photo, waterMarkTiles runs it once into a sprite and blends that at the centres
 * from grid. Photo results stay raw until getJpgData or getPngData encodes them.
 */
#include "utils/water_mark_util.h"

#include "platform/font_pages.h"
#include "utils/image/exif_util.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/photo_prepare.h"
#include "utils/image/png_codec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vantrel {

namespace {

// Every text mark is measured and drawn in this font, on the batch's worker
// threads too.
QFont waterMarkFont(double fontSize)
{
    FontPages::noteFontsUsedHere();
    QFont font;
    // A font needs a pixel size above zero; a scaled size of 0.3 rounds to 0 and is lifted to 1.
    font.setPixelSize(std::max(1, int(std::lround(fontSize))));
    return font;
}

// Only the given alpha counts; one already in the colour is dropped.
QColor waterMarkColour(QColor colour, int alpha)
{
    return QColor(colour.red() & 0xFF, colour.green() & 0xFF, colour.blue() & 0xFF, alpha);
}

// The mark drawn once into a transparent picture, turned by the angle about
// its centre; every cell of a grid then only blends this picture in.
QImage waterMarkSprite(QSizeF box, int angle, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    // The box lies around the origin, so the rotation below turns the mark about its own centre.
    const QRectF mark(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    const QRectF turned = QTransform().rotate(angle).mapRect(mark);
    // The upright rectangle around the turned mark, with 2 extra pixels for smoothed edges: a 100
    // x 20 box turned by 90 degrees needs 22 x 102.
    const QSize size(int(std::ceil(turned.width())) + 2, int(std::ceil(turned.height())) + 2);
    // A side of 2 or less is nothing but margin, so the mark is empty. The upper bound of 2^28
    // pixels is 1 GiB at 4 bytes each.
    if (size.width() <= 2 || size.height() <= 2 || qint64(size.width()) * size.height() > (qint64(1) << 28))
        return {};
    QImage sprite(size, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(angle);
    draw(painter, mark);
    return sprite;
}

void waterMarkTiles(QPainter &painter, QSizeF canvas, QSizeF box, double k, int angle,
                    const std::function<void(QPainter &, const QRectF &)> &draw)
{
    const WaterMarkUtil::Grid grid = WaterMarkUtil::grid(canvas, box, k);
    const QImage sprite = waterMarkSprite(box, angle, draw);
    if (sprite.isNull())
        return;
    // Whole-pixel positions let the sprite be blended without resampling. Grid centres may lie
    // outside the canvas, where the painter clips.
    for (const QPointF &centre : grid.centres)
        painter.drawImage(QPoint(int(std::lround(centre.x() - sprite.width() / 2.0)),
                                 int(std::lround(centre.y() - sprite.height() / 2.0))),
                          sprite);
}

void waterMarkOne(QPainter &painter, QPointF centre, QSizeF box, int angle,
                  const std::function<void(QPainter &, const QRectF &)> &draw)
{
    // The callbacks change font, pen or opacity besides the transformation set here; restore
    // undoes all of it.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(centre);
    painter.rotate(angle);
    draw(painter, QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()));
    painter.restore();
}

std::function<void(QPainter &, const QRectF &)> waterMarkText(const QString &text, const QFont &font, QColor colour)
{
    // Text, font and colour are captured by value, so the callback stays valid after the arguments
    // are gone.
    return [text, font, colour](QPainter &painter, const QRectF &box) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    };
}

std::function<void(QPainter &, const QRectF &)> waterMarkPicture(const QImage &picture, int alpha)
{
    return [picture, alpha](QPainter &painter, const QRectF &box) {
        painter.setOpacity(alpha / 255.0);
        painter.drawImage(box, picture);
    };
}

QImage waterMarkQImage(const DecodedImage &image)
{
    // QImage has no format for grey with alpha, so 2 channels end up as Format_Invalid and take
    // the branch below.
    const QImage::Format format = image.channels == 1   ? QImage::Format_Grayscale8
                                  : image.channels == 3 ? QImage::Format_RGB888
                                  : image.channels == 4 ? QImage::Format_RGBA8888
                                                        : QImage::Format_Invalid;
    if (format == QImage::Format_Invalid) {
        // Grey and alpha: spread to RGBA.
        QImage out(image.width, image.height, QImage::Format_ARGB32);
        for (int y = 0; y < image.height; ++y) {
            const uchar *from = reinterpret_cast<const uchar *>(image.pixels.constData()) + qsizetype(y) * image.stride();
            // Two bytes per pixel, grey then alpha: pixel 3 comes from bytes 6 and 7. The grey
            // value fills red, green and blue.
            auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < image.width; ++x)
                to[x] = qRgba(from[2 * x], from[2 * x], from[2 * x], from[2 * x + 1]);
        }
        return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Only borrows the pixels of `image`. The target format below differs from each source format,
    // so the conversion makes a copy that may outlive them.
    const QImage view(reinterpret_cast<const uchar *>(image.pixels.constData()), image.width, image.height,
                      image.stride(), format);
    return view.convertToFormat(image.channels == 4 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// The photo to draw on, at its full upright size.
std::optional<RawImageData> waterMarkCanvas(const QString &photoPath)
{
    QImage photo = WaterMarkUtil::loadImageByFile(photoPath);
    if (photo.isNull())
        return std::nullopt;
    RawImageData data;
    // The size has to be taken before the picture is moved out of `photo`.
    data.width = photo.width();
    data.height = photo.height();
    data.pixels = std::move(photo);
    return data;
}

// The offset counts from the photo's centre in reference units: 10 at s = 4 moves the mark 40
// pixels. Without one the mark sits in the middle.
QPointF waterMarkCentre(const RawImageData &data, std::optional<QPointF> offset, double s)
{
    QPointF centre(data.width / 2.0, data.height / 2.0);
    if (offset)
        centre += *offset * s;
    return centre;
}

// Empty bytes stand for a failed encoding.
QByteArray waterMarkPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

// Lays cell centres outward from the middle of the canvas, past its edges. For a canvas of 1000 x
// 800, a mark of 200 x 50 and k = 1.5, m is 200 and cw 300; 300 / 50 is over 4, so ch is 200. That
// gives 4 rows and 3 columns to each side, the middle line included, hence 7 x 5 = 35 centres.
WaterMarkUtil::Grid WaterMarkUtil::grid(QSizeF canvas, QSizeF mark, double k)
{
    Grid g;
    g.m = std::max(int(std::trunc(mark.width())), int(std::trunc(mark.height())));
    // A mark of no size still gets cells of a pixel, so the grid ends.
    g.cw = std::max(1.0, g.m * k);
    const double mh = mark.height();
    // A long flat mark would leave wide gaps between the rows if cells were as high as they are
    // wide, so the height stops at 4 mark heights.
    g.ch = mh > 0 && g.cw / mh > 4 ? std::max(1.0, 4 * mh) : g.cw;
    g.rows = (int(std::trunc(canvas.height() / g.ch)) + 4) / 2;
    g.columns = (int(std::trunc(canvas.width() / g.cw)) + 4) / 2;
    const double cx = canvas.width() / 2;
    const double cy = canvas.height() / 2;
    QList<double> ys;
    for (int i = 0; i < g.rows; ++i)
        ys << cy + i * g.ch;
    // Starts at 1 because the middle line is already in the list; at 0 its marks would be blended
    // twice and look darker.
    for (int i = 1; i < g.rows; ++i)
        ys << cy - i * g.ch;
    QList<double> xs;
    for (int j = 0; j < g.columns; ++j)
        xs << cx + j * g.cw;
    for (int j = 1; j < g.columns; ++j)
        xs << cx - j * g.cw;
    g.centres.reserve(ys.size() * xs.size());
    for (double y : ys)
        for (double x : xs)
            g.centres << QPointF(x, y);
    return g;
}

int WaterMarkUtil::alphaOf(double opacity)
{
    // Cuts off rather than rounds: 0.5 gives 127. Values outside 0 to 1 end at 0 or 255.
    return std::clamp(int(std::trunc(opacity * 255)), 0, 255);
}

double WaterMarkUtil::photoScale(QSizeF photo, QSizeF reference)
{
    // 0 tells the callers that there is no usable scale, and they give up on s <= 0.
    if (reference.width() <= 0 || reference.height() <= 0)
        return 0;
    // The larger ratio is the one by which the photo shrinks to fit wholly inside the reference:
    // 4000 x 3000 against 400 x 400 gives max(10, 7.5) = 10.
    return std::max(photo.width() / reference.width(), photo.height() / reference.height());
}

QImage WaterMarkUtil::loadImageByBytes(const QByteArray &bytes, std::optional<int> targetWidth)
{
    // A JPEG decodes straight into the picture drawn on; other kinds through their own decoders.
    QImage image;
    // FF D8 is the marker that starts a JPEG; the kind is told by content, not by a file name.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8) {
        image = JpegCodec::decodeToImage(bytes);
    } else if (const std::optional<DecodedImage> stored = PhotoPrepare::decodeImage(bytes); stored && !stored->isNull()) {
        image = waterMarkQImage(*stored);
    }
    if (image.isNull())
        return {};
    // Has to come before the scaling: a quarter turn swaps the sides, and targetWidth means the
    // width of the upright picture.
    image = ImageScaler::orientImage(image, ExifUtil::readOrientation(bytes));
    if (targetWidth && *targetWidth > 0 && *targetWidth != image.width())
        image = image.scaledToWidth(*targetWidth, Qt::SmoothTransformation);
    return image;
}

QImage WaterMarkUtil::loadImageByFile(const QString &path, std::optional<int> targetWidth)
{
    // Folders and missing paths end here.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // readAll may return the part read before an error, so the error state is checked as well as
    // the size.
    if (bytes.isEmpty() || file.error() != QFileDevice::NoError)
        return {};
    return loadImageByBytes(bytes, targetWidth);
}

// Uses the same font as the drawing, so the box fits the text as one line: its advance wide and
// one line height high.
QSizeF WaterMarkUtil::textSize(const QString &text, double fontSize)
{
    const QFontMetricsF metrics(waterMarkFont(fontSize));
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

std::optional<RawImageData> WaterMarkUtil::addSingleTextMark(QColor colour, const QString &text,
                                                             const QString &photoPath, std::optional<QPointF> offset,
                                                             QSizeF reference, int angle, double fontSize,
                                                             double opacity)
{
    std::optional<RawImageData> data = waterMarkCanvas(photoPath);
    if (!data)
        return std::nullopt;
    const double s = photoScale(QSizeF(data->width, data->height), reference);
    if (s <= 0)
        return std::nullopt;
    // The text is measured again at the scaled font size instead of multiplying a box, because the
    // font's pixel size is rounded.
    const QFont font = waterMarkFont(fontSize * s);
    QPainter painter(&data->pixels);
    waterMarkOne(painter, waterMarkCentre(*data, offset, s), textSize(text, fontSize * s), angle,
                 waterMarkText(text, font, waterMarkColour(colour, alphaOf(opacity))));
    return data;
}

std::optional<RawImageData> WaterMarkUtil::addSingleImageMark(const QString &photoPath, const QString &markPath,
                                                              std::optional<QPointF> offset, QSizeF reference,
                                                              int angle, double markWidth, double opacity)
{
    std::optional<RawImageData> data = waterMarkCanvas(photoPath);
    if (!data)
        return std::nullopt;
    const double s = photoScale(QSizeF(data->width, data->height), reference);
    const int width = int(std::trunc(markWidth * s));
    // loadImageByBytes ignores a target width of 0 and would return the mark at its own size, so
    // such a width stops here.
    if (s <= 0 || width <= 0)
        return std::nullopt;
    const QImage mark = loadImageByFile(markPath, width);
    if (mark.isNull())
        return std::nullopt;
    QPainter painter(&data->pixels);
    // The box is the size of the loaded mark, so its height follows the picture's own proportions.
    waterMarkOne(painter, waterMarkCentre(*data, offset, s), QSizeF(mark.size()), angle,
                 waterMarkPicture(mark, alphaOf(opacity)));
    return data;
}

std::optional<RawImageData> WaterMarkUtil::addMultiTextMark(QColor colour, const QString &text,
                                                            const QString &photoPath, QSizeF reference, int angle,
                                                            double fontSize, double opacity)
{
    std::optional<RawImageData> data = waterMarkCanvas(photoPath);
    if (!data)
        return std::nullopt;
    const double s = photoScale(QSizeF(data->width, data->height), reference);
    if (s <= 0)
        return std::nullopt;
    const QFont font = waterMarkFont(fontSize * s);
    QPainter painter(&data->pixels);
    // With k = 1.5 the centres in a row lie one and a half times the mark's longer side apart,
    // measured before it is turned.
    waterMarkTiles(painter, QSizeF(data->width, data->height), textSize(text, fontSize * s), 1.5, angle,
                   waterMarkText(text, font, waterMarkColour(colour, alphaOf(opacity))));
    return data;
}

std::optional<RawImageData> WaterMarkUtil::addMultiImageMark(const QString &photoPath, const QString &markPath,
                                                             QSizeF markSize, QSizeF reference, int angle,
                                                             double opacity)
{
    std::optional<RawImageData> data = waterMarkCanvas(photoPath);
    if (!data)
        return std::nullopt;
    const double s = photoScale(QSizeF(data->width, data->height), reference);
    // Only the width of markSize is used here; the height comes from the loaded picture.
    const int width = int(std::trunc(markSize.width() * s));
    if (s <= 0 || width <= 0)
        return std::nullopt;
    const QImage mark = loadImageByFile(markPath, width);
    if (mark.isNull())
        return std::nullopt;
    QPainter painter(&data->pixels);
    waterMarkTiles(painter, QSizeF(data->width, data->height), QSizeF(mark.size()), 1.6, angle,
                   waterMarkPicture(mark, alphaOf(opacity)));
    return data;
}

QByteArray WaterMarkUtil::addEmptyTextMark(QColor colour, const QString &text, QSizeF canvas, int angle,
                                           double fontSize, double opacity)
{
    // Fractions of a pixel are cut off, and a canvas under one pixel on either side gives no
    // picture. Sizes are canvas pixels here, so no photo scale applies.
    const QSize size(int(std::trunc(canvas.width())), int(std::trunc(canvas.height())));
    if (size.isEmpty() || text.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is encoded.
        QPainter painter(&image);
        waterMarkTiles(painter, canvas, textSize(text, fontSize), 1.5, angle,
                       waterMarkText(text, waterMarkFont(fontSize), waterMarkColour(colour, alphaOf(opacity))));
    }
    return waterMarkPng(image);
}

QByteArray WaterMarkUtil::addEmptyImageMark(const QByteArray &markBytes, QSizeF markSize, QSizeF canvas, int angle,
                                            double opacity)
{
    const QSize size(int(std::trunc(canvas.width())), int(std::trunc(canvas.height())));
    const int width = int(std::trunc(markSize.width()));
    if (size.isEmpty() || width <= 0)
        return {};
    const QImage mark = loadImageByBytes(markBytes, width);
    if (mark.isNull())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The box is markSize itself, so the picture is stretched to that height when its
        // proportions differ, unlike in addMultiImageMark.
        waterMarkTiles(painter, canvas, markSize, 1.6, angle, waterMarkPicture(mark, alphaOf(opacity)));
    }
    return waterMarkPng(image);
}

QByteArray WaterMarkUtil::getJpgData(const RawImageData &data)
{
    if (data.pixels.isNull())
        return {};
    // Encoded at quality 100; a failed encoding gives empty bytes, the same as a null picture.
    return JpegCodec::encodeImage(data.pixels, 100).value_or(QByteArray());
}

QByteArray WaterMarkUtil::getPngData(const RawImageData &data)
{
    if (data.pixels.isNull())
        return {};
    // PNG stores colour not multiplied by alpha, while the drawn picture may be premultiplied.
    // These formats also put the bytes in the order red, green, blue that PngCodec passes to
    // libpng.
    const QImage straight = data.pixels.convertToFormat(data.pixels.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                                                      : QImage::Format_RGB888);
    DecodedImage image;
    image.width = straight.width();
    image.height = straight.height();
    image.channels = straight.hasAlphaChannel() ? 4 : 3;
    image.pixels.reserve(image.stride() * image.height);
    // Copied row by row because QImage pads its lines to 4 bytes: 5 RGB pixels hold 15 bytes of
    // samples but occupy 16.
    for (int y = 0; y < image.height; ++y)
        image.pixels.append(reinterpret_cast<const char *>(straight.constScanLine(y)), image.stride());
    return PngCodec::encode(image, 6).value_or(QByteArray());
}

} // namespace vantrel
