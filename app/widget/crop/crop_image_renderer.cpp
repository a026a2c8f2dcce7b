/*
 * Turns a picture and a crop request into JPEG bytes. render() chains the steps: cropped() orients
 * the picture first, because the crop is given in the turned picture's pixels, then cuts and
 * shrinks it, and encodeJpeg() flattens and encodes it. A step without a result ends the chain
 * with nothing.
 */
#include "widget/crop/crop_image_renderer.h"

#include "utils/image/jpeg_codec.h"

#include <QPainter>
#include <QTransform>

#include <cstring>

namespace vantrel {

QImage CropImageRenderer::oriented(const QImage &source, int leftTurns, bool flipped)
{
    QImage image = source;
    // Brings any count into 0 to 3, negative ones too: -1 becomes 3 and 5 becomes 1.
    const int turns = ((leftTurns % 4) + 4) % 4;
    if (turns)
        image = image.transformed(QTransform().rotate(-90.0 * turns));
    // Mirrored after the turn; the other order would give a different picture for odd turns.
    if (flipped)
        image = image.mirrored(true, false);
    return image;
}

std::optional<QImage> CropImageRenderer::cropped(const QImage &source, const CropRequest &request)
{
    if (source.isNull())
        return std::nullopt;
    const QImage image = oriented(source, request.leftTurns, request.flipped);
    // Rounding to whole pixels can push an edge past the picture, so the area is clipped.
    const QRect area = request.crop.toRect().intersected(image.rect());
    if (area.isEmpty())
        return std::nullopt;
    QImage result = image.copy(area);
    // Only ever shrinks: 3000 x 2000 becomes 1500 x 1000.
    if (result.width() > kMaxSide || result.height() > kMaxSide)
        result = result.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return result;
}

std::optional<QByteArray> CropImageRenderer::encodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return std::nullopt;
    // JPEG has no transparency: what was transparent becomes white.
    QImage rgb(image.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&rgb);
        painter.drawImage(0, 0, image);
    }
    DecodedImage pixels;
    pixels.width = rgb.width();
    pixels.height = rgb.height();
    pixels.channels = 3;
    pixels.pixels.resize(pixels.stride() * pixels.height);
    // Copied row by row because QImage pads rows to 4 bytes: 5 pixels are 15 bytes but take 16.
    for (int y = 0; y < rgb.height(); ++y)
        memcpy(pixels.pixels.data() + y * pixels.stride(), rgb.constScanLine(y), size_t(pixels.stride()));
    return JpegCodec::encode(pixels, quality);
}

std::optional<QByteArray> CropImageRenderer::render(const QImage &source, const CropRequest &request)
{
    const std::optional<QImage> image = cropped(source, request);
    if (!image)
        return std::nullopt;
    return encodeJpeg(*image);
}

} // namespace vantrel
