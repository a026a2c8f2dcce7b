#pragma once

#include "controller/tools/local_photo_controller.h"
#include "platform/event_bus.h"

#include <QMap>
#include <QSet>

namespace vantrel {

// The pick tool's state: its photos with their picks, tags and remarks, and
// the FTP mode. Registered once by the pick page and kept until the home
// page goes, so closing and reopening the page keeps the picks.
class SelectController : public LocalPhotoController
{
    Q_OBJECT
public:
    enum SourceType { sourceNone = 0, sourceFolder = 1, sourceFtp = 2 };
    // The views are told this long after a transfer completed.
    static constexpr int kTransferNotifyMs = 300;

    explicit SelectController(QObject *parent = nullptr);
    ~SelectController() override;

    void onInit() override;
    void onClose() override;

    int sourceType() const { return _sourceType; }
    void setSourceType(int type);
    bool isPageOpen() const { return _isPageOpen; }
    void setPageOpen(bool open) { _isPageOpen = open; }

    // "ftpStarted": imports and watches the receiver's save folder.
    void onFtpStarted(const QString &folder);
    // "ftpTransferComplete": reads the stored file and notifies 300 ms later.
    void onFtpTransferComplete(const QString &path);

    // In FTP mode, the photos that lie in sub-folders of the save folder (a
    // camera's DCIM/100XXXX), which the list leaves out: how many in each
    // sub-folder, by its path below the save folder. Found by a scan at the
    // receiver's start and followed as photos arrive.
    QMap<QString, int> subfolderPhotos() const;

signals:
    // The receiver started while the start screen's FTP dialog was open: the
    // page closes it.
    void ftpTookOver();

protected:
    void carryOver(const LocalPhoto &from, LocalPhoto &to) const override;

private:
    void _scanSubfolders(const QString &folder);

    int _sourceType = sourceNone;
    QSet<QString> _subfolderPaths;
    quint64 _subfolderScan = 0; // a newer scan drops the answer of an older one
    bool _isPageOpen = true;
    EventBus::ListenerId _ftpStartedId = 0;
    EventBus::ListenerId _ftpTransferCompleteId = 0;
    // "ftpTransferStarted" and "ftpTransferDropped": the placeholder of a
    // photo coming in, and its end when it was not stored.
    EventBus::ListenerId _ftpTransferStartedId = 0;
    EventBus::ListenerId _ftpTransferDroppedId = 0;
};

} // namespace vantrel
