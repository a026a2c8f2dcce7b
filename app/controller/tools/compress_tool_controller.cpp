/*
 * Re-encodes a list of photos into a size-limited copy of each, several at a time on a shared
 * thread pool. The list, settings and counts belong to the controller; a worker gets a copy of one
 * item and hands back an outcome with the output path or the failure. The run feeds itself:
 * start() calls compress(), which fills the free slots, and the completion of each photo stores
 * its result and calls compress() again. Item status is the only record of progress. List and
 * settings change only in the idle state, which keeps the indexes held by pending completions
 * valid.
 */
#include "controller/tools/compress_tool_controller.h"

#include "platform/background_work.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/file/file_names.h"
#include "utils/file/safe_file_writer.h"
#include "utils/image/exif_util.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/photo_decoder.h"
#include "utils/image/photo_prepare.h"
#include "utils/image/png_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cerrno>

namespace vantrel {

namespace {

Q_LOGGING_CATEGORY(lcCompress, "vantrel.compress", QtWarningMsg)

// JPEG takes grey or RGB: an alpha channel is dropped.
DecodedImage compressWithoutAlpha(DecodedImage image)
{
    // Two channels are grey with alpha and four are RGB with alpha; one and three pass through
    // untouched. Alpha comes last in each pixel, so copying the first channels - 1 bytes drops it:
    // 10 20 30 255 becomes 10 20 30.
    if (image.channels != 2 && image.channels != 4)
        return image;
    const int kept = image.channels - 1;
    // Width is widened to qsizetype before multiplying, so the byte count of a large photo does
    // not overflow int.
    QByteArray pixels(qsizetype(image.width) * image.height * kept, Qt::Uninitialized);
    const char *from = image.pixels.constData();
    char *to = pixels.data();
    const qsizetype count = qsizetype(image.width) * image.height;
    for (qsizetype i = 0; i < count; ++i, from += image.channels, to += kept)
        std::copy(from, from + kept, to);
    image.pixels = std::move(pixels);
    image.channels = kept;
    return image;
}

struct CompressOutcome
{
    QString output;
    // Starts as a failure, so an outcome counts as ok only after a step has explicitly reported
    // none.
    FileFailure failure = FileFailure::writeFailed;
    bool ok() const { return failure == FileFailure::none; }
};

} // namespace

std::optional<QByteArray> compressImage(const CompressItem &item, FileFailure *why)
{
    // Gives the code below one reference to write to, whether or not the caller passed `why`.
    FileFailure ignored = FileFailure::none;
    FileFailure &failure = why ? *why : ignored;
    failure = FileFailure::notAPicture;
    try {
        std::optional<QByteArray> read = PhotoDecoder::readFile(item.path, &failure);
        if (!read)
            return std::nullopt;
        QByteArray bytes = std::move(*read);
        read.reset();
        // Taken now because bytes is cleared before encoding, and the result is compared with this
        // size at the end.
        const qint64 fileSize = bytes.size();
        const bool pngOut = PhotoPrepare::extensionOf(item.name) == QLatin1String("png");
        // The one rule of every tool: the header first, then the decode.
        const std::optional<PhotoDecoder::Header> header = PhotoDecoder::readHeader(bytes, &failure);
        if (!header)
            return std::nullopt;
        const bool jpegIn = header->format == "jpeg";
        // Both flags are off for PNG output, where the EXIF fields are not used.
        const PhotoMetadata meta = ExifUtil::readMetadata(bytes, !pngOut, !pngOut);

        // The limit holds for the upright photo, as it is seen.
        std::optional<DecodedImage> stored;
        const QSize storedSize = header->stored;
        // Other formats are decoded in full before the target size is worked out; a JPEG waits,
        // since its decode can make use of the target.
        if (!jpegIn) {
            stored = PhotoDecoder::decode(bytes, 0, 0, &failure);
            if (!stored)
                return std::nullopt;
        }
        // The pixel count is the same either way up, but target must have upright axes for the
        // resize below. A photo stored 6000 x 4000 with orientation 6 is 4000 x 6000 upright, and
        // at 24 megapixels it exceeds a 5-megapixel limit.
        const QSize upright = ImageScaler::orientedSize(storedSize, meta.orientation);
        const QSize target = ImageScaler::limitedSize(upright, item.maxPixels);
        const bool resized = target != upright;
        if (jpegIn) {
            // The decoder scales down in the DCT as far as the target allows.
            const QSize storedTarget =
                resized ? ImageScaler::orientedSize(target, meta.orientation) : QSize(0, 0);
            // The decoder works on the stored axes, so the upright target was turned back for it.
            // 0 x 0 is passed when nothing is to be resized, as for the other formats.
            stored = PhotoDecoder::decode(bytes, storedTarget.width(), storedTarget.height(), &failure);
            if (!stored)
                return std::nullopt;
        }
        // The compressed input is released before the pixel buffers for turning and encoding are
        // made; up to kMaxParallel photos can be in memory at once.
        bytes.clear();
        // Decoded: what fails from here on is the encoding of the copy.
        failure = FileFailure::writeFailed;

        // Turned pixels lose the orientation entry; a PNG carries no EXIF,
        // so it is written upright.
        const bool turn = resized || (pngOut && meta.orientation != 1);
        // A JPEG copy that needs no resize keeps its stored pixels even when its orientation is
        // not 1: the whole EXIF goes along, and its orientation entry still tells viewers how to
        // turn it.
        DecodedImage image = turn ? ImageScaler::orientAndResize(*stored, meta.orientation, target.width(), target.height())
                                  : std::move(*stored);
        stored.reset();
        const QByteArray &exif = turn ? meta.exifWithoutOrientation : meta.exifWhole;
        if (!pngOut)
            image = compressWithoutAlpha(std::move(image));

        // The first pass uses the item's quality, the second the fixed smaller settings. Integer
        // division gives the PNG level: 60, 75 and 90 become 6, 7 and 9.
        const auto encode = [&](bool again) -> std::optional<QByteArray> {
            if (pngOut)
                return PngCodec::encode(image, again ? 6 : item.quality / 10, PngCodec::Filter::Paeth);
            const std::optional<QByteArray> jpeg =
                JpegCodec::encode(image, again ? 60 : item.quality,
                                  again ? JpegCodec::Chroma::Half420 : JpegCodec::Chroma::Full444);
            if (!jpeg)
                return std::nullopt;
            return ExifUtil::embedExif(*jpeg, exif);
        };
        std::optional<QByteArray> encoded = encode(false);
        // Only a result strictly larger than the source is tried again. If the second pass yields
        // nothing, the first result stays; if it succeeds, it replaces the first without another
        // size check.
        if (encoded && encoded->size() > fileSize)
            if (std::optional<QByteArray> again = encode(true))
                encoded = std::move(again);
        if (encoded)
            failure = FileFailure::none;
        return encoded;
    } catch (const std::exception &error) {
        qCDebug(lcCompress) << "not compressed:" << item.path << error.what();
    } catch (...) {
        qCDebug(lcCompress) << "not compressed:" << item.path;
    }
    return std::nullopt;
}

CompressToolController::CompressToolController(QObject *parent) : Controller(parent) {}

CompressToolController::~CompressToolController() = default;

QList<QPair<QString, int>> CompressToolController::qualityOptions()
{
    return {{QStringLiteral("低"), 60}, {QStringLiteral("中"), 75}, {QStringLiteral("高"), 90}};
}

QThreadPool *CompressToolController::pool()
{
    // Built once, on the first call, and shared by every controller, so two runs of ten photos
    // each still share kMaxParallel threads. As a child of qApp it is destroyed with the
    // application, and QThreadPool's destructor waits for running work.
    static QThreadPool *shared = [] {
        auto *p = new QThreadPool(qApp);
        p->setMaxThreadCount(kMaxParallel);
        return p;
    }();
    return shared;
}

void CompressToolController::setQuality(int quality)
{
    if (_state != idle || quality == _quality)
        return;
    _quality = quality;
    emit changed();
}

void CompressToolController::setSizeLimit(int megapixels)
{
    // Clamped before the comparison, so asking for 25 when the limit is already 20 changes nothing
    // and emits nothing.
    megapixels = std::clamp(megapixels, kMinSize, kMaxSize);
    if (_state != idle || megapixels == _sizeLimit)
        return;
    _sizeLimit = megapixels;
    emit changed();
}

void CompressToolController::setParallelCount(int count)
{
    count = std::clamp(count, 1, kMaxParallel);
    if (_state != idle || count == _parallelCount)
        return;
    _parallelCount = count;
    emit changed();
}

void CompressToolController::setDesPath(const QString &path)
{
    if (_state != idle || path.isEmpty())
        return;
    _desPath = path;
    emit changed();
}

void CompressToolController::push(const QStringList &files)
{
    if (_state != idle || files.isEmpty())
        return;
    // The batch in the order of the names, as people sort them (IMG_2
    // before IMG_10), whatever order a folder listing or a drop gave.
    QStringList sorted = files;
    // Only the new files are sorted; they go after the items already listed. Equal names from
    // different folders are ordered by their full paths.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        const QString nameA = QFileInfo(a).fileName();
        const QString nameB = QFileInfo(b).fileName();
        if (nameA != nameB)
            return FileNames::naturalLess(nameA, nameB);
        return FileNames::naturalLess(a, b);
    });
    for (const QString &path : sorted) {
        CompressItem item;
        item.path = path;
        item.name = QFileInfo(path).fileName();
        item.maxPixels = qint64(_sizeLimit) * 1000000;
        item.quality = _quality;
        _items.append(item);
    }
    emit changed();
}

void CompressToolController::deleteItem(int index)
{
    // Refused outside idle because a completion finds its item by index, and removing one would
    // shift those after it.
    if (_state != idle || index < 0 || index >= _items.size())
        return;
    _items.removeAt(index);
    emit changed();
}

int CompressToolController::getCompletedCount() const
{
    return int(std::count_if(_items.begin(), _items.end(),
                             [](const CompressItem &item) { return item.status == CompressItem::done; }));
}

int CompressToolController::failedCount() const
{
    return int(std::count_if(_items.begin(), _items.end(),
                             [](const CompressItem &item) { return item.status == CompressItem::failed; }));
}

int CompressToolController::finishedCount() const
{
    return getCompletedCount() + failedCount();
}

QStringList CompressToolController::failures() const
{
    QStringList lines;
    for (const CompressItem &item : _items)
        if (item.status == CompressItem::failed)
            lines << item.name + QStringLiteral("：") + item.error;
    return lines;
}

int CompressToolController::compressingCount() const
{
    return int(std::count_if(_items.begin(), _items.end(),
                             [](const CompressItem &item) { return item.status == CompressItem::compressing; }));
}

void CompressToolController::selectDesPath()
{
    // The choice goes through setDesPath(), which checks the state again: a folder picked after
    // the run has started, or an empty path, is ignored.
    FileDialogs *dialogs = platform::fileDialogs();
    if (_state != idle || !dialogs)
        return;
    dialogs->openFolder(QStringLiteral("导出位置"), _desPath, this,
                                        [this](const QString &path) { setDesPath(path); });
}

QString CompressToolController::start()
{
    if (_state != idle)
        return {};
    if (_items.isEmpty())
        return QStringLiteral("没有需要压缩的图片");
    if (_desPath.isEmpty())
        return QStringLiteral("未选择压缩图片保存的位置");
    // Overwrites what push() stored. A photo added at a limit of 5 and started at 8 gets maxPixels
    // 8000000.
    for (CompressItem &item : _items) {
        item.maxPixels = qint64(_sizeLimit) * 1000000;
        item.quality = _quality;
    }
    compress();
    return {};
}

void CompressToolController::compress()
{
    // Completions still arrive after closing; returning here keeps them from starting another
    // photo.
    if (_state == closed || _state == finished)
        return;
    // A destination removed during the run is made again.
    const QString folder = QDir(_desPath).filePath(outputFolderName());
    // A failure here is only logged; the run goes on and each photo reports its own outcome.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        qCDebug(lcCompress) << "cannot create" << folder;
    if (_state != running)
        _setState(running);
    int busy = compressingCount();
    // With five photos and three slots, the first call starts photos 0 to 2. Each completion then
    // finds two busy and starts one more, until none is queued.
    for (int i = 0; i < _items.size() && busy < _parallelCount; ++i) {
        if (_items[i].status != CompressItem::queued)
            continue;
        _compressItem(i);
        ++busy;
    }
    // Both conditions matter: the last queued photo may have been started while others are still
    // in workers, so the run ends only with the final completion.
    if (busy == 0 && finishedCount() == _items.size())
        _setState(finished);
}

void CompressToolController::_compressItem(int index)
{
    CompressItem &item = _items[index];
    // Set before the worker starts, so compressingCount() includes this photo and a later scan
    // does not pick it again.
    item.status = CompressItem::compressing;
    emit itemChanged(index);
    const QString folder = QDir(_desPath).filePath(outputFolderName());
    // exiv2 is prepared on this thread before a worker reads metadata.
    ExifUtil::initialize();
    // The worker writes its own file: a photo in hand is finished and written
    // even when the dialog has closed meanwhile.
    QFuture<CompressOutcome> work = QtConcurrent::run(pool(), [item, folder] {
        CompressOutcome outcome;
        const std::optional<QByteArray> bytes = compressImage(item, &outcome.failure);
        if (!bytes)
            return outcome;
        const SafeFileWriter::Outcome written = SafeFileWriter().writeBytes(*bytes, folder, item.name);
        if (!written.ok())
            qCDebug(lcCompress) << "not written:" << item.name << written.error;
        outcome.failure = written.failure;
        outcome.output = written.ok() ? written.path : QString();
        return outcome;
    });
    BackgroundWork::whenReady(this, std::move(work), [this, index](const CompressOutcome &outcome) {
        if (index >= _items.size())
            return;
        // The status must change before compress() is called below: that frees the slot and lets
        // the last photo be counted as finished.
        _items[index].status = outcome.ok() ? CompressItem::done : CompressItem::failed;
        _items[index].output = outcome.output;
        _items[index].error = FileFailures::text(outcome.failure);
        emit itemChanged(index);
        compress();
    });
}

void CompressToolController::_setState(int state)
{
    if (_state == state)
        return;
    _state = state;
    emit changed();
}

void CompressToolController::onClose()
{
    // Assigned directly, so changed() is not emitted. Since closed is not idle, the setters,
    // push() and start() refuse from here on too.
    _state = closed;
}

} // namespace vantrel
