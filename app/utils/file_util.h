#pragma once

#include "utils/file/file_failure.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantrel {

// Finds the photos under a folder and removes files.
class FileUtil
{
public:
    struct Scan
    {
        bool ok = false;             // false: the folder itself could not be listed
        QString error;               // why, when not ok
        QStringList files;           // paths, depth first in listing order
        QStringList skippedFolders;  // sub-folders that could not be listed
    };
    using ScanCallback = std::function<void(const Scan &)>;

    // The JPEG, PNG and RAW files under a folder at any depth; folder links
    // are not followed. Runs in a worker; the callback runs on the UI thread
    // unless the context is gone.
    static void getAllFiles(const QString &folder, QObject *context, ScanCallback callback);
    // The same walk, keeping JPEG and PNG files only.
    static void getAllJpegFiles(const QString &folder, QObject *context, ScanCallback callback);

    // The walks themselves, for callers that already run in a worker.
    static Scan scanAllFiles(const QString &folder);
    static Scan scanJpegFiles(const QString &folder);

    // Removes a file in-process. Answers whether the file is gone afterwards
    // (a missing file is gone; a folder is never removed).
    static bool deleteFile(const QString &path);

    // Writes the text as UTF-8 through a temporary file renamed into place,
    // so a failed write leaves any earlier file as it was.
    static bool writeText(const QString &path, const QString &text);
    // The same for bytes.
    static bool writeBytes(const QString &path, const QByteArray &bytes);
    // The same, answering why it failed (FileFailure::none when written).
    static FileFailure saveBytes(const QString &path, const QByteArray &bytes);
};

} // namespace vantrel
