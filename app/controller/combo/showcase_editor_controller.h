#pragma once

#include "controller/combo/showcase_photo_source.h"
#include "controller/main/permission_keys.h"
#include "platform/event_bus.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QSize;

namespace vantrel {

class ShowcasePhoto;
class Storage;

// What the package and the portfolio editors share: the edited flag, the
// record's reads with their generations (a reload asked while one runs is
// run once after it), the ticked categories and tags, and the photos with
// their selection, order, removal and the custom mark's upload. The kinds
// give their record, their photo list and their backend calls through the
// hooks below; the write permission is the kind's "manage" key. The writes
// are declared in the services: their wait, their bars and the reads after
// them are the runner's; the editor reads its record again on the kind's
// update event and its photos on "showcasePhotosChanged".
class ShowcaseEditorController : public Controller, public ShowcasePhotoSource
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using StorageSetup = std::function<void(Storage &)>;
    using Ended = std::function<void(WriteEnding ending)>;
    static constexpr int photoLimit = 1000;
    static constexpr qint64 maxWatermarkBytes = 200000;

    ~ShowcaseEditorController() override;

    void onClose() override;

    bool isLoading() const { return _isLoading; }
    bool isEdited() const { return _isEdited; }
    // A read of what the editor edits (the record, its sub-reads, the
    // categories and tags, the photos) failed or carried what could not be
    // read: the editor shows the failure with its reason and saves nothing,
    // so that no save writes back a part it did not read.
    bool readFailed() const { return !_failedParts.isEmpty(); }
    const CallStatus &readFailure() const { return _readFailure; }
    // "重新加载": every read that failed runs again; `isReloading` while
    // they run. Edits made before stay as typed.
    void reloadFailed();
    bool isReloading() const { return _reloading; }
    static QString unreadRefusal() { return QStringLiteral("内容未能完整读取，请重新加载后再保存"); }
    // Sets the flag and tells the views (no rebuild of the form).
    void markEdited();
    // The views rebuild (after a change that shows elsewhere).
    void refresh() { emit changed(); }

    // The studio's categories and the tags of the ticked ones, as the form
    // lists them.
    struct Choice
    {
        qint64 id = 0;
        QString title;
    };
    virtual QList<Choice> catChoices() const = 0;
    virtual QList<Choice> tagChoices() const = 0;
    const QList<qint64> &catIds() const { return _catIds; }
    const QList<qint64> &tagIds() const { return _tagIds; }
    void changeCategory(qint64 id);
    void changeTag(qint64 id);

    // The record read again (coalesced), and its photos.
    void loadRecord();
    virtual void loadPhotos() = 0;
    // Checks the permission and the form, then sends. `done` gets how the
    // save ended (a check that failed here is a refusal: its bar has been
    // shown). A save found carried out after its answer was lost leaves the
    // editor unedited, and the record read again fills the title bar.
    virtual void save(Ended done) = 0;
    // The record's title and first cover, for the page's title bar.
    virtual QString recordTitle() const = 0;
    virtual QString recordCover() const = 0;
    // The record's stored photo count (not the number listed).
    virtual qint64 storedPhotoCount() const = 0;

    // Photos and their selection (held by id).
    const QList<qint64> &selectedIds() const { return _selectedIds; }
    bool isSelected(int index) const override;
    void select(int index);
    void selectMulti(int index);
    // Shift: from the highest selected index to `index` (from 0 with none).
    void selectContinuously(int index);
    void selectAll();
    void selectRange(int first, int last);
    void reorder(int from, int to);
    void reorderToTop(qint64 photoId);
    void reorderByName(std::function<void()> done = {});
    // Removes the selected photos (the view asks first).
    void deleteSelected(Ended done = {});

    // The preview's cover section and its double-click memory.
    bool showCover = true;
    qint64 lastTapTime = 0;
    qint64 lastTapPhotoId = 0;

    // One photo removed from the big view (no editor need be open): the
    // kind's "manage" permission is tested first ("抱歉：" and nothing sent).
    static void removeOnePhoto(bool portfolio, qint64 ownerId, qint64 photoId, QObject *context, Ended done);

    bool hasPermission(PermissionKey key, bool report = false) const;
    bool mayManage(bool report = true) const { return hasPermission(_manageKey, report); }
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }
    void setStorageSetup(StorageSetup setup) { _storageSetup = std::move(setup); }

signals:
    void changed();
    void editedChanged(bool edited);
    void photosChanged();
    // The edited values were replaced by a read (the boxes take them).
    void formReloaded();

protected:
    explicit ShowcaseEditorController(PermissionKey manageKey);

    // What the editor reads, each failing on its own.
    enum class Part { record, categories, tags, photos };
    // A read of `part` ended with `status`: true when it brought its
    // answer (the failure it had, if any, is gone); otherwise the editor is
    // in its failed state.
    bool _partRead(Part part, const CallStatus &status);
    // Before a save: true, after the bar, when a read failed (the save would
    // write back what was not read).
    bool _refusedUnread() const;
    // The categories' read (the kind's own service).
    virtual void loadCatList() = 0;

    // The record's read: the kind reads and, unless `_isCurrent(generation)`
    // fails, applies it and calls `_recordRead()`.
    virtual void _readRecord(quint64 generation) = 0;
    bool _isCurrent(quint64 generation) const { return generation == _recordGeneration; }
    void _recordRead();
    // The tags of the ticked categories (never called with none ticked).
    virtual void _readTags(quint64 generation) = 0;
    virtual void _clearTags() = 0;
    bool _isCurrentTags(quint64 generation) const { return generation == _tagGeneration; }
    void _loadTags();
    // The photo list's next generation (an older answer is dropped).
    quint64 _nextPhotoGeneration() { return ++_photoGeneration; }
    bool _isCurrentPhotos(quint64 generation) const { return generation == _photoGeneration; }

    // The kind's photo list.
    virtual ShowcasePhoto *_photoRef(int index) = 0;
    virtual void _sortPhotos() = 0;
    virtual void _erasePhotos(const QList<qint64> &ids) = 0;
    // The backend's photo calls of the kind.
    virtual void _sendReorder(qint64 movedId, qint64 targetId, WriteDone<> done) = 0;
    virtual void _sendReorderByName(WriteDone<> done) = 0;
    virtual void _sendRemove(const QList<qint64> &ids, WriteDone<> done) = 0;

    // After a read of the photos: the selection keeps the photos still there.
    void _keepSelection();
    // A photo was added to the front of the list: the ones that arrive
    // together (a flush of the upload queue brings many) redraw the grid
    // once, on the next turn of the event loop.
    void _photoAdded();
    bool _holdsPhoto(qint64 id) const;
    // A custom mark checked (size, type, decoding) and put under the key
    // `keyOf` gives for its size; `done` gets the stored key, or none after
    // the bar.
    void _putWatermark(const QString &file, const std::function<QString(const QSize &size)> &keyOf,
                       std::function<void(std::optional<QString> key)> done);
    // The save went through: the flag goes.
    void _saved();
    // `done`, when there is one, told of a check that failed here (its bar
    // has been shown).
    static void _refuseHere(const Ended &done);

    bool _isLoading = true;
    // The form has been filled from a complete read once: only then do
    // edits made on it stay over a later read.
    bool _formRead = false;
    bool _isEdited = false;
    QList<qint64> _catIds;
    QList<qint64> _tagIds;
    QList<qint64> _selectedIds;
    std::vector<EventBus::ListenerId> _listeners;
    PermissionTest _permissionTest;
    StorageSetup _storageSetup;

private:
    PermissionKey _manageKey;
    quint64 _recordGeneration = 0;
    quint64 _tagGeneration = 0;
    quint64 _photoGeneration = 0;
    bool _recordReading = false;
    bool _recordAgain = false;
    bool _addedPending = false;
    QSet<int> _failedParts;
    CallStatus _readFailure;
    bool _reloading = false;
    QSet<int> _reloadingParts;
};

} // namespace vantrel
