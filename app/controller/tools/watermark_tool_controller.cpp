/*
 * Holds the watermark tool's settings, renders the overlay for the tiled preview and exports
 * marked copies of the chosen photos. Setters limit their values and emit changed();
 * updateWatermarkData() renders the overlay in the background and numbers each rendering so that
 * late ones can be told apart. addWatermark() copies the settings into a job, _waitForPreview()
 * adds the sizes that depend on the preview, and _exportNext() then handles one photo after
 * another. watermarkOne() does the work for a photo on a worker and reads the job alone, not the
 * controller.
 */
#include "controller/tools/watermark_tool_controller.h"

#include "platform/background_work.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/file/safe_file_writer.h"
#include "utils/color_util.h"
#include "utils/image/exif_util.h"
#include "utils/image/photo_decoder.h"
#include "utils/image/photo_prepare.h"
#include "utils/water_mark_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cerrno>

namespace vantrel {

namespace {

// Warnings are the lowest level shown by default, so the debug lines below appear only when
// logging rules switch this category on.
Q_LOGGING_CATEGORY(lcWatermark, "vantrel.watermark", QtWarningMsg)

// On the long work's own threads: a batch does not hold the global pool,
// whose threads Qt's painting waits on, and the threads that drew the text
// end a while after the batch, and their fonts with them.
template <typename T, typename Work>
void watermarkInWorker(QObject *context, Work work, std::function<void(T)> done)
{
    // Called before the work is handed over, so it has been through before the worker starts.
    ExifUtil::initialize();
    BackgroundWork::whenReady(context, BackgroundWork::run(std::move(work)),
                              [done = std::move(done)](T result) { done(std::move(result)); });
}

// The pixel size of a picture file; empty when it does not decode.
QSizeF watermarkPictureSize(const QString &path)
{
    const std::optional<QSize> size = PhotoPrepare::getSize(path);
    return size ? QSizeF(*size) : QSizeF();
}

} // namespace

// The settings of one export, copied so that the worker does not read members the user can still
// change. addWatermark() fills most fields; reference, markWidth and markSize follow in
// _waitForPreview(). Once _exportNext() runs, nothing changes it.
struct WatermarkToolController::Job
{
    int waterType = textMark;
    int displayType = single;
    QString text;
    QColor colour;
    int textSize = 20;
    int angle = 0;
    // A share from 0 to 1, while the controller holds percent: 50 becomes 0.5.
    double opacity = 0.5;
    QString image;
    // Used for single marks only; the tiled drawing calls do not take it.
    std::optional<QPointF> offset;
    // The area the mark's sizes relate to: the preview's area, or three times that for a tiled
    // picture.
    QSizeF reference;
    // Set for a single picture mark only.
    double markWidth = 0;
    // Set for a tiled picture mark only; empty when the picture's size could not be read.
    QSizeF markSize;
    QString folder;
    QStringList photos;
};

namespace {

FileFailure watermarkOne(const WatermarkToolController::Job &job, const QString &photo);

} // namespace

QStringList WatermarkToolController::swatches()
{
    return {QStringLiteral("FFFFFF"), QStringLiteral("62A3FF"), QStringLiteral("5DCF66"), QStringLiteral("FB6157")};
}

quint32 WatermarkToolController::rgbOf(const QString &hex)
{
    // Text that is no colour falls back to white. The mask drops all but the lowest 24 bits:
    // 0xFF62A3FF becomes 0x62A3FF.
    return ColorUtil::hexToInt(hex).value_or(0xFFFFFFFFu) & 0xFFFFFFu;
}

WatermarkToolController::WatermarkToolController(QObject *parent) : Controller(parent) {}

WatermarkToolController::~WatermarkToolController() = default;

QString WatermarkToolController::currentPhoto() const
{
    return _currentIndex >= 0 && _currentIndex < _photos.size() ? _photos[_currentIndex] : QString();
}

void WatermarkToolController::changeWaterType(int type)
{
    // A value that is not imageMark counts as textMark, so the rest of the code has just two cases
    // to handle.
    _waterType = type == imageMark ? imageMark : textMark;
    emit changed();
    updateWatermarkData();
}

void WatermarkToolController::changeWaterText(const QString &text)
{
    // Like the setters for size, colour, angle and opacity, this one only emits changed(). A tiled
    // overlay is rendered anew by a call of updateWatermarkData().
    _waterText = text.left(20);
    emit changed();
}

void WatermarkToolController::changeWaterTextSize(int size)
{
    _waterTextSize = std::clamp(size, 8, 60);
    emit changed();
}

void WatermarkToolController::changeWaterTextColor(const QString &hex)
{
    _waterTextColor = hex.left(6);
    emit changed();
}

void WatermarkToolController::changeWaterImageSize(int size)
{
    // Percent, with 100 standing for a width of 360 in tiled marks: the limits 10 and 300 give
    // widths of 36 and 1080.
    _waterImageSize = std::clamp(size, 10, 300);
    emit changed();
}

void WatermarkToolController::changeAngle(int angle)
{
    _angle = std::clamp(angle, 0, 360);
    emit changed();
}

void WatermarkToolController::changeOpacity(int opacity)
{
    _opacity = std::clamp(opacity, 0, 100);
    emit changed();
}

void WatermarkToolController::changeDisplayType(int type)
{
    type = type == tiled ? tiled : single;
    // Choosing the current type again does not start another rendering.
    if (type == _displayType)
        return;
    _displayType = type;
    emit changed();
    updateWatermarkData();
}

void WatermarkToolController::setMarkOffset(std::optional<QPointF> offset)
{
    _markOffset = offset;
    emit changed();
}

void WatermarkToolController::selectDesPath()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (_status != idle || !dialogs)
        return;
    dialogs->openFolder(QStringLiteral("导出位置"), _desPath, this,
                                        [this](const QString &path) { setDesPath(path); });
}

void WatermarkToolController::setDesPath(const QString &path)
{
    // Checked here as well as in selectDesPath(), because an export can start while the folder
    // dialog is open.
    if (_status != idle || path.isEmpty())
        return;
    _desPath = path;
    emit changed();
}

void WatermarkToolController::addPhotos(const QStringList &files)
{
    if (_status != idle || files.isEmpty())
        return;
    _photos << files;
    emit changed();
}

void WatermarkToolController::removeCurrent()
{
    if (_status != idle || _photos.isEmpty())
        return;
    // The index stays where it is, so the next photo moves into view. Only at the end does it step
    // back: of three photos with index 2, two remain and the index becomes 1.
    _photos.removeAt(std::clamp(_currentIndex, 0, int(_photos.size()) - 1));
    _currentIndex = _photos.isEmpty() ? 0 : std::min(_currentIndex, int(_photos.size()) - 1);
    emit changed();
}

void WatermarkToolController::changeIndex(int index)
{
    if (index == _currentIndex || index < 0 || index >= _photos.size())
        return;
    _currentIndex = index;
    emit changed();
}

QString WatermarkToolController::setWaterImage(const QString &path)
{
    // Relies on the order of the status values: exporting and those after it refuse a new picture.
    if (_status >= exporting || path.isEmpty())
        return {};
    const QFileInfo info(path);
    // Ignored without a message, so an empty return does not prove that the picture was taken
    // over.
    if (!info.isFile())
        return {};
    if (info.size() > kMaxImageBytes)
        return QStringLiteral("水印图片不能大于2MB");
    _waterImage = path;
    emit changed();
    updateWatermarkData();
    return {};
}

void WatermarkToolController::selectWaterImage(std::function<void(const QString &error)> refused)
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (_status >= exporting || !dialogs)
        return;
    OpenFilesOptions options;
    options.title = QStringLiteral("选择水印图");
    options.filters = {{QStringLiteral("jpg"),
                        {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("JPG"),
                         QStringLiteral("JPEG"), QStringLiteral("PNG")}}};
    options.multiple = false;
    // The status may have changed by the time the dialog answers; setWaterImage() tests it again.
    dialogs->openFiles(options, this, [this, refused = std::move(refused)](const QStringList &paths) {
        if (paths.isEmpty())
            return;
        const QString error = setWaterImage(paths.first());
        if (!error.isEmpty() && refused)
            refused(error);
    });
}

void WatermarkToolController::setPreviewArea(QSizeF area)
{
    // Stored without a signal: an export that waits for the area polls it in _waitForPreview().
    _area = area;
}

void WatermarkToolController::setShownPhotoSize(QSizeF size)
{
    _shownPhoto = size;
}

void WatermarkToolController::setMarkImageSize(QSizeF size)
{
    // The width of the mark picture as the preview shows it at 100 percent. A single picture mark
    // cannot be exported before it is known.
    _markImage = size;
}

void WatermarkToolController::updateWatermarkData()
{
    if (_displayType == single)
        return;
    // A default QSizeF has the size -1 by -1; it is turned into 0 by 0 so that no negative size
    // gets into _photoSize.
    const QSizeF shown = _shownPhoto.isValid() ? _shownPhoto : QSizeF(0, 0);
    _photoSize = shown;
    if (shown.width() <= 0)
        return;
    // From here on, results of earlier renderings no longer match and _finishOverlay() drops them.
    const quint64 generation = ++_overlayGeneration;
    _overlayBytes.clear();
    // Set before the cases below part, so each way out has to end in _finishOverlay(), also when
    // there is nothing to draw; otherwise the preview would go on loading.
    _overlayLoading = true;
    emit changed();
    // The values are copied into the lambdas, as the members can change while the worker draws.
    const double opacity = _opacity / 100.0;
    const int angle = _angle;
    if (_waterType == textMark) {
        if (_waterText.isEmpty()) {
            _finishOverlay(generation, {});
            return;
        }
        const QColor colour = QColor::fromRgb(rgbOf(_waterTextColor));
        watermarkInWorker<QByteArray>(
            this,
            [colour, text = _waterText, shown, angle, size = _waterTextSize, opacity] {
                return WaterMarkUtil::addEmptyTextMark(colour, text, shown, angle, size, opacity);
            },
            [this, generation](QByteArray png) { _finishOverlay(generation, png); });
        return;
    }
    if (_waterImage.isEmpty()) {
        _finishOverlay(generation, {});
        return;
    }
    watermarkInWorker<QByteArray>(
        this,
        [path = _waterImage, shown, angle, size = _waterImageSize, opacity] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QByteArray();
            const QByteArray bytes = file.readAll();
            // Measured from the bytes just read and not from the path, so size and drawing belong
            // to the same content even if the file is replaced meanwhile.
            const std::optional<QSize> pixels = PhotoPrepare::getSizeOfBytes(bytes);
            if (!pixels || pixels->width() <= 0)
                return QByteArray();
            // The height follows the picture's proportions: at size 50 the width is 180, and a
            // picture of 400 by 200 pixels gives a mark of 180 by 90.
            const double width = size / 100.0 * 360;
            const QSizeF mark(width, double(pixels->height()) / pixels->width() * width);
            // The area is tripled for pictures but not for text. _waitForPreview() triples its
            // reference in the same case; the two factors have to match for preview and export to
            // look alike.
            return WaterMarkUtil::addEmptyImageMark(bytes, mark, shown * 3, angle, opacity);
        },
        [this, generation](QByteArray png) { _finishOverlay(generation, png); });
}

void WatermarkToolController::_finishOverlay(quint64 generation, const QByteArray &png)
{
    // An older rendering that ends after a newer one was asked for is dropped.
    if (generation != _overlayGeneration)
        return;
    _overlayBytes = png;
    _overlayLoading = false;
    emit changed();
}

QString WatermarkToolController::addWatermark()
{
    // Returns no message, just as a successful start does.
    if (_status != idle)
        return {};
    if (_photos.isEmpty())
        return QStringLiteral("没有需要添加水印的照片");
    // Text made of spaces alone would leave no visible mark, so it is refused like an empty one.
    if (_waterType == textMark && _waterText.trimmed().isEmpty())
        return QStringLiteral("请输入水印文字");
    if (_waterType == imageMark && _waterImage.isEmpty())
        return QStringLiteral("请添加水印图片");
    if (_desPath.isEmpty())
        return QStringLiteral("请选择照片导出的位置");
    _status = exporting;
    _doneCount = 0;
    _failures.clear();
    emit changed();
    // A new object for each export instead of reusing the old one, which a worker may still hold.
    _job = std::make_shared<Job>();
    _job->waterType = _waterType;
    _job->displayType = _displayType;
    _job->text = _waterText;
    _job->colour = QColor::fromRgb(rgbOf(_waterTextColor));
    _job->textSize = _waterTextSize;
    _job->angle = _angle;
    _job->opacity = _opacity / 100.0;
    _job->image = _waterImage;
    _job->offset = _markOffset;
    _job->folder = QDir(_desPath).filePath(outputFolderName());
    _job->photos = _photos;
    // A folder that cannot be made is only logged here. The export goes on, and the result of each
    // photo's write decides what is reported.
    if (!QFileInfo(_job->folder).isDir() && !QDir().mkpath(_job->folder))
        qCDebug(lcWatermark) << "cannot create" << _job->folder;
    _waitForPreview();
    return {};
}

void WatermarkToolController::_waitForPreview()
{
    // onClose() may have cancelled the export between two polls; this ends the waiting.
    if (_status != exporting)
        return;
    // The reference is the preview's laid-out area: without one the marks
    // would have no scale, so the export waits for it.
    const bool pictureSingle = _job->waterType == imageMark && _job->displayType == single;
    if (_area.width() <= 0 || _area.height() <= 0 || (pictureSingle && _markImage.width() <= 0)) {
        // Asks again every 50 ms until the preview has been laid out. The timer is bound to this
        // object and ends with it.
        QTimer::singleShot(50, this, [this] { _waitForPreview(); });
        return;
    }
    _job->reference = _area;
    if (_job->waterType == imageMark) {
        if (_job->displayType == single) {
            // Scaled from the width seen in the preview: 200 wide at size 50 gives 100, measured
            // against the preview's area as reference.
            _job->markWidth = _markImage.width() * _waterImageSize / 100.0;
        } else {
            const QSizeF pixels = watermarkPictureSize(_job->image);
            const double width = _waterImageSize / 100.0 * 360;
            // The same formula as in updateWatermarkData(), so a tile has the same size in the
            // preview and in the export.
            _job->markSize = pixels.width() > 0 ? QSizeF(width, pixels.height() / pixels.width() * width) : QSizeF();
            _job->reference = _area * 3;
        }
    }
    _exportNext(0);
}

void WatermarkToolController::_exportNext(int index)
{
    // After a cancel the photo in progress still runs to its end, but no further one is started.
    if (_status != exporting)
        return;
    if (index >= _job->photos.size()) {
        _status = finished;
        emit changed();
        return;
    }
    // The worker shares ownership, so the job outlives the controller if that goes while a photo
    // is being drawn.
    std::shared_ptr<const Job> job = _job;
    const QString photo = job->photos[index];
    watermarkInWorker<FileFailure>(
        this, [job, photo] { return watermarkOne(*job, photo); },
        [this, index, photo](FileFailure failure) {
            // Counts failed photos too, so the count reaches the number of photos when the batch
            // runs to its end.
            ++_doneCount;
            if (failure != FileFailure::none)
                _failures << FileFailures::line(QFileInfo(photo).fileName(), failure);
            emit changed();
            // The next photo starts only after this result, so no more than one photo of the batch
            // is in memory at a time.
            _exportNext(index + 1);
        });
}

void WatermarkToolController::onClose()
{
    // Only a running export becomes cancelled; a finished one keeps its status.
    if (_status == exporting)
        _status = cancelled;
    // Makes a rendering still under way stale, so its result is not taken in after the close.
    ++_overlayGeneration;
}

namespace {

FileFailure watermarkOne(const WatermarkToolController::Job &job, const QString &photo)
{
    // An exception ends here as this photo's failure, so one bad file does not stop the batch.
    try {
        const QFileInfo info(photo);
        // A path that exists but is no file, such as a folder, is reported as unreadable and not
        // as missing.
        if (!info.isFile())
            return info.exists() ? FileFailure::fileUnreadable : FileFailure::fileMissing;
        {
            QFile file(photo);
            // The file is opened only to learn why it cannot be read. errno is cleared first, or a
            // value left by an earlier call could be reported; the block closes the file before
            // the drawing starts.
            errno = 0;
            if (!file.open(QIODevice::ReadOnly))
                return FileFailures::ofRead(errno);
        }
        std::optional<RawImageData> data;
        using C = WatermarkToolController;
        if (job.waterType == C::textMark && job.displayType == C::single)
            data = WaterMarkUtil::addSingleTextMark(job.colour, job.text, photo, job.offset, job.reference, job.angle,
                                                    job.textSize, job.opacity);
        else if (job.waterType == C::textMark)
            data = WaterMarkUtil::addMultiTextMark(job.colour, job.text, photo, job.reference, job.angle, job.textSize,
                                                   job.opacity);
        else if (job.displayType == C::single)
            data = WaterMarkUtil::addSingleImageMark(photo, job.image, job.offset, job.reference, job.angle,
                                                     job.markWidth, job.opacity);
        else
            data = WaterMarkUtil::addMultiImageMark(photo, job.image, job.markSize, job.reference, job.angle,
                                                    job.opacity);
        if (!data || data->pixels.isNull()) {
            // Why the photo did not decode, by the rule every tool shares.
            const FileFailure why = PhotoDecoder::checkFile(photo);
            // The photo itself passed the check, so the mark or the drawing failed; such cases are
            // listed as a failed write.
            return why == FileFailure::none ? FileFailure::writeFailed : why;
        }
        const QString name = QFileInfo(photo).fileName();
        // The copy keeps the photo's name, so its format follows the extension: PNG for "png",
        // JPEG for the others.
        const bool png = PhotoPrepare::extensionOf(name) == QLatin1String("png");
        const QByteArray bytes = png ? WaterMarkUtil::getPngData(*data) : WaterMarkUtil::getJpgData(*data);
        // Frees the decoded pixels, which can be far larger than the encoded bytes, before the
        // write begins.
        data.reset();
        if (bytes.isEmpty())
            return FileFailure::writeFailed;
        const SafeFileWriter::Outcome written = SafeFileWriter().writeBytes(bytes, job.folder, name);
        if (!written.ok())
            qCDebug(lcWatermark) << "not written:" << name << written.error;
        // Goes back to _exportNext(), which adds a line to the failures unless the value is none.
        return written.failure;
    } catch (...) {
        return FileFailure::notAPicture;
    }
}

} // namespace

} // namespace vantrel
