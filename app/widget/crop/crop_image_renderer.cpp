#include "widget/crop/crop_image_renderer.h"

#include <QPainter>
#include <QTransform>

#include <turbojpeg.h>

namespace vantrel {

QImage CropImageRenderer::oriented(const QImage &source, int leftTurns, bool flipped)
{
    QImage image = source;
    const int turns = ((leftTurns % 4) + 4) % 4;
    if (turns)
        image = image.transformed(QTransform().rotate(-90.0 * turns));
    if (flipped)
        image = image.mirrored(true, false);
    return image;
}

std::optional<QImage> CropImageRenderer::cropped(const QImage &source, const CropRequest &request)
{
    if (source.isNull())
        return std::nullopt;
    const QImage image = oriented(source, request.leftTurns, request.flipped);
    const QRect area = request.crop.toRect().intersected(image.rect());
    if (area.isEmpty())
        return std::nullopt;
    QImage result = image.copy(area);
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
        QPainter painter(&rgb);
        painter.drawImage(0, 0, image);
    }
    tjhandle handle = tjInitCompress();
    if (!handle)
        return std::nullopt;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(),
                                   TJPF_RGB, &buffer, &size, TJSAMP_444, quality, TJFLAG_ACCURATEDCT);
    std::optional<QByteArray> result;
    if (status == 0 && buffer && size > 0)
        result = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    tjFree(buffer);
    tjDestroy(handle);
    return result;
}

std::optional<QByteArray> CropImageRenderer::render(const QImage &source, const CropRequest &request)
{
    const std::optional<QImage> image = cropped(source, request);
    if (!image)
        return std::nullopt;
    return encodeJpeg(*image);
}

} // namespace vantrel
