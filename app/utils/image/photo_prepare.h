#pragma once

#include "utils/file/file_failure.h"
#include "utils/image/decoded_image.h"
#include "utils/image/image_file.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// Turns a photo into the bytes that go to cloud storage: below quality 100
// it is decoded upright, scaled to the pixel limit and re-encoded until it
// is no larger than the file and at most 20 MiB; files of 2 MiB or less keep
// their own bytes. Pure computations; the asynchronous forms run them in a
// worker and answer on the context's thread.
class PhotoPrepare
{
public:
    // What preparation needs of an upload item.
    struct Request
    {
        QString filePath;
        QString name;         // base name; its extension picks the decoder
        qint64 fileSize = 0;  // the file's length as the producer measured it
        int quality = 90;     // 1 to 99 here; 100 puts the file unchanged elsewhere
        qint64 maxPixels = 0; // the item's pixel limit
    };

    // Outcome of an encoding with the quality descent: the first result
    // that fits (no larger than the file, at most 20 MiB), else the smallest.
    struct Encoded
    {
        QByteArray bytes;
        bool fits = false;
    };

    static constexpr qint64 kMaxUploadBytes = 20 * 1024 * 1024;
    static constexpr qint64 kKeepAsIsBytes = 2 * 1024 * 1024;
    static constexpr int kPngLevel = 9;

    // Nothing when the photo does not decode (PhotoDecoder::check: nothing
    // of a cut, corrupt or unknown file goes up) or cannot be read; `why`
    // then says which.
    static std::optional<ImageFile> compressImage(const Request &item, FileFailure *why = nullptr);
    static std::optional<ImageFile> compressBytes(const QByteArray &bytes, const Request &item,
                                                  FileFailure *why = nullptr);
    struct Outcome
    {
        std::optional<ImageFile> file;
        FileFailure failure = FileFailure::none;
    };
    static void compressImageAsync(Request item, QObject *context, std::function<void(Outcome)> callback);

    // JPEG: quality, then 10 lower each time, ending at 1; every result
    // carries exifBlock. PNG: one encoding at the strongest level (a lower
    // level only makes the file bigger). Empty bytes when the encoder fails.
    static Encoded reEncode(const DecodedImage &image, const QByteArray &exifBlock, qint64 fileSize,
                            const QString &extension, int quality);

    // Decodes JPEG, PNG and the formats Qt's image readers know; nothing on any failure.
    static std::optional<DecodedImage> decodeImage(const QByteArray &bytes);

    // The displayed pixel size of a file: from its header (quarter turns
    // swap the sides), else by decoding it. Nothing when neither works.
    static std::optional<QSize> getSize(const QString &path);
    static std::optional<QSize> getSizeOfBytes(const QByteArray &bytes);
    static void getSizeAsync(QString path, QObject *context, std::function<void(std::optional<QSize>)> callback);

    // The part of a name after its last ".", in lower case.
    static QString extensionOf(const QString &name);
};

} // namespace vantrel
