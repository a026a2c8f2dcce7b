#pragma once

#include "controller/upload/upload_item.h"
#include "model/project.h"
#include "platform/controller.h"
#include "platform/stored_settings.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

// What sets the three upload dialogs apart (drafts, finals, trailers).
struct PhotoUploadParams
{
    int kind = 1;                        // UploadKind::Type of the items
    // The stored quality (its named choices, in order, and where a dialog
    // starts) and size (its range is the slider's), StoredSettings.
    const ChoiceSetting *quality = &StoredSettings::draftQuality();
    const NumberSetting *size = &StoredSettings::draftSize();
    int boxMin = 100;                    // the number box, in 万像素 (its maximum is the size's high x 100)
    bool sizeAlwaysShown = false;        // trailers: the size controls whatever the quality
    bool limitsOriginals = true;         // badges, over-limit list and skipping at quality 100
    bool batchEditing = true;
    int decodeWidth = 300;
    QString removeText;                  // the hover button
    QString qualityTip;
    QString sizeTip;
    bool fastLimit = false;              // drafts: at most 100 in a fast project
    bool stripsNameGroups = false;       // finals: "_『…』" and "_「…」" leave the name
    bool writesSizeWithQuality = false;  // finals
    bool withFolder = false;             // drafts: the target folder

    static PhotoUploadParams drafts(bool fastProject);
    static PhotoUploadParams finals();
    static PhotoUploadParams trailers();
};

// The state of one open photo upload dialog: the chosen files, the
// batch-editing selection, the compression quality and size (stored for the
// next dialog of the kind), the count of files over 20 MB, and the hand-over
// of the remaining files to the upload queue. File lengths are read in a
// worker. Registered under its type and "id-" + project id while its dialog
// is open.
class PhotoUploadController : public Controller
{
    Q_OBJECT
public:
    // 20 MiB: at quality 100 a longer file is never uploaded.
    static constexpr qint64 kOriginalLimit = 20'971'520;
    static constexpr int kFastProjectMax = 100;

    using HandOver = std::function<void(const QList<UploadItemPtr> &items)>;
    // Where the items go: the upload queue unless one is set (tests).
    static void setHandOver(HandOver handOver);

    PhotoUploadController(PhotoUploadParams params, QWidget *context, Project project,
                          std::optional<qint64> folderId, QStringList files, QObject *parent = nullptr);
    ~PhotoUploadController() override;

    void onInit() override;
    void onReady() override;

    const PhotoUploadParams &params() const { return _params; }
    const Project &project() const { return _project; }
    std::optional<qint64> folderId() const { return _folderId; }
    const QStringList &files() const { return _files; }
    int quality() const { return _quality; }
    int size() const { return _size; }
    // The option showing the quality, or -1 (85 at first: none).
    int qualityIndex() const;
    bool isOriginal() const { return _quality == 100; }
    int limitCount() const { return _limitCount; }
    // The length read for a file, -1 until known or when unreadable.
    qint64 lengthOf(const QString &path) const { return _lengths.value(path, -1); }
    bool isOverLimit(const QString &path) const;

    bool isBatchEditing() const { return _batch; }
    const QStringList &selection() const { return _selection; }
    void setBatchEditing(bool on);
    void toggleSelected(const QString &path);

    // Fast projects: the drafts held plus the chosen ones over 100 (0 when not).
    int fastExcess() const;
    bool isFastProject() const { return _project.type == 3; }

    void initCompressParam();
    void calLimitCount(std::function<void()> done = {});
    void getOverList(std::function<void(const QStringList &)> done);
    // The drop-down: sets, counts and warns at 100, stores.
    void changeQuality(int quality);
    // The slider (stored when the drag ends) and the number box (stored at once).
    void changeSize(int size, bool store);
    void storeSize();

    // "立即上传": the fast-project check, the over-limit list (overLimit),
    // else upload.
    void startUpload();
    // Turns every remaining file into an item and hands them over; a vanished
    // file is skipped and named. handedOver follows a hand-over.
    void upload();
    void remove(int index);
    void removeSelected();

    // The finals' item name: every "_『…』" / "_「…」" group removed.
    static QString strippedName(const QString &name);

    // The chosen files that nothing will take (the dialog's banner).
    virtual QStringList notMatchFiles() const { return {}; }

signals:
    void changed();
    void overLimit(const QStringList &files);
    void handedOver();

protected:
    // Where a file named `name` goes: one target per item. A place that
    // wanted the file but has no target adds one to `untargeted`.
    virtual QList<UploadTarget> _targetsFor(const QString &name, int &untargeted) const;

private:
    void _readLengths(const QStringList &paths, std::function<void()> done);

    PhotoUploadParams _params;
    QPointer<QWidget> _context;
    Project _project;
    std::optional<qint64> _folderId;
    QStringList _files;
    bool _batch = false;
    QStringList _selection;
    int _quality;
    int _size;
    int _limitCount = 0;
    QHash<QString, qint64> _lengths;
    quint64 _countGeneration = 0;
    bool _uploading = false;
};

class PhotoDraftUploadController : public PhotoUploadController
{
    Q_OBJECT
public:
    PhotoDraftUploadController(QWidget *context, Project project, std::optional<qint64> folderId, QStringList files);
};

class PhotoFinalUploadController : public PhotoUploadController
{
    Q_OBJECT
public:
    PhotoFinalUploadController(QWidget *context, Project project, QStringList files);
};

class PhotoTrailerUploadController : public PhotoUploadController
{
    Q_OBJECT
public:
    PhotoTrailerUploadController(QWidget *context, Project project, QStringList files);
};

} // namespace vantrel
