#pragma once

#include "controller/tools/pick/local_photo.h"
#include "platform/controller.h"
#include "platform/folder_watch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class QTimer;
class QWidget;
template <typename T>
class QFutureWatcher;

namespace vantrel {

// The photo list of a local culling tool: an import of a folder's files,
// the folder watch afterwards (placeholders for new files, read once their
// size has held still), selection and the two views (all, selected). A file
// that is there but holds no photo is listed and counted as unreadable, by
// the import and by a later read alike. The pick tool and the delete tool
// build on it.
class LocalPhotoController : public Controller
{
    Q_OBJECT
public:
    // What a worker reads of one file: whether it is there to list (ok),
    // whether a photo could be read from it, and its rating.
    struct FileRead
    {
        QString path;
        bool ok = false;
        bool unreadable = false;
        std::optional<int> rating;
    };

    // A placeholder is read once its size has held this long.
    static constexpr int kSettleMs = 500;

    explicit LocalPhotoController(QObject *parent = nullptr);
    ~LocalPhotoController() override;

    // The files sorted by their last path segment, by character code (the
    // folder plays no part).
    static void sortByFileName(QStringList &files);

    // Tests install a fake watch; the default follows the file system.
    void setFolderWatchFactory(FolderWatch::Factory factory);

    void onInit() override;
    void onClose() override;

    const std::optional<QString> &folderPath() const { return _folderPath; }
    const LocalPhotoList &photoList() const { return _photoList; }
    int menuIndex() const { return _menuIndex; }
    bool isLoading() const { return _isLoading; }
    int totalCount() const { return _totalCount; }
    bool isClosed() const { return _isClosed; }
    // The grid's scroll position, kept while the page is closed.
    int scrollPosition() const { return _scrollPosition; }
    void setScrollPosition(int position) { _scrollPosition = position; }
    // The list the grid shows: the selected photos when menuIndex is 1.
    const LocalPhotoList &shownList() const;

    // Replaces the list by the photos of the files (read in workers, listed in
    // the given order), then watches the folder. A newer import abandons an
    // older one. keepMarks: photos of paths already listed keep status, tags
    // and remark.
    void loadPhotos(const QString &folder, const QStringList &files, bool keepMarks = false);
    // Stops a running import where it is; the folder is watched as after its end.
    void cancelImport();
    // A created or modified photo file of the watched folder.
    void loadPhoto(const QString &path);
    // Reads a listed path now (a transfer of it was reported complete).
    void readNow(const QString &path);
    // A photo of the folder coming in under its name (written elsewhere
    // until complete): listed as a placeholder now, read once reported
    // complete; dropIncoming takes a placeholder whose file never came out.
    void addIncoming(const QString &path);
    void dropIncoming(const QString &path);

    // Toggles the listed record of the photo's path; false when not listed.
    // The info bar "已选择"/"已取消" shows on the context while it lives.
    bool check(QWidget *context, const LocalPhotoPtr &photo);
    void checkAll();
    int getSelectedCount() const;
    // The selected records in list order (kept up to date per change).
    const LocalPhotoList &selectedPhotoList() const;
    void changeMenuIndex(int index);

    // Tells the views that records changed in place (tags, remark, status).
    void notify();

signals:
    // The list, a record or a shown field changed.
    void changed();

protected:
    // What a record read again takes over from the one it replaces.
    virtual void carryOver(const LocalPhoto &from, LocalPhoto &to) const;
    // Takes that very record out of the list (no notice); false when it is
    // not listed.
    bool removeRecord(const LocalPhotoPtr &photo);

private:
    // Abandons the import, the single reads and the watch of the folder.
    void _stopFollowing();
    void _startWatch();
    void _onWatch(FolderWatch::Change change, const QString &path);
    void _onImportResults(int begin, int end);
    void _finishImport();
    void _read(const QString &path);
    void _onRead(const FileRead &read, quint64 generation);
    void _pollSettling();
    // Lists the path (not listed yet) as a placeholder at the end.
    void _listPlaceholder(const QString &path);
    void _removePath(const QString &path);
    int _indexOf(const QString &path) const;
    void _changed();

    std::optional<QString> _folderPath;
    LocalPhotoList _photoList;
    mutable LocalPhotoList _selected;
    mutable bool _selectedDirty = true;
    int _menuIndex = 0;
    int _scrollPosition = 0;
    bool _isLoading = false;
    int _totalCount = 0;
    bool _isClosed = false;

    FolderWatch::Factory _watchFactory;
    std::unique_ptr<FolderWatch> _watch;

    // Every import starts a new generation; answers of an older one are dropped.
    quint64 _generation = 0;
    QFutureWatcher<FileRead> *_import = nullptr;
    QList<std::optional<FileRead>> _pending;
    int _nextResult = 0;
    QHash<QString, LocalPhotoPtr> _kept; // marks carried into the import

    // Reads of single paths: one at a time per path, one more queued.
    QSet<QString> _reading;
    QSet<QString> _readAgain;
    // Files waiting for their size to hold still: the size last seen and
    // since when (on _clock).
    struct Settling
    {
        qint64 size = -1;
        qint64 since = 0;
    };
    QHash<QString, Settling> _settling;
    QElapsedTimer _clock;
    QTimer *_settleTimer = nullptr;
};

} // namespace vantrel
