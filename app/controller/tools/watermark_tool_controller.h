#pragma once

#include "platform/controller.h"

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

// The watermark tool ("批量水印"): the batch, one text or picture mark with
// its opacity, angle and layout, the preview's tiled overlay, and the export,
// which marks one photo at a time in a worker and writes it into
// desPath + "/水印" without replacing any file (JPEG at quality 100, PNG
// photos as PNG). The preview reports its laid-out sizes here; the export
// waits until it has one. Closing stops the export before its next photo.
class WatermarkToolController : public Controller
{
    Q_OBJECT
public:
    enum Status
    {
        cancelled = -1,
        idle = 0,
        exporting = 1,
        finished = 2,
    };
    enum WaterType
    {
        textMark = 1,
        imageMark = 2,
    };
    enum DisplayType
    {
        single = 1, // "自定义"
        tiled = 2,  // "平铺"
    };

    static constexpr qint64 kMaxImageBytes = 2097152;
    static QString outputFolderName() { return QStringLiteral("水印"); }
    // The four colours offered.
    static QStringList swatches();
    // The RGB the marks are drawn in: white unless the text reads as a colour.
    static quint32 rgbOf(const QString &hex);

    explicit WatermarkToolController(QObject *parent = nullptr);
    ~WatermarkToolController() override;

    const QStringList &photos() const { return _photos; }
    int currentIndex() const { return _currentIndex; }
    QString currentPhoto() const;
    int waterType() const { return _waterType; }
    QString waterText() const { return _waterText; }
    QString waterTextColor() const { return _waterTextColor; }
    int waterTextSize() const { return _waterTextSize; }
    int waterImageSize() const { return _waterImageSize; }
    int angle() const { return _angle; }
    int opacity() const { return _opacity; }
    int displayType() const { return _displayType; }
    QString waterImage() const { return _waterImage; }
    QString desPath() const { return _desPath; }
    int status() const { return _status; }
    std::optional<QPointF> markOffset() const { return _markOffset; }
    bool overlayLoading() const { return _overlayLoading; }
    QByteArray overlayBytes() const { return _overlayBytes; }
    std::optional<QSizeF> photoSize() const { return _photoSize; }
    // Photos handled so far, the failed ones among them, and those as "name：why".
    int doneCount() const { return _doneCount; }
    int failedCount() const { return int(_failures.size()); }
    const QStringList &failures() const { return _failures; }

    void changeWaterType(int type);
    void changeWaterText(const QString &text);
    void changeWaterTextSize(int size);
    void changeWaterTextColor(const QString &hex);
    void changeWaterImageSize(int size);
    void changeAngle(int angle);
    void changeOpacity(int opacity);
    void changeDisplayType(int type);
    void setMarkOffset(std::optional<QPointF> offset);
    void selectDesPath();
    void setDesPath(const QString &path);
    void addPhotos(const QStringList &files);
    void removeCurrent();
    void changeIndex(int index);
    // A picture of at most 2 MiB becomes the mark; else the error to show.
    QString setWaterImage(const QString &path);
    void selectWaterImage(std::function<void(const QString &error)> refused);

    // What the preview measured, in preview pixels (zero when not laid out).
    void setPreviewArea(QSizeF area);
    void setShownPhotoSize(QSizeF size);
    void setMarkImageSize(QSizeF size);
    QSizeF previewArea() const { return _area; }
    QSizeF shownPhotoSize() const { return _shownPhoto; }

    // Renders the tiled overlay for the shown photo; only the newest
    // request's result is kept.
    void updateWatermarkData();

    // "导出": the error to show, or an empty text when the export started.
    QString addWatermark();

    void onClose() override;

    // The export's settings, read when it starts.
    struct Job;

signals:
    void changed();

private:
    void _waitForPreview();
    void _exportNext(int index);
    void _finishOverlay(quint64 generation, const QByteArray &png);

    QStringList _photos;
    int _currentIndex = 0;
    int _waterType = textMark;
    QString _waterText;
    QString _waterTextColor = QStringLiteral("FFFFFF");
    int _waterTextSize = 20;
    int _waterImageSize = 100;
    int _angle = 45;
    int _opacity = 50;
    int _displayType = single;
    QString _waterImage;
    QString _desPath;
    int _status = idle;
    std::optional<QPointF> _markOffset;
    bool _overlayLoading = false;
    QByteArray _overlayBytes;
    std::optional<QSizeF> _photoSize;
    int _doneCount = 0;
    QStringList _failures;
    quint64 _overlayGeneration = 0;

    QSizeF _area;
    QSizeF _shownPhoto;
    QSizeF _markImage;

    std::shared_ptr<Job> _job;
};

} // namespace vantrel
