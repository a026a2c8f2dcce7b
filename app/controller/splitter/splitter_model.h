#pragma once

#include "model/photo_item.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace vantrel {

// The state of a photo splitter, shared by the group project's split page
// and the stand-alone splitter tool: the main list (waiting photos and
// group photos in one order), the groups, the two selections, marking of
// group photos, reordering by drag and the group operations. Positions
// passed in are positions in waitList() or multipleList(). Group names are
// kept unique (compared trimmed) and free of the characters that
// cleanName() removes. Every change ends with changed(); the hover fields
// announce themselves with hoverChanged() only.
class SplitterModel : public QObject
{
    Q_OBJECT
public:
    // Where photos without a shooting time go when the main list is sorted.
    enum class UntimedOrder {
        afterTimed,   // timed by time then name, then the untimed by name
        mergedByName, // the timed run and the untimed run merged by name
    };
    struct Options
    {
        UntimedOrder untimed = UntimedOrder::afterTimed;
        // Copies of a group hold copyWith() records (isCopy set), else the
        // same records.
        bool copiesAreNewRecords = true;
    };
    // What reading one file gave: a photo, or nothing when it can't be read.
    struct Read
    {
        QString path;
        PhotoItemPtr photo;
    };

    explicit SplitterModel(Options options, QObject *parent = nullptr);
    ~SplitterModel() override;

    const Options &options() const { return _options; }

    QList<PhotoItemPtr> photos;
    QList<PhotoGroupPtr> groups;
    QList<PhotoItemPtr> selectedPhotos;
    QList<PhotoItemPtr> selectedMultiplePhotos;
    bool isMarking = false;
    int groupMode = 1; // 1 quick grouping, 2 click-select grouping
    bool isCtrlDown = false;
    bool isShiftDown = false;
    bool isBusy = false;

    int hoverType() const { return _hoverType; }
    int hoverIndex() const { return _hoverIndex; }
    void setHover(int type, int index);
    void setHoverIndex(int index) { setHover(_hoverType, index); }

    QList<PhotoItemPtr> waitList() const;
    QList<PhotoItemPtr> multipleList() const;
    QList<PhotoItemPtr> list(bool multiple) const { return multiple ? multipleList() : waitList(); }
    int sum() const;
    int checkedSum() const;
    int groupedPhotoCount() const;

    // Loading: reads the files' metadata in workers (never whole files) and
    // places them in the given order; unreadable files are skipped and kept
    // in unreadable(). Adds to the present state. loaded() follows the last.
    void load(const QString &rootPath, const QStringList &files);
    bool isLoading() const { return _loading; }
    int loadTotal() const { return _loadTotal; }
    int loadDone() const { return _loadDone; }
    const QStringList &unreadable() const { return _unreadable; }
    // One file's record (any thread): nothing when the file can't be opened.
    static PhotoItemPtr readPhoto(const QString &path);
    // Appends to the main list, or to the group of the first folder below
    // the root; a path outside the root joins the main list.
    void place(const PhotoItemPtr &photo, const QString &rootPath);
    // The group a path belongs to below the root; empty for the main list.
    static QString groupNameFor(const QString &path, const QString &rootPath);
    // The folder below the root a path lies in, as it is named on disk.
    static QString folderNameFor(const QString &path, const QString &rootPath);

    // A group made from folders whose names were cleaned ("张三 ", "李,四")
    // or merged ("张三 " and "张三"): its name and the folders' own names.
    struct FolderChange
    {
        QString name;
        QStringList folders;
    };
    // Those of the groups there are now, in group order.
    QList<FolderChange> folderChanges() const;
    // Whether some group was made from more than one folder.
    bool hasMergedFolders() const;
    // Splits every group made from several folders back into one group per
    // folder: the folder named as the group (else the first) keeps the
    // name, the others take it with the first free number ("张三2"). Answers
    // the names made.
    QStringList keepFoldersApart();

    void reorderByTime();
    static void sortPhotos(QList<PhotoItemPtr> &photos, UntimedOrder order);
    // The strict weak order of afterTimed.
    static bool lessTimedFirst(const PhotoItem &a, const PhotoItem &b);

    // Selection (multiple: the group photos' selection).
    bool isSelected(const PhotoItem &photo, bool multiple) const;
    void selectPhoto(const PhotoItemPtr &photo, bool rightClick, bool multiple);
    void selectContinuously(int index, bool multiple);
    void selectRange(int from, int to, bool multiple);
    void unSelectAll();
    void clearSelections();
    void setGroupMode(int mode);

    // Marking group photos.
    void startMarking();
    void cancelMarking();
    void toggleChecked(const PhotoItemPtr &photo);
    // Every main-list photo becomes a group photo exactly when ticked;
    // answers how many are.
    int confirmMarking();

    // Drag within a section: the photo at `from` takes the place of the one
    // at `to`.
    void reorder(bool multiple, int from, int to);

    // The photos a create or move from the card at `index` takes: quick
    // grouping the section's positions 0 to index, else the selection.
    QList<PhotoItemPtr> takenPhotos(bool multiple, int index) const;

    // A name as groups hold it: "& = / \ ? ," and control characters
    // removed, blanks trimmed.
    static QString cleanName(const QString &name);
    bool hasGroupNamed(const QString &name, const PhotoGroup *except = nullptr) const;

    // The operations answer an error text for an info bar, or an empty text.
    QString createGroup(const QString &name, QList<PhotoItemPtr> taken);
    QString moveToGroups(const QStringList &names, QList<PhotoItemPtr> taken);
    QString renameGroup(PhotoGroupPtr group, const QString &name);
    // Copies named after the group with the first free numbers (A1, A3, A4
    // when A2 exists); answers the names made.
    QStringList copyGroup(PhotoGroupPtr group, int count);
    // One copy per line, names cleaned; blank lines skipped; a taken or
    // repeated name refuses the whole text, naming the lines; so do more
    // than kMaxNamedCopies names, with their count.
    static constexpr int kMaxNamedCopies = 100;
    QString copyGroupByNames(PhotoGroupPtr group, const QString &text);
    void deleteGroup(PhotoGroupPtr group);
    void cancelGroup(PhotoGroupPtr group);
    // The preview's two steps; answer whether the group was emptied and
    // removed.
    bool moveOutOfGroup(PhotoGroupPtr group, PhotoItemPtr photo);
    bool removeFromGroup(PhotoGroupPtr group, PhotoItemPtr photo);

    bool containsPath(const QString &path) const;
    void notify() { emit changed(); }

    static QString duplicateNameText();

signals:
    void changed();
    void hoverChanged();
    void loaded();

private:
    void _readNext(const QString &rootPath, const QStringList &files, int from, int generation);
    void _removeFromMain(const QList<PhotoItemPtr> &taken);
    void _removeGroup(PhotoGroupPtr group);
    QList<PhotoItemPtr> &_selection(bool multiple) { return multiple ? selectedMultiplePhotos : selectedPhotos; }

    Options _options;
    int _hoverType = 0;
    int _hoverIndex = -1;
    bool _loading = false;
    int _loadTotal = 0;
    int _loadDone = 0;
    int _generation = 0;
    QStringList _unreadable;
    // The folders each group was made from, as named on disk.
    QHash<const PhotoGroup *, QStringList> _folders;
    // The folder each placed photo came from, by path.
    QHash<QString, QString> _photoFolders;
};

} // namespace vantrel
