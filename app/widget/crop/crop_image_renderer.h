#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <optional>

namespace vantrel {

// What the crop editor settled on: quarter turns to the left, a mirror, and
// the crop rectangle in the turned and mirrored picture's pixels.
struct CropRequest
{
    int leftTurns = 0;
    bool flipped = false;
    QRectF crop;
};

// Turns the editor's state into the result: the cropped picture, scaled
// down to fit 1500 x 1500 when larger, on white where it was transparent,
// as JPEG at quality 95 without chroma subsampling. Pure: runs in a worker.
class CropImageRenderer
{
public:
    static constexpr int kMaxSide = 1500;
    static constexpr int kQuality = 95;

    // The picture as the editor shows it (turned, mirrored).
    static QImage oriented(const QImage &source, int leftTurns, bool flipped);
    // Nothing when the source is empty or the crop leaves no pixel.
    static std::optional<QImage> cropped(const QImage &source, const CropRequest &request);
    // Nothing when the picture is empty or the encoder fails.
    static std::optional<QByteArray> encodeJpeg(const QImage &image, int quality = kQuality);
    static std::optional<QByteArray> render(const QImage &source, const CropRequest &request);
};

} // namespace vantrel
