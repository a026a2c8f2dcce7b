/*
 * Connects the pick tool's photo list with the FTP receiver's events on the bus. onInit()
 * registers four listeners and onClose() removes them. The start event loads the JPEG files of the
 * save folder and sets off a scan of the folders below it; the transfer events then add, read or
 * drop single photos. Photos in sub-folders are kept as a set of paths, filled by both the scan
 * and the completed transfers, and are only counted.
 */
#include "controller/tools/pick/select_controller.h"

#include "utils/common_util.h"
#include "utils/file_util.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace vantrel {

SelectController::SelectController(QObject *parent) : LocalPhotoController(parent) {}

SelectController::~SelectController() = default;

void SelectController::onInit()
{
    LocalPhotoController::onInit();
    _ftpStartedId = bus().on(
        Events::ftpStarted, [this](const QVariant &folder) { onFtpStarted(folder.toString()); }, this);
    _ftpTransferCompleteId = bus().on(
        Events::ftpTransferComplete, [this](const QVariant &path) { onFtpTransferComplete(path.toString()); }, this);
    _ftpTransferStartedId = bus().on(
        Events::ftpTransferStarted,
        [this](const QVariant &path) {
            // Placeholders are made in FTP mode only, so a transfer running in the background does
            // not show up among photos of a chosen folder.
            if (_sourceType == sourceFtp && CommonUtil::isValidJpgFile(QFileInfo(path.toString()).fileName()))
                addIncoming(path.toString());
        },
        this);
    _ftpTransferDroppedId = bus().on(
        Events::ftpTransferDropped, [this](const QVariant &path) { dropIncoming(path.toString()); }, this);
}

void SelectController::onClose()
{
    LocalPhotoController::onClose();
    bus().off(_ftpStartedId);
    bus().off(_ftpTransferCompleteId);
    bus().off(_ftpTransferStartedId);
    bus().off(_ftpTransferDroppedId);
    _ftpStartedId = 0;
    _ftpTransferCompleteId = 0;
    _ftpTransferStartedId = 0;
    _ftpTransferDroppedId = 0;
}

void SelectController::setSourceType(int type)
{
    if (_sourceType == type)
        return;
    _sourceType = type;
    // Raising the scan number makes the answer of a scan still running stale; otherwise it would
    // fill the set again after FTP mode was left.
    if (type != sourceFtp) {
        ++_subfolderScan;
        _subfolderPaths.clear();
    }
    notify();
}

QMap<QString, int> SelectController::subfolderPhotos() const
{
    QMap<QString, int> counts;
    if (_sourceType != sourceFtp || !folderPath())
        return counts;
    // With the save folder /s, the photo /s/DCIM/100/a.jpg is counted under "DCIM/100".
    const QDir save(*folderPath());
    for (const QString &path : _subfolderPaths)
        ++counts[save.relativeFilePath(QFileInfo(path).absolutePath())];
    return counts;
}

void SelectController::_scanSubfolders(const QString &folder)
{
    // The answer compares this number with the current one: if scan 2 starts before scan 1
    // answers, the answer of scan 1 is dropped.
    const quint64 scan = ++_subfolderScan;
    _subfolderPaths.clear();
    FileUtil::getAllJpegFiles(folder, this, [this, scan, folder](const FileUtil::Scan &found) {
        if (scan != _subfolderScan || isClosed())
            return;
        const QString top = QFileInfo(folder).absoluteFilePath();
        // Files directly in the folder are in the list already. The others go into the set as
        // absolute paths, the same form onFtpTransferComplete() uses, so a photo that arrives
        // during the scan is counted once.
        for (const QString &path : found.files)
            if (QFileInfo(path).absolutePath() != top)
                _subfolderPaths.insert(QFileInfo(path).absoluteFilePath());
        if (!_subfolderPaths.isEmpty())
            notify();
    });
}

void SelectController::onFtpStarted(const QString &folder)
{
    // A folder the user chose has priority: the receiver's start does not replace its photos.
    if (isClosed() || _sourceType == sourceFolder || !_isPageOpen || folder.isEmpty())
        return;
    // Emitted before the mode changes, so a listener still reads sourceNone.
    if (_sourceType == sourceNone)
        emit ftpTookOver();
    // A restart of the receiver on the folder already shown keeps the picks.
    const bool keepMarks = _sourceType == sourceFtp && folderPath() == folder;
    // Set after keepMarks has looked at the old mode, and directly: setSourceType() would notify
    // the views before the new photos are loaded.
    _sourceType = sourceFtp;
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList files;
    for (const QFileInfo &entry : std::as_const(entries)) {
        if (CommonUtil::isValidJpgFile(entry.fileName()))
            files.append(entry.filePath());
    }
    sortByFileName(files);
    loadPhotos(folder, files, keepMarks);
    _scanSubfolders(folder);
}

void SelectController::onFtpTransferComplete(const QString &path)
{
    if (isClosed())
        return;
    // A file in the save folder itself is read into the list. The "/" added in the second test
    // keeps a neighbour such as /save2/a.jpg from passing as lying below /save.
    if (folderPath() && QFileInfo(path).absolutePath() == QFileInfo(*folderPath()).absoluteFilePath())
        readNow(path);
    else if (_sourceType == sourceFtp && folderPath() && CommonUtil::isValidJpgFile(QFileInfo(path).fileName())
             && QFileInfo(path).absoluteFilePath().startsWith(QFileInfo(*folderPath()).absoluteFilePath() + '/'))
        _subfolderPaths.insert(QFileInfo(path).absoluteFilePath()); // below the save folder: not listed
    // Each completed transfer starts a timer of its own. With this as context, a timer does not
    // fire once the controller is gone.
    QTimer::singleShot(kTransferNotifyMs, this, [this] { notify(); });
}

// Copies only what the user set; rating, name and read state stay those of the new record.
void SelectController::carryOver(const LocalPhoto &from, LocalPhoto &to) const
{
    to.status = from.status;
    to.tags = from.tags;
    to.remark = from.remark;
}

} // namespace vantrel
