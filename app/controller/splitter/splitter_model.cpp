/*
 * Sorts a folder of photos into named groups. load() reads the files in batches on worker threads,
 * and place() puts each photo into the main list or into the group of its top folder; afterwards
 * the main list is sorted. Selecting, marking and reordering act on the main list, whose two
 * sections differ only by isMultiple, and createGroup() and moveToGroups() take photos out of it
 * by path. Views follow changed(); the helpers that stay silent leave that signal to their caller.
 * The folder records are keyed by group address and must be dropped together with the group.
 */
#include "controller/splitter/splitter_model.h"

#include "utils/image/exif_util.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace vantrel {

namespace {

// Files read at once by the workers; placed in order after each batch.
constexpr int kSplitterReadBatch = 12;

// Missing text and text that is not a plain number both give none, so an unknown size stays
// distinct from a size of 0.
std::optional<double> splitterReal(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Plain character order, not number order: "IMG_10.jpg" comes before "IMG_2.jpg".
bool splitterNameLess(const PhotoItem &a, const PhotoItem &b)
{
    return a.name < b.name;
}

} // namespace

SplitterModel::SplitterModel(Options options, QObject *parent) : QObject(parent), _options(options) {}

SplitterModel::~SplitterModel() = default;

QString SplitterModel::duplicateNameText()
{
    return QStringLiteral("分组名称重复了");
}

void SplitterModel::setHover(int type, int index)
{
    if (type == _hoverType && index == _hoverIndex)
        return;
    _hoverType = type;
    _hoverIndex = index;
    emit hoverChanged();
}

QList<PhotoItemPtr> SplitterModel::waitList() const
{
    QList<PhotoItemPtr> out;
    for (const PhotoItemPtr &photo : photos)
        if (!photo->isMultiple)
            out.append(photo);
    return out;
}

QList<PhotoItemPtr> SplitterModel::multipleList() const
{
    QList<PhotoItemPtr> out;
    for (const PhotoItemPtr &photo : photos)
        if (photo->isMultiple)
            out.append(photo);
    return out;
}

// Counts places rather than files: with 5 photos in the main list and a group of 10 copied twice,
// the sum is 5 + 30 = 35.
int SplitterModel::sum() const
{
    return int(photos.size()) + groupedPhotoCount();
}

int SplitterModel::groupedPhotoCount() const
{
    int count = 0;
    for (const PhotoGroupPtr &group : groups)
        count += int(group->photos.size());
    return count;
}

int SplitterModel::checkedSum() const
{
    return int(std::count_if(photos.begin(), photos.end(), [](const PhotoItemPtr &p) { return p->isChecked; }));
}

// Runs on a worker thread, so it is static and must not touch the model. The file is opened only
// to learn whether it can be read; null reports that it cannot. A file without EXIF data still
// gives a photo, just without width and height.
PhotoItemPtr SplitterModel::readPhoto(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    file.close();
    auto photo = std::make_shared<PhotoItem>();
    photo->path = path;
    photo->name = path.section(QLatin1Char('/'), -1);
    const ExifMap map = ExifUtil::getExifMapOfFile(path).value_or(ExifMap());
    photo->time = ExifUtil::getShootingTime(map);
    photo->rating = ExifUtil::getStarRating(map);
    photo->width = splitterReal(map.value(QStringLiteral("ExifImageWidth")));
    photo->height = splitterReal(map.value(QStringLiteral("ExifImageLength")));
    return photo;
}

QString SplitterModel::groupNameFor(const QString &path, const QString &rootPath)
{
    return cleanName(folderNameFor(path, rootPath));
}

// The first folder below the root, however deep the file lies: with root "/w", "/w/Li/raw/1.jpg"
// gives "Li". A file directly in the root leaves one part and gives an empty name, as does a path
// outside the root.
QString SplitterModel::folderNameFor(const QString &path, const QString &rootPath)
{
    if (rootPath.isEmpty())
        return {};
    QString root = QDir::cleanPath(rootPath);
    // The closing slash keeps a sibling out: without it "/w2/Li/1.jpg" would count as lying below
    // "/w".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(root))
        return {};
    const QStringList parts = clean.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return {};
    return parts.first();
}

QList<SplitterModel::FolderChange> SplitterModel::folderChanges() const
{
    QList<FolderChange> out;
    for (const PhotoGroupPtr &group : groups) {
        // A group made by hand has no folder record, gets an empty list here and is skipped. A
        // folder's group that was renamed later is reported, since the record keeps the folder's
        // original name.
        const QStringList folders = _folders.value(group.get());
        if (folders.size() > 1 || (folders.size() == 1 && folders.first() != group->name))
            out.append({group->name, folders});
    }
    return out;
}

bool SplitterModel::hasMergedFolders() const
{
    return std::any_of(groups.begin(), groups.end(),
                       [this](const PhotoGroupPtr &group) { return _folders.value(group.get()).size() > 1; });
}

// Splits groups that several folders were merged into. Folders "A=" and "A," both clean to "A" and
// share one group; neither equals that name, so the first one, "A=", keeps it and the photos of
// "A," move to a new group "A2", or "A3" if "A2" exists. Each new group is placed right after its
// source.
QStringList SplitterModel::keepFoldersApart()
{
    QStringList made;
    QList<PhotoGroupPtr> out;
    for (const PhotoGroupPtr &group : std::as_const(groups)) {
        out.append(group);
        const QStringList folders = _folders.value(group.get());
        if (folders.size() < 2)
            continue;
        const QString keeper = folders.contains(group->name) ? group->name : folders.first();
        int number = 1;
        for (const QString &folder : folders) {
            if (folder == keeper)
                continue;
            auto apart = std::make_shared<PhotoGroup>();
            QString name;
            // `groups` is replaced only after the loop, so hasGroupNamed() cannot see the names
            // made here; `made` covers those.
            do
                name = group->name + QString::number(++number);
            while (hasGroupNamed(name) || made.contains(name));
            apart->name = name;
            for (const PhotoItemPtr &photo : std::as_const(group->photos))
                if (_photoFolders.value(photo->path) == folder)
                    apart->photos.append(photo);
            // Photos of the keeper stay, and so do photos with no folder record, such as ones
            // moved in by hand from the root. They must be copied to the new group before this
            // removal.
            group->photos.removeIf([&](const PhotoItemPtr &p) { return _photoFolders.value(p->path) == folder; });
            _folders.insert(apart.get(), {folder});
            out.append(apart);
            made.append(name);
        }
        // With one folder left on record, the group no longer counts as merged and a second call
        // leaves it alone.
        _folders.insert(group.get(), {keeper});
    }
    groups = out;
    if (!made.isEmpty())
        emit changed();
    return made;
}

void SplitterModel::place(const PhotoItemPtr &photo, const QString &rootPath)
{
    const QString folder = folderNameFor(photo->path, rootPath);
    const QString name = cleanName(folder);
    // Catches files directly in the root as well as folders whose name consists only of removed
    // characters, such as "&&".
    if (name.isEmpty()) {
        photos.append(photo);
        return;
    }
    // The uncleaned folder name is stored per photo; keepFoldersApart() needs it to tell merged
    // folders apart once the group has only the cleaned name.
    _photoFolders.insert(photo->path, folder);
    for (const PhotoGroupPtr &group : groups) {
        if (group->name == name) {
            group->photos.append(photo);
            QStringList &folders = _folders[group.get()];
            if (!folders.contains(folder))
                folders.append(folder);
            return;
        }
    }
    auto group = std::make_shared<PhotoGroup>();
    group->name = name;
    group->photos.append(photo);
    groups.append(group);
    _folders.insert(group.get(), {folder});
}

void SplitterModel::load(const QString &rootPath, const QStringList &files)
{
    // Raising the generation retires a load still under way: its next callback sees the old number
    // and stops. Photos and groups already held stay, and the new files are added to them; only
    // the records of the load itself start afresh.
    const int generation = ++_generation;
    _loading = true;
    _loadTotal = int(files.size());
    _loadDone = 0;
    _unreadable.clear();
    _folders.clear();
    _photoFolders.clear();
    emit changed();
    _readNext(rootPath, files, 0, generation);
}

// Reads one batch and calls itself from the finished handler until `from` reaches the end: 30
// files go as 12, 12 and 6. With no files the end is reached at once, so loaded() is emitted
// before load() returns.
void SplitterModel::_readNext(const QString &rootPath, const QStringList &files, int from, int generation)
{
    if (generation != _generation)
        return;
    if (from >= files.size()) {
        // Cleared before the signal so that views see the load as over; loaded() comes last, when
        // the main list is already in order.
        _loading = false;
        emit changed();
        reorderByTime();
        emit loaded();
        return;
    }
    const QStringList batch = files.mid(from, kSplitterReadBatch);
    auto *watcher = new QFutureWatcher<Read>(this);
    // Connected before setFuture(), as a future that finishes quickly could otherwise be missed.
    connect(watcher, &QFutureWatcher<Read>::finished, this, [this, watcher, rootPath, files, from, generation] {
        watcher->deleteLater();
        if (generation != _generation)
            return;
        const QList<Read> results = watcher->future().results();
        // The results come in the order of `batch`, whichever worker ends first, so groups appear
        // in the order of the file list. Placing happens here on the model's own thread, so the
        // lists need no lock.
        for (const Read &read : results) {
            if (read.photo)
                place(read.photo, rootPath);
            else
                _unreadable.append(read.path);
            ++_loadDone;
        }
        emit changed();
        _readNext(rootPath, files, from + int(results.size()), generation);
    });
    watcher->setFuture(QtConcurrent::mapped(batch, [](const QString &path) { return Read{path, readPhoto(path)}; }));
}

bool SplitterModel::lessTimedFirst(const PhotoItem &a, const PhotoItem &b)
{
    // Past this test both photos have a time or both lack one, which is what allows *b.time to be
    // read below.
    if (a.time.has_value() != b.time.has_value())
        return a.time.has_value();
    if (a.time && *a.time != *b.time)
        return *a.time < *b.time;
    return a.name < b.name;
}

// The merged order cannot be written as one comparison. Take c at 8:00, a at 9:00 and b without a
// time: by name a < b < c, yet by time c < a, a circle no sort can resolve. Sorting first and
// merging afterwards gives b, c, a, and the timed photos stay in time order.
void SplitterModel::sortPhotos(QList<PhotoItemPtr> &list, UntimedOrder order)
{
    auto less = [](const PhotoItemPtr &a, const PhotoItemPtr &b) { return lessTimedFirst(*a, *b); };
    std::stable_sort(list.begin(), list.end(), less);
    if (order == UntimedOrder::afterTimed)
        return;
    // Timed run by time, untimed run by name, merged taking the smaller
    // name at each step (the timed one on a tie).
    const auto split = std::find_if(list.begin(), list.end(), [](const PhotoItemPtr &p) { return !p->time; });
    const QList<PhotoItemPtr> timed(list.begin(), split);
    const QList<PhotoItemPtr> untimed(split, list.end());
    list.clear();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < timed.size() || j < untimed.size()) {
        if (j >= untimed.size() || (i < timed.size() && !splitterNameLess(*untimed[j], *timed[i])))
            list.append(timed[i++]);
        else
            list.append(untimed[j++]);
    }
}

// Only the main list is sorted; photos inside groups keep the order in which they were added.
void SplitterModel::reorderByTime()
{
    sortPhotos(photos, _options.untimed);
    emit changed();
}

// Compared by path, so a copied record of the same file counts as selected too.
bool SplitterModel::isSelected(const PhotoItem &photo, bool multiple) const
{
    const QList<PhotoItemPtr> &selection = multiple ? selectedMultiplePhotos : selectedPhotos;
    return std::any_of(selection.begin(), selection.end(), [&](const PhotoItemPtr &p) { return p->path == photo.path; });
}

void SplitterModel::selectPhoto(const PhotoItemPtr &photo, bool rightClick, bool multiple)
{
    QList<PhotoItemPtr> &selection = _selection(multiple);
    const bool selected = isSelected(*photo, multiple);
    // A right click on a selected photo leaves the selection whole, so a menu can act on all of
    // it. On another photo it starts a new selection, or adds to it with Ctrl. The other section's
    // selection is cleared by left clicks only.
    if (rightClick) {
        if (selected)
            return;
        if (!isCtrlDown)
            selection.clear();
        selection.append(photo);
        emit changed();
        return;
    }
    _selection(!multiple).clear();
    if (isCtrlDown) {
        if (selected)
            selection.removeIf([&](const PhotoItemPtr &p) { return p->path == photo->path; });
        else
            selection.append(photo);
    } else {
        selection = {photo};
    }
    emit changed();
}

// Extends from the selected photo furthest down. With 2 and 5 selected, index 8 gives 5 to 8,
// index 3 gives 3 to 5 and index 1 gives 1 to 5; with nothing selected the range starts at 0. The
// anchor must be found first, because selectRange() clears the selection.
void SplitterModel::selectContinuously(int index, bool multiple)
{
    _selection(!multiple).clear();
    const QList<PhotoItemPtr> section = list(multiple);
    int last = -1;
    for (int i = int(section.size()) - 1; i >= 0; --i) {
        if (isSelected(*section[i], multiple)) {
            last = i;
            break;
        }
    }
    if (last < 0)
        selectRange(0, index, multiple);
    else if (index < last)
        selectRange(index, last, multiple);
    else
        selectRange(last, index, multiple);
}

// Both ends are included. Positions outside the section are cut off, and `from` above `to` leaves
// an empty selection.
void SplitterModel::selectRange(int from, int to, bool multiple)
{
    const QList<PhotoItemPtr> section = list(multiple);
    QList<PhotoItemPtr> &selection = _selection(multiple);
    selection.clear();
    for (int i = std::max(0, from); i <= to && i < section.size(); ++i)
        selection.append(section[i]);
    emit changed();
}

void SplitterModel::unSelectAll()
{
    selectedPhotos.clear();
    emit changed();
}

// Silent, unlike unSelectAll(): callers change more state and emit changed() once afterwards.
void SplitterModel::clearSelections()
{
    selectedPhotos.clear();
    selectedMultiplePhotos.clear();
}

void SplitterModel::setGroupMode(int mode)
{
    groupMode = mode;
    // Mode 1 takes photos by position (see takenPhotos), so selections have no use there.
    if (mode == 1)
        clearSelections();
    emit changed();
    if (mode == 2)
        setHoverIndex(-1);
}

void SplitterModel::startMarking()
{
    isMarking = true;
    clearSelections();
    emit changed();
    setHoverIndex(-1);
}

void SplitterModel::cancelMarking()
{
    isMarking = false;
    emit changed();
}

void SplitterModel::toggleChecked(const PhotoItemPtr &photo)
{
    photo->isChecked = !photo->isChecked;
    emit changed();
}

// Copies the flag both ways: an unchecked photo that was marked before returns to the waiting
// section. Emits no signal and leaves isMarking as it is.
int SplitterModel::confirmMarking()
{
    int count = 0;
    for (const PhotoItemPtr &photo : photos) {
        photo->isMultiple = photo->isChecked;
        count += photo->isMultiple ? 1 : 0;
    }
    return count;
}

// The positions count within one section, while the move happens in the shared list. With photos
// A, m, B, C, where m is marked, moving waiting photo 0 to 2 becomes move(0, 3) and gives m, B, C,
// A, so the waiting section reads B, C, A.
void SplitterModel::reorder(bool multiple, int from, int to)
{
    if (from == to)
        return;
    const QList<PhotoItemPtr> section = list(multiple);
    if (from < 0 || to < 0 || from >= section.size() || to >= section.size())
        return;
    auto indexOf = [this](const QString &path) {
        for (qsizetype i = 0; i < photos.size(); ++i)
            if (photos[i]->path == path)
                return i;
        return qsizetype(-1);
    };
    const qsizetype i = indexOf(section[from]->path);
    const qsizetype j = indexOf(section[to]->path);
    if (i < 0 || j < 0)
        return;
    photos.move(i, j);
    emit changed();
}

QList<PhotoItemPtr> SplitterModel::takenPhotos(bool multiple, int index) const
{
    // The index is included: index 4 takes the first five photos of the section.
    if (groupMode == 1)
        return list(multiple).mid(0, index + 1);
    return multiple ? selectedMultiplePhotos : selectedPhotos;
}

// Trimming comes last because removing a character can expose a blank: "张三 ?" becomes "张三".
// Control characters include tabs and line ends. MemberNames::key() uses this too, so a change
// here also changes which member names count as equal.
QString SplitterModel::cleanName(const QString &name)
{
    static const QString removed = QStringLiteral("&=/\\?,");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (!removed.contains(c) && c.category() != QChar::Other_Control)
            out.append(c);
    return out.trimmed();
}

bool SplitterModel::hasGroupNamed(const QString &name, const PhotoGroup *except) const
{
    const QString wanted = name.trimmed();
    return std::any_of(groups.begin(), groups.end(), [&](const PhotoGroupPtr &g) {
        return g.get() != except && g->name.trimmed() == wanted;
    });
}

bool SplitterModel::containsPath(const QString &path) const
{
    return std::any_of(photos.begin(), photos.end(), [&](const PhotoItemPtr &p) { return p->path == path; });
}

void SplitterModel::_removeFromMain(const QList<PhotoItemPtr> &taken)
{
    QSet<QString> paths;
    for (const PhotoItemPtr &photo : taken)
        paths.insert(photo->path);
    photos.removeIf([&](const PhotoItemPtr &p) { return paths.contains(p->path); });
}

// An empty answer means either success or nothing to do; text is returned only for a name clash.
// `taken` is passed by value, since it may be a copy of a selection that clearSelections() empties
// before the end.
QString SplitterModel::createGroup(const QString &name, QList<PhotoItemPtr> taken)
{
    const QString clean = cleanName(name);
    if (clean.isEmpty() || taken.isEmpty())
        return {};
    if (hasGroupNamed(clean))
        return duplicateNameText();
    _removeFromMain(taken);
    auto group = std::make_shared<PhotoGroup>();
    group->name = clean;
    group->photos = taken;
    groups.append(group);
    clearSelections();
    emit changed();
    return {};
}

// `names` must be exact names of existing groups, as the photos leave the main list before the
// groups are searched. A photo moved into two groups is one shared object in both.
QString SplitterModel::moveToGroups(const QStringList &names, QList<PhotoItemPtr> taken)
{
    if (names.isEmpty() || taken.isEmpty())
        return {};
    _removeFromMain(taken);
    for (const PhotoGroupPtr &group : groups)
        if (names.contains(group->name))
            group->photos.append(taken);
    clearSelections();
    emit changed();
    return {};
}

QString SplitterModel::renameGroup(PhotoGroupPtr group, const QString &name)
{
    const QString clean = cleanName(name);
    if (clean.isEmpty() || clean == group->name)
        return {};
    if (hasGroupNamed(clean, group.get()))
        return duplicateNameText();
    group->name = clean;
    emit changed();
    return {};
}

// The number runs on across the copies and skips used names: with "A" and "A1" present, two copies
// of "A" become "A2" and "A3". Each copy joins `groups` at once, so the next search already sees
// it.
QStringList SplitterModel::copyGroup(PhotoGroupPtr group, int count)
{
    QStringList made;
    int number = 0;
    for (int k = 0; k < count; ++k) {
        QString name;
        do
            name = group->name + QString::number(++number);
        while (hasGroupNamed(name));
        auto copy = std::make_shared<PhotoGroup>();
        copy->name = name;
        // With the option off, the copies share the photo objects, so a flag changed through one
        // group shows in the others.
        for (const PhotoItemPtr &photo : group->photos)
            copy->photos.append(_options.copiesAreNewRecords ? photo->copyWith() : photo);
        groups.append(copy);
        made.append(name);
    }
    emit changed();
    return made;
}

// All or nothing: the whole text is checked before the first copy is made. Line numbers in the
// message count blank lines as well, so they match what the user sees in the box.
QString SplitterModel::copyGroupByNames(PhotoGroupPtr group, const QString &text)
{
    QStringList names;
    QStringList clashes;
    int clashCount = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = cleanName(lines.at(i));
        if (name.isEmpty())
            continue;
        if (names.contains(name) || hasGroupNamed(name)) {
            // Clashes beyond five are only counted: seven clashes list five lines and then "等7处".
            if (++clashCount <= 5)
                clashes.append(QStringLiteral("第%1行“%2”").arg(i + 1).arg(name));
        }
        // A clashing name is added as well, so the limit below counts the lines with a name, not
        // just the usable ones.
        names.append(name);
    }
    if (names.isEmpty())
        return QStringLiteral("未输入分组名称");
    if (names.size() > kMaxNamedCopies)
        return QStringLiteral("最多可输入%1个名字，当前输入了%2个，请删减后再试").arg(kMaxNamedCopies).arg(names.size());
    if (!clashes.isEmpty()) {
        QString listed = clashes.join(QStringLiteral("、"));
        if (clashCount > 5)
            listed += QStringLiteral("等%1处").arg(clashCount);
        return duplicateNameText() + QStringLiteral("：") + listed;
    }
    for (const QString &name : names) {
        auto copy = std::make_shared<PhotoGroup>();
        copy->name = name;
        for (const PhotoItemPtr &photo : group->photos)
            copy->photos.append(_options.copiesAreNewRecords ? photo->copyWith() : photo);
        groups.append(copy);
    }
    emit changed();
    return {};
}

void SplitterModel::_removeGroup(PhotoGroupPtr group)
{
    // The key is a bare address that a later group may be given again; a record left behind would
    // then attach to the wrong group.
    _folders.remove(group.get());
    groups.removeIf([&](const PhotoGroupPtr &g) { return g == group; });
}

// The group's photos do not return to the main list; cancelGroup() is the way that brings them
// back.
void SplitterModel::deleteGroup(PhotoGroupPtr group)
{
    _removeGroup(group);
    emit changed();
}

void SplitterModel::cancelGroup(PhotoGroupPtr group)
{
    // Copies of a group hold the same paths, so a photo may already be back through another copy;
    // the test keeps it from being listed twice. Returned photos go to the end, without a new
    // sort.
    for (const PhotoItemPtr &photo : group->photos)
        if (!containsPath(photo->path))
            photos.append(photo);
    _removeGroup(group);
    emit changed();
}

bool SplitterModel::moveOutOfGroup(PhotoGroupPtr group, PhotoItemPtr photo)
{
    if (!containsPath(photo->path))
        photos.append(photo);
    return removeFromGroup(group, photo);
}

// Finds the photo by object, not by path. Taking the last one removes the group too, and true
// tells the caller that the group has left the list. Both arguments are held by value, so they
// outlive their removal from the lists.
bool SplitterModel::removeFromGroup(PhotoGroupPtr group, PhotoItemPtr photo)
{
    const qsizetype at = group->photos.indexOf(photo);
    if (at >= 0)
        group->photos.removeAt(at);
    const bool emptied = group->photos.isEmpty();
    if (emptied)
        _removeGroup(group);
    emit changed();
    return emptied;
}

} // namespace vantrel
