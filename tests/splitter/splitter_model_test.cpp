// The splitter model shared by the group split page and the splitter tool:
// placement, loading by metadata, the order of the main list, selection,
// marking, drag and the group rules.
#include "controller/splitter/splitter_model.h"
#include "splitter_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::splitterPhoto;

// Reduces photos to their names in list order, so an expectation checks content and order at once.
QStringList splitterNames(const QList<PhotoItemPtr> &photos)
{
    QStringList out;
    for (const PhotoItemPtr &photo : photos)
        out.append(photo->name);
    return out;
}

QStringList splitterGroupNames(const SplitterModel &model)
{
    QStringList out;
    for (const PhotoGroupPtr &group : model.groups)
        out.append(group->name);
    return out;
}

// A model whose main list holds waiting photos w0..w(n-1) in that order.
void splitterFill(SplitterModel &model, int waiting, int multiple = 0)
{
    // The waiting photos come first and the group photos after them, none with a time. They are
    // appended directly, so nothing is sorted and w0 is at index 0.
    for (int i = 0; i < waiting; ++i)
        model.photos.append(splitterPhoto(QStringLiteral("w%1.jpg").arg(i)));
    for (int i = 0; i < multiple; ++i) {
        model.photos.append(splitterPhoto(QStringLiteral("m%1.jpg").arg(i)));
        model.photos.last()->isMultiple = true;
    }
}

// Checks the naming rule on its own first, then through place(), where photos with the same first
// folder have to share one group.
TEST(SplitterModelTest, PlacementByFirstFolderBelowTheRoot)
{
    struct Case
    {
        const char *path;
        const char *root;
        const char *group; // "" for the main list
    };
    // The root is compared by whole folder names, with or without a slash at its end, so
    // /shootings is not inside /shoot. Just the first folder below the root counts: Anna/raw/1.jpg
    // belongs to Anna.
    const Case cases[] = {
        {"/shoot/2.jpg", "/shoot", ""},
        {"/shoot/Anna/1.jpg", "/shoot", "Anna"},
        {"/shoot/Anna/raw/1.jpg", "/shoot/", "Anna"},
        {"/other/3.jpg", "/shoot", ""},           // outside the root
        {"/shootings/Anna/3.jpg", "/shoot", ""},  // a longer name is no child
        {"/shoot/Anna/4.jpg", "", ""},            // picked without a root
        {"/shoot/a,b?/5.jpg", "/shoot", "ab"},    // folder names cleaned
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SplitterModel::groupNameFor(c.path, c.root), QString::fromUtf8(c.group));
    }
    SplitterModel model({});
    model.place(splitterPhoto("1.jpg", {}, "/shoot/Anna/1.jpg"), "/shoot");
    model.place(splitterPhoto("2.jpg", {}, "/shoot/2.jpg"), "/shoot");
    model.place(splitterPhoto("3.jpg", {}, "/shoot/Anna/x/3.jpg"), "/shoot");
    model.place(splitterPhoto("4.jpg", {}, "/shoot/Bob/4.jpg"), "/shoot");
    ASSERT_EQ(splitterGroupNames(model), QStringList({"Anna", "Bob"}));
    // 3.jpg lies one folder deeper, in Anna/x, and still joins 1.jpg in Anna.
    EXPECT_EQ(splitterNames(model.groups[0]->photos), QStringList({"1.jpg", "3.jpg"}));
    EXPECT_EQ(splitterNames(model.photos), QStringList({"2.jpg"}));
}

// Loads a mix of files with good times, unusable times, no EXIF at all and one missing file. An
// unusable time costs a photo its time and not its place in the list; only the missing file is
// left out.
TEST(SplitterModelTest, LoadingReadsTimesInOrderAndReportsUnreadableFiles)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(test::splitterWriteJpeg(root + "/b.jpg", "2023:05:01 10:20:30"));
    ASSERT_TRUE(test::splitterWriteJpeg(root + "/a.jpg", "2023:05:01 09:00:00"));
    ASSERT_TRUE(test::splitterWriteJpeg(root + "/c.jpg", "2023:05:01"));       // no time part
    ASSERT_TRUE(test::splitterWriteJpeg(root + "/d.jpg", "2023:05:01 1 2"));   // two spaces
    ASSERT_TRUE(test::splitterWriteJpeg(root + "/Anna/z.jpg", "2023:05:01 08:00:00"));
    ASSERT_TRUE(test::splitterWriteJpeg(root + "/Anna/y.jpg", {}));
    // Handed over neither by name nor by time, so the order expected below has to come from the
    // sorting.
    const QStringList files = {root + "/b.jpg", root + "/gone.jpg", root + "/a.jpg", root + "/c.jpg",
                               root + "/d.jpg", root + "/Anna/z.jpg", root + "/Anna/y.jpg"};
    SplitterModel model({});
    int loaded = 0;
    QObject::connect(&model, &SplitterModel::loaded, [&] { ++loaded; });
    model.load(root, files);
    // load() returns before the work is done; the results may be read once loaded() has been
    // emitted.
    EXPECT_TRUE(model.isLoading());
    ASSERT_TRUE(test::splitterWait([&] { return loaded == 1; }));
    EXPECT_FALSE(model.isLoading());
    // The progress counts the missing file as well, so it reaches 7 although 6 photos were loaded.
    EXPECT_EQ(model.loadDone(), files.size());
    EXPECT_EQ(model.unreadable(), QStringList({root + "/gone.jpg"}));
    // a is from 09:00 and b from 10:20:30, so they come first by time. c and d have no usable time
    // and follow by name.
    EXPECT_EQ(splitterNames(model.photos), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    // Built as local time, since the EXIF text names no time zone.
    const QDateTime expected(QDate(2023, 5, 1), QTime(10, 20, 30));
    EXPECT_EQ(model.photos[1]->time, expected.toMSecsSinceEpoch());
    EXPECT_FALSE(model.photos[2]->time.has_value());
    EXPECT_FALSE(model.photos[3]->time.has_value());
    EXPECT_EQ(model.photos[0]->rating, 0);
    // Photos of a group keep the order in which they were handed over.
    ASSERT_EQ(model.groups.size(), 1);
    EXPECT_EQ(splitterNames(model.groups[0]->photos), QStringList({"z.jpg", "y.jpg"}));
    // Four photos in the main list and two in Anna; the missing file is not counted.
    EXPECT_EQ(model.sum(), 6);
}

// Sorting with a comparison that contradicts itself is undefined in C++, so the rules it must obey
// are checked over random lists, along with both sort orders.
TEST(SplitterModelTest, OrdersAreStrictWeakAndIndependentOfTheInput)
{
    // A fixed seed repeats the same lists on each run, so a failure can be reproduced.
    QRandomGenerator random(19);
    for (int round = 0; round < 40; ++round) {
        QList<PhotoItemPtr> list;
        const int n = 2 + int(random.bounded(14));
        for (int i = 0; i < n; ++i) {
            // Eight names and five times for up to 15 photos, about a third of them without a
            // time, make equal names and equal times frequent. Ties are where a faulty comparison
            // shows.
            const QString name = QStringLiteral("%1.jpg").arg(QChar(u'a' + random.bounded(8)));
            const std::optional<qint64> time = random.bounded(3) ? std::optional<qint64>(random.bounded(5) * 1000)
                                                                 : std::nullopt;
            list.append(splitterPhoto(name, time));
        }
        // Irreflexive, asymmetric and transitive, incomparability transitive.
        for (const auto &a : list)
            for (const auto &b : list) {
                EXPECT_FALSE(SplitterModel::lessTimedFirst(*a, *a));
                if (SplitterModel::lessTimedFirst(*a, *b)) {
                    EXPECT_FALSE(SplitterModel::lessTimedFirst(*b, *a));
                }
                for (const auto &c : list) {
                    if (SplitterModel::lessTimedFirst(*a, *b) && SplitterModel::lessTimedFirst(*b, *c)) {
                        EXPECT_TRUE(SplitterModel::lessTimedFirst(*a, *c));
                    }
                }
            }
        // Compares by name and time, as in "a.jpg@2000", and not by record: two photos alike in
        // both may change places without the order being wrong.
        auto key = [](const QList<PhotoItemPtr> &photos) {
            QStringList out;
            for (const auto &p : photos)
                out.append(p->name + QLatin1Char('@') + (p->time ? QString::number(*p->time) : QStringLiteral("-")));
            return out;
        };
        // Merging by name could not be done with one plain comparison of pairs. With c at time 1,
        // a at time 2 and b untimed, time puts c before a, while names put a before b and b before
        // c, which is a circle.
        for (auto order : {SplitterModel::UntimedOrder::afterTimed, SplitterModel::UntimedOrder::mergedByName}) {
            QList<PhotoItemPtr> sorted = list;
            SplitterModel::sortPhotos(sorted, order);
            QList<PhotoItemPtr> shuffled = list;
            // Reversing the input turns tied photos round, so a result that leaned on the order of
            // the input would differ between the two lists.
            std::reverse(shuffled.begin(), shuffled.end());
            SplitterModel::sortPhotos(shuffled, order);
            EXPECT_EQ(key(sorted), key(shuffled));
            // Timed photos keep time order, the others name order, in both.
            QList<PhotoItemPtr> timed;
            QList<PhotoItemPtr> untimed;
            for (const auto &p : sorted)
                (p->time ? timed : untimed).append(p);
            EXPECT_TRUE(std::is_sorted(timed.begin(), timed.end(),
                                       [](const auto &a, const auto &b) { return *a->time < *b->time; }));
            EXPECT_TRUE(std::is_sorted(untimed.begin(), untimed.end(),
                                       [](const auto &a, const auto &b) { return a->name < b->name; }));
            // In this order the timed photos also have to form one unbroken run at the front; in
            // the merged order the two kinds may alternate.
            if (order == SplitterModel::UntimedOrder::afterTimed) {
                EXPECT_EQ(sorted.mid(0, timed.size()), timed);
            }
        }
    }
}

// Both lists hold c at 10 seconds, a at 9 seconds, and b and d without a time. One rule gives the
// timed a and c, then b and d. The other merges the two runs by name, so b comes between a and c.
TEST(SplitterModelTest, EachSplitterPlacesUntimedPhotosByItsOwnRule)
{
    auto build = [] {
        return QList<PhotoItemPtr>{splitterPhoto("c.jpg", 10'000), splitterPhoto("a.jpg", 9'000),
                                   splitterPhoto("b.jpg"), splitterPhoto("d.jpg")};
    };
    QList<PhotoItemPtr> group = build();
    SplitterModel::sortPhotos(group, SplitterModel::UntimedOrder::afterTimed);
    EXPECT_EQ(splitterNames(group), QStringList({"a.jpg", "c.jpg", "b.jpg", "d.jpg"}));
    QList<PhotoItemPtr> tool = build();
    SplitterModel::sortPhotos(tool, SplitterModel::UntimedOrder::mergedByName);
    EXPECT_EQ(splitterNames(tool), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
}

TEST(SplitterModelTest, SelectionRules)
{
    struct Case
    {
        const char *name;
        // The order matters: the position listed last is the photo selected last, from which a
        // shift click measures its range.
        QList<int> before;      // selected waiting positions
        bool ctrl;
        bool shift;
        int click;
        bool rightClick;
        // Positions in the order of selection and not of the list, which is why a ctrl click on 3
        // gives 2, 5, 3.
        QList<int> after;
    };
    // A shift click replaces the selection with the range between the photo selected last and the
    // one clicked. With 2 and 5 selected, clicking 3 gives 3 to 5 and clicking 7 gives 5 to 7, and
    // 2 drops out both times. With nothing selected the range starts at 0.
    const Case cases[] = {
        {"shift with none selected", {}, false, true, 4, false, {0, 1, 2, 3, 4}},
        {"shift before the last", {2, 5}, false, true, 3, false, {3, 4, 5}},
        {"shift after the last", {2, 5}, false, true, 7, false, {5, 6, 7}},
        {"shift to the far end", {2, 5}, false, true, 8, false, {5, 6, 7, 8}},
        {"plain click", {2, 5}, false, false, 3, false, {3}},
        {"ctrl adds", {2}, true, false, 5, false, {2, 5}},
        {"ctrl removes", {2, 5}, true, false, 2, false, {5}},
        {"right click on a selected one keeps all", {2, 5}, false, false, 5, true, {2, 5}},
        {"right click elsewhere replaces", {2, 5}, false, false, 3, true, {3}},
        {"right click with ctrl adds", {2, 5}, true, false, 3, true, {2, 5, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SplitterModel model({});
        splitterFill(model, 9, 2);
        const QList<PhotoItemPtr> wait = model.waitList();
        for (int i : c.before)
            model.selectedPhotos.append(wait[i]);
        // One selected group photo lets each case also show what a click does to the section that
        // was not clicked.
        model.selectedMultiplePhotos.append(model.multipleList()[0]);
        // Ctrl is a state kept on the model, whereas shift is a call of its own,
        // selectContinuously().
        model.isCtrlDown = c.ctrl;
        if (c.shift)
            model.selectContinuously(c.click, false);
        else
            model.selectPhoto(wait[c.click], c.rightClick, false);
        QList<int> after;
        // Turns the selected records back into positions in the waiting list, keeping the order in
        // which they were selected.
        for (const auto &p : model.selectedPhotos)
            after.append(int(wait.indexOf(p)));
        EXPECT_EQ(after, c.after);
        // Left clicks empty the other section's selection; a right click does not.
        EXPECT_EQ(model.selectedMultiplePhotos.size(), c.rightClick ? 1 : 0);
    }
    SplitterModel model({});
    splitterFill(model, 3, 3);
    model.selectedPhotos = {model.waitList()[1]};
    // The second argument picks the group photos' section. Nothing is selected there, so the range
    // runs from 0 to 2, and the waiting photo's selection is dropped.
    model.selectContinuously(2, true);
    EXPECT_TRUE(model.selectedPhotos.isEmpty());
    EXPECT_EQ(splitterNames(model.selectedMultiplePhotos), QStringList({"m0.jpg", "m1.jpg", "m2.jpg"}));
    model.selectedPhotos = {model.waitList()[1]};
    model.unSelectAll();
    EXPECT_TRUE(model.selectedPhotos.isEmpty());
    EXPECT_EQ(model.selectedMultiplePhotos.size(), 3); // the group photos' selection stays
    // Changing to mode 2 keeps the group photos' selection; changing to mode 1 clears it.
    model.setGroupMode(2);
    EXPECT_EQ(model.selectedMultiplePhotos.size(), 3);
    model.setGroupMode(1);
    EXPECT_TRUE(model.selectedMultiplePhotos.isEmpty());
}

// Follows one model through marking, dragging and taking photos, so each part starts from the
// order the one before it left behind.
TEST(SplitterModelTest, MarkingDragAndTakenPhotos)
{
    SplitterModel model({});
    splitterFill(model, 4, 1);
    model.selectedPhotos = {model.photos[0]};
    model.startMarking();
    EXPECT_TRUE(model.isMarking);
    EXPECT_TRUE(model.selectedPhotos.isEmpty());
    model.toggleChecked(model.photos[1]);
    model.toggleChecked(model.photos[2]);
    // Cancelling sets no flag but keeps the check marks, so the two checked photos are still there
    // to be confirmed afterwards.
    model.cancelMarking();
    EXPECT_FALSE(model.photos[1]->isMultiple);
    EXPECT_EQ(model.checkedSum(), 2);
    // Confirming makes the flags match the check marks exactly and returns how many are checked.
    // m0 was a group photo but is not checked, so it loses its flag and joins the waiting list.
    EXPECT_EQ(model.confirmMarking(), 2);
    EXPECT_EQ(splitterNames(model.multipleList()), QStringList({"w1.jpg", "w2.jpg"}));
    EXPECT_EQ(splitterNames(model.waitList()), QStringList({"w0.jpg", "w3.jpg", "m0.jpg"}));
    for (const auto &p : model.photos)
        p->isChecked = false;
    // With no check mark left, confirming returns the remaining group photos to the waiting list.
    EXPECT_EQ(model.confirmMarking(), 0);
    EXPECT_TRUE(model.multipleList().isEmpty());

    // Drag: the moved photo takes the place of the one it was dropped on.
    model.reorder(false, 0, 2);
    EXPECT_EQ(splitterNames(model.waitList()), QStringList({"w1.jpg", "w2.jpg", "w0.jpg", "w3.jpg", "m0.jpg"}));
    model.reorder(false, 4, 0);
    EXPECT_EQ(splitterNames(model.waitList()), QStringList({"m0.jpg", "w1.jpg", "w2.jpg", "w0.jpg", "w3.jpg"}));
    model.reorder(false, 1, 9); // a stale drag changes nothing
    EXPECT_EQ(model.waitList().size(), 5);

    // In the initial mode the photos from the start of the list up to the given position are
    // taken, here places 0 to 2.
    EXPECT_EQ(splitterNames(model.takenPhotos(false, 2)), QStringList({"m0.jpg", "w1.jpg", "w2.jpg"}));
    model.groupMode = 2;
    model.selectedPhotos = {model.photos[3], model.photos[0]};
    // In mode 2 the selection is taken instead, in the order it was made: w0, then m0. Place 2,
    // which holds w2, plays no part.
    EXPECT_EQ(splitterNames(model.takenPhotos(false, 2)), QStringList({"w0.jpg", "m0.jpg"}));
}

// In this test the calls that create, rename or copy by names return an empty string on success
// and otherwise the message to show.
TEST(SplitterModelTest, GroupNamesStayUniqueAndClean)
{
    SplitterModel model({});
    splitterFill(model, 4);
    EXPECT_EQ(model.createGroup(" A ", {model.photos[0], model.photos[1]}), QString());
    ASSERT_EQ(splitterGroupNames(model), QStringList({"A"}));
    EXPECT_EQ(splitterNames(model.photos), QStringList({"w2.jpg", "w3.jpg"}));
    // Taken names are refused, compared trimmed; nothing moves.
    EXPECT_EQ(model.createGroup("A  ", {model.photos[0]}), QString("分组名称重复了"));
    EXPECT_EQ(model.photos.size(), 2);
    // The index counts within what the main list still holds: w0 and w1 went to A, so photo 0 is
    // now w2.
    EXPECT_EQ(model.createGroup("A2", {model.photos[0]}), QString());
    EXPECT_EQ(model.renameGroup(model.groups[1], " A"), QString("分组名称重复了"));
    EXPECT_EQ(model.groups[1]->name, "A2");
    // The comma, the equals sign, the control character and the space at the end are all removed
    // before the name is used.
    EXPECT_EQ(model.renameGroup(model.groups[1], "B,=\x01 "), QString());
    EXPECT_EQ(model.groups[1]->name, "B");
    // Puts the name A2 back, so that number 2 is taken when the copies are numbered below.
    model.renameGroup(model.groups[1], "A2");

    // Copies take the first free numbers; the photos are copyWith records.
    model.groups[0]->photos[0]->isMultiple = true;
    EXPECT_EQ(model.copyGroup(model.groups[0], 3), QStringList({"A1", "A3", "A4"}));
    // The copies go behind the existing groups, A, A2, A1, A3, A4, so index 3 is A3.
    const PhotoGroupPtr a3 = model.groups[3];
    EXPECT_EQ(a3->name, "A3");
    EXPECT_TRUE(a3->photos[0]->isCopy);
    // The copy keeps the group photo flag and gets isCopy on a record of its own, so the
    // original's flag is untouched.
    EXPECT_TRUE(a3->photos[0]->isMultiple);
    EXPECT_FALSE(model.groups[0]->photos[0]->isCopy);
    EXPECT_NE(a3->photos[0], model.groups[0]->photos[0]);

    // Named copies: trimmed, cleaned, blank lines skipped; a taken or a
    // repeated name refuses the whole text.
    EXPECT_EQ(model.copyGroupByNames(model.groups[0], "A1\nC"), QString("分组名称重复了：第1行“A1”"));
    EXPECT_EQ(model.copyGroupByNames(model.groups[0], "C\n C "), QString("分组名称重复了：第2行“C”"));
    // In the second text the first C was a free name, but it was not created either: the text is
    // checked as a whole before a group is added.
    EXPECT_EQ(model.groups.size(), 5);
    // The two blank lines give no group, and the carriage return behind D goes the way of the
    // slash and the question mark, so the result is C, D and E.
    EXPECT_EQ(model.copyGroupByNames(model.groups[0], " C \n\n   \nD/?\r\nE"), QString());
    EXPECT_EQ(splitterGroupNames(model), QStringList({"A", "A2", "A1", "A3", "A4", "C", "D", "E"}));
    EXPECT_EQ(model.copyGroupByNames(model.groups[0], " \n "), QString("未输入分组名称"));

    // The tool's copies share the records of the group they copy.
    SplitterModel tool({SplitterModel::UntimedOrder::mergedByName, false});
    splitterFill(tool, 1);
    tool.createGroup("A", tool.photos);
    tool.copyGroup(tool.groups[0], 1);
    EXPECT_EQ(tool.groups[1]->photos[0], tool.groups[0]->photos[0]);
    EXPECT_FALSE(tool.groups[1]->photos[0]->isCopy);
}

// Contrasts the ways a photo leaves a group: dissolving hands the photos back to the main list,
// while removing one or deleting the group does not.
TEST(SplitterModelTest, MoveDissolveDeleteAndThePreviewSteps)
{
    SplitterModel model({});
    splitterFill(model, 3, 2);
    model.createGroup("A", {model.photos[0]});
    // A took w0, so photo 0 is w1 by now; the main list keeps w2, m0 and m1.
    model.createGroup("B", {model.photos[0]});
    // A group photo moved into two groups is one record in both.
    const PhotoItemPtr m0 = model.multipleList()[0];
    model.moveToGroups({"A", "B"}, {m0});
    EXPECT_EQ(model.groups[0]->photos.last(), m0);
    EXPECT_EQ(model.groups[1]->photos.last(), m0);
    // containsPath() asks about the main list, so it is false for a photo that two groups hold.
    EXPECT_FALSE(model.containsPath(m0->path));

    // Dissolving appends what the main list lacks, unsorted, flags kept.
    model.cancelGroup(model.groups[0]);
    EXPECT_EQ(splitterGroupNames(model), QStringList({"B"}));
    // A held w0 and m0, and both go to the end in that order, behind w2 and m1.
    EXPECT_EQ(splitterNames(model.photos), QStringList({"w2.jpg", "m1.jpg", "w0.jpg", "m0.jpg"}));
    EXPECT_TRUE(model.photos.last()->isMultiple);
    // The preview: moving a photo out that the main list holds adds nothing.
    EXPECT_FALSE(model.moveOutOfGroup(model.groups[0], m0));
    EXPECT_EQ(model.photos.size(), 4);
    // This takes out w1, the last photo. The call returns true and the emptied group goes with it.
    EXPECT_TRUE(model.removeFromGroup(model.groups[0], model.groups[0]->photos[0]));
    EXPECT_TRUE(model.groups.isEmpty());

    model.createGroup("C", {model.photos[0]});
    model.copyGroup(model.groups[0], 1);
    model.deleteGroup(model.groups[0]); // only that group goes
    EXPECT_EQ(splitterGroupNames(model), QStringList({"C1"}));
    // C1 still holds the photo, but deleting C did not return it to the main list, as dissolving
    // it would have done.
    EXPECT_FALSE(model.containsPath(model.groups[0]->photos[0]->path));
}

} // namespace
} // namespace vantrel
