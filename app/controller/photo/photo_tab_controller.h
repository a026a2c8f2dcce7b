#pragma once

#include "controller/main/permission_keys.h"
#include "controller/photo/photo_record.h"
#include "platform/event_bus.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QList>
#include <QSet>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace vantrel {

class ProjectDetailController;

// The state shared by the four photo tabs of a project (drafts, picks,
// finals, trailers): the photos loaded so far, read in pages; the
// selection, kept by photo id; the drawer's tab; the number of grid
// columns; the click and key rules of the grid. A tab's own controller
// derives from it and says how a page and one photo are read.
//
// Every first-page read (load, refresh) starts a new generation of the
// list: an answer of an older generation, a first page or a next page, is
// dropped. At most one next page is in flight.
class PhotoTabController : public Controller
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    // The longest gap between two clicks on one photo that opens it.
    static constexpr qint64 kDoubleClickMs = 300;
    // Control and the wheel move the slider by this much per step.
    static constexpr int kSliderStep = 17;

    // What a click on a cell did.
    enum class ClickResult
    {
        selected, // the selection changed
        open,     // a second click on the same photo: open the viewer at it
    };

    explicit PhotoTabController(qint64 pid, QObject *parent = nullptr);
    ~PhotoTabController() override;

    // The registry tag of a project's tab controllers: "id-" + project id.
    static QString tagOf(qint64 pid);

    // Listens to "columnNumChanged" (any project's slider applies). A tab's own
    // onInit calls this first.
    void onInit() override;
    // Applies the column rule to the slider of the project page's controller, when there is one.
    void onReady() override;
    // Removes every listener registered through listen and voids the reads in flight.
    void onClose() override;

    qint64 pid() const { return _pid; }                         // the project's id
    const PhotoRecords &photos() const { return _photos; }      // in the backend's order
    int count() const { return int(_photos.size()); }           // photos loaded
    int indexOfId(qint64 id) const;                             // first index with that id, or -1
    bool isLoading() const { return _loading; }                 // no first page has arrived yet
    bool isLoadingMore() const { return _loadingMore; }         // a next page is in flight
    // The last read of the list (a first page, a refresh or a next page)
    // failed or came unreadable: its status, until a read succeeds. What was
    // shown before stays in photos().
    const std::optional<CallStatus> &failure() const { return _failure; }
    quint64 generation() const { return _generation; }          // the list's current generation

    // Selection, by photo id in the order selected; ids no longer loaded are dropped
    // whenever the list is replaced or a record is read again.
    const QList<qint64> &selectedIds() const { return _selected; }
    bool isSelected(qint64 id) const { return _selectedSet.contains(id); }
    bool isSelectedAt(int index) const;                         // the photo at index is selected
    QList<int> selectedIndexes() const;                         // ascending grid order
    PhotoRecords selectedPhotos() const;                        // in the order selected
    int lowestSelectedIndex() const;                            // Enter's photo, or -1
    int highestSelectedIndex() const;                           // Shift's anchor, or -1

    void select(int index);                                     // the only selection; drawer 1
    void selectMulti(int index);                                // toggles; drawer 1 while any
    void selectContinuously(int index);                         // Shift: from the highest selected
    void selectRange(int first, int last);                      // both ends, either order; drawer 1
    void selectAll();                                           // drawer 1 (0 with nothing loaded)
    void clearSelect();                                         // drawer 0

    // A click on the photo at index at time nowMs (ms since the epoch): a second
    // click on the same photo id within 300 ms selects it alone and answers open
    // (tested before the modifiers); otherwise Control or Meta toggles, Shift
    // ranges, else it is the only selection.
    ClickResult click(int index, Qt::KeyboardModifiers modifiers, qint64 nowMs);
    // A right click: keeps a selection that holds the photo, else selects it alone.
    void rightClick(int index);
    // Enter: asks to open the viewer at the lowest selected index; nothing without one.
    void openSelected();

    int drawerIndex() const { return _drawerIndex; }            // 0 project, 1 file details
    void changeDrawerIndex(int index);
    bool ctrlKeyPressed() const { return _ctrlKeyPressed; }     // zoom mode
    void changeCtrlKeyPressed(bool pressed);

    int columnNum() const { return _columnNum; }                // 2 to 8
    // Applies the column rule to a slider position (0 to 100).
    void updateColumnNum(int position);
    // The column rule: columns for a slider position.
    static int columnsFor(int position);
    // The slider position after one Control-wheel step; angleDeltaY < 0 (wheel
    // down) lowers it, > 0 raises it, 0 leaves it.
    static int sliderAfterWheel(int position, int angleDeltaY);

    // Reads the first page (limit 50) and replaces the list.
    void loadPhotos();
    // Reads from 0 what is loaded (limit max(count, 50)) in one request and replaces the list.
    void refreshPhotos();
    // Reads the next page and appends it; nothing while one is in flight.
    void loadMore();
    // The grid's scroll position: at the end (value == maximum, not 0) reads the next page.
    void scrolled(int value, int maximum);
    // Reads the loaded photo with this id again and puts the answer in its place.
    void refreshItem(qint64 id);

    // The project page's controller of this project, when it is open.
    ProjectDetailController *detail() const;
    // The permission test of the writes: the detail controller's (or
    // MainController's) unless one is set here. A refusal shows "抱歉：".
    using PermissionTest = std::function<bool(PermissionKey key)>;
    bool allowed(PermissionKey key) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }
    // The selected ids joined by "," in the order selected.
    QString selectedIdText() const;
    // Makes the first selected photo the project's cover; `key` is asked first.
    void setCover(PermissionKey key);

signals:
    void listReset();                                           // photos() was replaced
    void listAppended(int firstIndex);                          // photos from firstIndex on are new
    void recordReplaced(int index);                             // the photo at index was replaced
    void recordsRemoved();                                      // some photos went (the list is reset)
    void selectionChanged();                                    // selection or drawer index changed
    void columnNumChanged(int columns);                         // the column count changed
    void stateChanged();                                        // loading flags, Control state
    void openRequested(int index);                              // open the viewer at this photo

protected:
    // One page of the tab's list.
    virtual void fetchPage(qint64 offset, qint64 limit, QObject *context, Done<PhotoRecords> done) = 0;
    // One photo read again; none when it cannot be read.
    virtual void fetchOne(qint64 id, QObject *context, Done<PhotoRecordPtr> done);
    // A write of the project's photos has ended ("projectPhotosUpdated"):
    // the photos shown are read again, keeping the selection of those
    // still there.
    virtual void photosTouched();

    // The list is replaced (selection re-resolved by id, listReset).
    void replacePhotos(PhotoRecords photos);
    // Appends the records whose ids are not held yet; answers how many were added.
    int appendPhotos(const PhotoRecords &photos);
    // Puts a record in place of the one at index (selection re-resolved).
    void replaceRecord(int index, PhotoRecordPtr record);
    // Removes the loaded records whose ids are in ids and for which keep answers
    // false; clears the selection.
    void removePhotos(const QSet<qint64> &ids, const std::function<bool(const PhotoRecord &)> &keep = {});
    // Voids the first page and next page in flight (a folder change, a reload).
    void voidPending();
    // Another list takes the place of the one shown (a folder or a filter
    // changed): the photos go, and the tab waits for the new first page.
    void restartList();
    // Registers a listener that onClose removes.
    void listen(const EventKey &key, const EventBus::Listener &listener);
    // "refreshProject" for this project: the selection emptied, `reload` run.
    void listenRefresh(std::function<void()> reload);
    // An upload announcement ({"projectId", "photo"}) for this project: `add` gets the photo.
    void listenUpload(const EventKey &key, std::function<void(const QVariant &photo)> add);
    int listenerIdCount() const { return int(_listeners.size()); }

private:
    void _loadFirst(qint64 limit);
    void _resolveSelection();
    void _setSelection(QList<qint64> ids, int drawerIndex);

    qint64 _pid;
    PermissionTest _permissionTest;
    PhotoRecords _photos;
    QList<qint64> _selected;
    QSet<qint64> _selectedSet;
    int _drawerIndex = 0;
    bool _ctrlKeyPressed = false;
    int _columnNum = 5;
    bool _loading = true;
    bool _loadingMore = false;
    std::optional<CallStatus> _failure;
    quint64 _generation = 0;
    std::optional<qint64> _lastClickTime;
    std::optional<qint64> _lastClickId;
    QList<EventBus::ListenerId> _listeners;
};

} // namespace vantrel
