#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vantrel {

// A marked photo at its own pixel size (premultiplied 32-bit pixels); a null
// image when the drawing could not be made.
struct RawImageData
{
    int width = 0;
    int height = 0;
    QImage pixels;
};

// Watermarks drawn with QPainter on a QImage: one text or picture mark at a
// point, or a grid of them over the whole canvas, every mark turned by the
// same angle about its own centre and drawn with alpha trunc(opacity × 255).
// Pure functions without state: the tool runs them in a worker thread.
class WaterMarkUtil
{
public:
    // The tile grid: mark box m (the larger whole side), cells cw × ch (both
    // at least 1), half counts R and C, and the 2R − 1 rows × 2C − 1 columns
    // of centres in drawing order (rows down from the middle, then up; in
    // each row columns right from the middle, then left).
    struct Grid
    {
        int m = 0;
        double cw = 0;
        double ch = 0;
        int rows = 0;    // R
        int columns = 0; // C
        QList<QPointF> centres;
    };
    static Grid grid(QSizeF canvas, QSizeF mark, double k);

    static int alphaOf(double opacity);

    // Preview pixels to photo pixels: the larger of W ÷ reference width and
    // H ÷ reference height, so marks keep the size the preview showed
    // whatever the photo's proportions. 0 for a reference without area.
    static double photoScale(QSizeF photo, QSizeF reference);

    // A photo or picture file decoded upright (its EXIF orientation
    // applied), scaled to exactly targetWidth when one is given. Null when it
    // cannot be read or decoded.
    static QImage loadImageByFile(const QString &path, std::optional<int> targetWidth = std::nullopt);
    static QImage loadImageByBytes(const QByteArray &bytes, std::optional<int> targetWidth = std::nullopt);

    // The photo with its marks; nothing when the photo or the mark picture
    // cannot be decoded or the reference has no area. colour: its alpha is
    // ignored; angle in degrees, clockwise; offset in preview pixels from
    // the photo's centre.
    static std::optional<RawImageData> addSingleTextMark(QColor colour, const QString &text, const QString &photoPath,
                                                         std::optional<QPointF> offset, QSizeF reference, int angle,
                                                         double fontSize, double opacity);
    static std::optional<RawImageData> addSingleImageMark(const QString &photoPath, const QString &markPath,
                                                          std::optional<QPointF> offset, QSizeF reference, int angle,
                                                          double markWidth, double opacity);
    static std::optional<RawImageData> addMultiTextMark(QColor colour, const QString &text, const QString &photoPath,
                                                        QSizeF reference, int angle, double fontSize, double opacity);
    static std::optional<RawImageData> addMultiImageMark(const QString &photoPath, const QString &markPath,
                                                         QSizeF markSize, QSizeF reference, int angle, double opacity);

    // The grid alone on a transparent canvas of trunc(W) × trunc(H), as PNG
    // bytes; empty when nothing could be drawn.
    static QByteArray addEmptyTextMark(QColor colour, const QString &text, QSizeF canvas, int angle, double fontSize,
                                       double opacity);
    static QByteArray addEmptyImageMark(const QByteArray &markBytes, QSizeF markSize, QSizeF canvas, int angle,
                                        double opacity);

    // The marked photo as JPEG at quality 100 without metadata; empty on failure.
    static QByteArray getJpgData(const RawImageData &data);
    // The marked photo as PNG (straight alpha); empty on failure.
    static QByteArray getPngData(const RawImageData &data);

    // The laid-out size of a text in the default font at a pixel size.
    static QSizeF textSize(const QString &text, double fontSize);
};

} // namespace vantrel
