#include "controller/photo/photo_tab_controller.h"
#include "platform/event_bus.h"
#include "page/photo/photo_card_delegate.h"
#include "page/photo/photo_grid_model.h"
#include "page/photo/photo_grid_view.h"
#include "widget/photo_thumb_cache.h"
#include "support/standin_fixture.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/image_files.h"
#include "widget/theme.h"

#include "cdn/cdn_pictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A photo tab whose page reads wait in `calls` until the test answers them.
class PhotoGridFakeTab : public PhotoTabController
{
public:
    struct Call
    {
        qint64 offset = 0;
        qint64 limit = 0;
        Done<PhotoRecords> done;
    };

    explicit PhotoGridFakeTab(qint64 pid = 7) : PhotoTabController(pid) {}

    // Requests stay here after they are answered, so a call's index is its place in the order of
    // asking and never shifts.
    QList<Call> calls;
    QList<qint64> reads;
    // Holds the latest single read only; another fetchOne replaces it.
    Done<PhotoRecordPtr> pendingRead;

    // Answers one request by index, in whatever order the test likes. The index must belong to a
    // request already made.
    void answer(int call, PhotoRecords page)
    {
        calls[call].done(std::move(page), CallStatus::done());
    }
    // Opens the base's list replacement to the tests, so a list can be shown without a page read.
    void show(PhotoRecords photos) { replacePhotos(std::move(photos)); }
    using PhotoTabController::listenerIdCount;
    using PhotoTabController::appendPhotos;

protected:
    // The context object is ignored, so a kept callback can still be run after a reload or after
    // the tab has closed. Dropping such an answer is left to the controller, which is what the
    // stale-answer test relies on.
    void fetchPage(qint64 offset, qint64 limit, QObject *, Done<PhotoRecords> done) override
    {
        calls.append({offset, limit, std::move(done)});
    }
    void fetchOne(qint64 id, QObject *, Done<PhotoRecordPtr> done) override
    {
        reads.append(id);
        pendingRead = std::move(done);
    }
};

// Drafts with ids first, first + 1, ...
PhotoRecords photoGridDrafts(qint64 first, int count, const QString &urlPrefix = {})
{
    PhotoRecords records;
    for (int i = 0; i < count; ++i) {
        PhotoDraft draft;
        draft.id = first + i;
        draft.originalName = QStringLiteral("IMG_%1.jpg").arg(draft.id);
        // The tests that put these records into a view pass it no thumbnail cache.
        draft.url = urlPrefix.isEmpty() ? QStringLiteral("http://127.0.0.1:1/p%1-1200x800-.jpg").arg(draft.id)
                                        : urlPrefix + QStringLiteral("p%1-1200x800-.jpg").arg(draft.id);
        records.append(makePhotoRecord(draft));
    }
    return records;
}

TEST(PhotoGridRules, ColumnsFollowTheSlider)
{
    // Neighbouring positions mark where the count changes: 87 still gives 2 columns and 86 gives
    // 3, 42 gives 5 and 41 gives 6, 14 gives 7 and 13 gives 8. A higher position means fewer,
    // larger cards.
    const QList<std::pair<int, int>> cases = {{100, 2}, {87, 2}, {86, 3}, {50, 5}, {42, 5}, {41, 6},
                                              {14, 7},  {13, 8}, {0, 8}};
    for (const auto &[position, columns] : cases) {
        SCOPED_TRACE(position);
        EXPECT_EQ(PhotoTabController::columnsFor(position), columns);
    }
    PhotoGridFakeTab tab;
    QSignalSpy changed(&tab, &PhotoTabController::columnNumChanged);
    tab.updateColumnNum(50); // 5, as at the start: nothing to rebuild
    EXPECT_EQ(changed.count(), 0);
    tab.updateColumnNum(100);
    EXPECT_EQ(tab.columnNum(), 2);
    EXPECT_EQ(changed.count(), 1);
}

// A grid that counts how often it lays its cells out.
class PhotoGridCountingView : public PhotoGridView
{
public:
    using PhotoGridView::PhotoGridView;
    // Counts since the test last set it to zero.
    int layouts = 0;
    // Qt calls this virtual method itself when a delayed layout falls due, so those layouts are
    // counted along with direct calls.
    void doItemsLayout() override
    {
        ++layouts;
        PhotoGridView::doItemsLayout();
    }
};

TEST(PhotoGridRules, AColumnChangeLaysTheGridOutOnce)
{
    PhotoGridFakeTab tab;
    tab.show(photoGridDrafts(1, 400));
    PhotoGridCountingView view(PhotoCardKind::draft);
    view.setController(&tab);
    view.resize(1640, 930);
    view.show();
    // The layouts that come with showing and resizing are finished here, before the counting
    // starts.
    view.doItemsLayout();
    QCoreApplication::processEvents();
    // From 5 columns at the start these positions lead to 8, 2 and 5, so every round is a real
    // change.
    for (const int position : {0, 100, 50}) {
        SCOPED_TRACE(position);
        view.layouts = 0;
        tab.updateColumnNum(position);
        // Painting and then running the event loop brings out a layout that was merely scheduled.
        // Without it a second, late layout would escape the count.
        view.viewport()->repaint();
        QCoreApplication::processEvents();
        const int columns = tab.columnNum();
        EXPECT_EQ(view.cellSide(), PhotoGridView::cellSideForWidth(1640, columns));
        // The last cell of the first row lies level with the first, and the next one lies lower,
        // so the row holds exactly `columns` cells.
        EXPECT_EQ(view.cellRectOf(columns - 1).top(), view.cellRectOf(0).top());
        EXPECT_GT(view.cellRectOf(columns).top(), view.cellRectOf(0).top());
        EXPECT_EQ(view.layouts, 1);
    }
}

TEST(PhotoGridRules, TheHoverFollowsTheCardUnderThePointerWhenTheColumnsChange)
{
    PhotoGridFakeTab tab;
    tab.show(photoGridDrafts(1, 60));
    PhotoGridView view(PhotoCardKind::draft);
    view.setController(&tab);
    int slider = 50;
    // The setter moves the slider and the tab's columns together, so one wheel notch goes the
    // whole way from the view to a new layout.
    view.setSlider([&] { return slider; }, [&](int next) {
        slider = next;
        tab.updateColumnNum(next);
    });
    view.resize(1640, 930);
    view.show();
    view.doItemsLayout();
    QCoreApplication::processEvents();

    // Near the top-left corner of the last card of the second row.
    const QPoint pointer = view.cellRectOf(9).topLeft() + QPoint(5, 5);
    QMouseEvent move(QEvent::MouseMove, pointer, view.viewport()->mapToGlobal(pointer), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    ASSERT_EQ(view.hoveredIndex(), 9);
    // Each notch changes the columns, so another card (or none) comes under the still pointer.
    QSet<int> hovered{9};
    // A notch moves the slider by 17, so it goes from 50 through 33, 16, 33 and 50 to 67. The
    // pointer gets no move event in between, so the view has to work the hover out again by
    // itself.
    for (const int dy : {-120, -120, 120, 120, 120}) {
        SCOPED_TRACE(slider);
        const int columns = tab.columnNum();
        QWheelEvent wheel(pointer, view.viewport()->mapToGlobal(pointer), {}, QPoint(0, dy), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QCoreApplication::processEvents();
        ASSERT_NE(tab.columnNum(), columns);
        // Where no card lies under the pointer both sides are -1.
        EXPECT_EQ(view.hoveredIndex(), view.hitAt(pointer).index);
        hovered.insert(view.hoveredIndex());
    }
    // Three different results at least, so the comparison above cannot have passed on a hover that
    // never changed.
    EXPECT_GE(hovered.size(), 3);
    // Scrolled a row under the pointer: the card beneath it is the hovered one.
    const QPoint onCard = view.cellRectOf(5).center();
    QMouseEvent moveOn(QEvent::MouseMove, onCard, view.viewport()->mapToGlobal(onCard), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &moveOn);
    ASSERT_EQ(view.hoveredIndex(), 5);
    // The distance between the tops of two rows is one full row. Scrolling by it puts card 5 +
    // columns where card 5 was.
    view.scrollToPixel(view.cellRectOf(tab.columnNum()).top() - view.cellRectOf(0).top());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.hoveredIndex(), 5 + tab.columnNum());
    // The pointer gone: no card is hovered after the next change.
    QEvent leave(QEvent::Leave);
    // The leave event goes to the view and not to its viewport. The column change after it must
    // not bring the hover back from the last known position.
    QApplication::sendEvent(&view, &leave);
    tab.updateColumnNum(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.hoveredIndex(), -1);
}

// All rows fit side = (grid - 40 - 10 * columns) / columns, where grid is the window less the
// navigation (210 open, 50 closed) and less 230. For 1318 with the navigation open, grid is 878:
// two columns give 818 / 2 = 409, eight give 758 / 8 = 94.75.
TEST(PhotoGridRules, CellSideFollowsTheWindowAndTheNavigation)
{
    struct Case
    {
        int window;
        bool navigationOpen;
        int columns;
        qreal side;
    };
    const QList<Case> cases = {
        {1318, true, 2, 409},    {1318, true, 8, 94.75}, {1318, false, 2, 489}, {1318, false, 8, 114.75},
        {1920, true, 2, 710},    {1920, true, 8, 170},   {1920, false, 2, 790}, {1920, false, 8, 190},
        {1920, false, 5, 310},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.window).arg(c.navigationOpen).arg(c.columns).toStdString());
        EXPECT_DOUBLE_EQ(PhotoGridView::cellSideFor(c.window, c.navigationOpen, c.columns), c.side);
        const int grid = c.window - (c.navigationOpen ? 210 : 50) - 230;
        // The side worked out from the grid's width is a whole number, cut and not rounded: 94.75
        // becomes 94.
        EXPECT_EQ(PhotoGridView::cellSideForWidth(grid, c.columns), int(c.side));
    }
}

TEST(PhotoGridRules, ShiftRangesFromTheHighestSelected)
{
    struct Case
    {
        QList<int> selected;
        int clicked;
        int first;
        int last;
    };
    // The range runs between the clicked photo and the highest selected index, and it replaces the
    // selection. With 3 and 7 selected, a click on 5 gives 5 to 7 and drops 3. With nothing
    // selected the range starts at 0. The last row selects 7 before 3 to show that the order of
    // selecting does not count.
    const QList<Case> cases = {{{3, 7}, 5, 5, 7}, {{3, 7}, 9, 7, 9}, {{}, 4, 0, 4}, {{7, 3}, 1, 1, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicked);
        PhotoGridFakeTab tab;
        // Ids start at 100, so an index mistaken for an id would match no photo.
        tab.show(photoGridDrafts(100, 12));
        for (int i : c.selected)
            tab.selectMulti(i);
        tab.click(c.clicked, Qt::ShiftModifier, 10'000);
        QList<int> expected;
        for (int i = c.first; i <= c.last; ++i)
            expected.append(i);
        EXPECT_EQ(tab.selectedIndexes(), expected);
        // The drawer index is 1 while something is selected and goes back to 0 with an empty
        // selection.
        EXPECT_EQ(tab.drawerIndex(), 1);
    }
}

TEST(PhotoGridRules, ASecondClickOnTheSamePhotoWithin300msOpensIt)
{
    struct Case
    {
        int firstIndex;
        int secondIndex;
        // Milliseconds between the clicks. The limit is inclusive: 300 opens, 301 does not.
        qint64 gap;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const QList<Case> cases = {
        {2, 2, 300, Qt::NoModifier, true},       {2, 2, 301, Qt::NoModifier, false},
        {2, 3, 100, Qt::NoModifier, false},      {2, 2, 0, Qt::NoModifier, true},
        {2, 2, 200, Qt::ControlModifier, true}, // the timing comes before the modifiers
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gap);
        PhotoGridFakeTab tab;
        tab.show(photoGridDrafts(1, 6));
        QSignalSpy opened(&tab, &PhotoTabController::openRequested);
        EXPECT_EQ(tab.click(c.firstIndex, Qt::NoModifier, 50'000), PhotoTabController::ClickResult::selected);
        // The time is passed in, so the test needs no waiting and can hit the limit exactly.
        const auto result = tab.click(c.secondIndex, c.modifiers, 50'000 + c.gap);
        EXPECT_EQ(result == PhotoTabController::ClickResult::open, c.opens);
        ASSERT_EQ(opened.count(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(opened.first().first().toInt(), c.secondIndex);
            // In the Control row this also shows that the second click opened the photo and did
            // not toggle it off.
            EXPECT_EQ(tab.selectedIndexes(), QList<int>{c.secondIndex});
        }
    }
}

TEST(PhotoGridRules, ControlTogglesAndRightClickKeepsASelectionHoldingThePhoto)
{
    PhotoGridFakeTab tab;
    tab.show(photoGridDrafts(1, 6));
    // The clicks lie seconds apart, so none of them can count as the second click that opens a
    // photo.
    tab.click(1, Qt::NoModifier, 1000);
    // The Meta key toggles just as Control does.
    tab.click(4, Qt::MetaModifier, 5000);
    EXPECT_EQ(tab.selectedIndexes(), (QList<int>{1, 4}));
    tab.rightClick(4);
    EXPECT_EQ(tab.selectedIndexes(), (QList<int>{1, 4}));
    // Photo 2 is outside the selection, so it becomes the whole selection. On photo 4, which was
    // part of it, the selection stayed as it was.
    tab.rightClick(2);
    EXPECT_EQ(tab.selectedIndexes(), QList<int>{2});
    tab.click(2, Qt::ControlModifier, 9000);
    EXPECT_TRUE(tab.selectedIds().isEmpty());
    EXPECT_EQ(tab.drawerIndex(), 0);
    tab.selectMulti(5);
    tab.selectMulti(0);
    EXPECT_EQ(tab.lowestSelectedIndex(), 0); // Enter's photo: grid order, not the order selected
    QSignalSpy opened(&tab, &PhotoTabController::openRequested);
    tab.openSelected();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toInt(), 0);
}

TEST(PhotoGridRules, ControlWheelMovesTheSliderBy17)
{
    struct Case
    {
        int position;
        int delta;
        int expected;
    };
    // Only the sign of the delta counts: -15 moves as far as -120, from 50 to 33. The result stays
    // within 0 to 100, so 10 goes to 0 and not to -7, and a delta of 0 moves nothing.
    const QList<Case> cases = {{10, -120, 0}, {90, 120, 100}, {50, -120, 33}, {50, 120, 67}, {50, 0, 50},
                               {50, -15, 33}};
    for (const Case &c : cases) {
        // Several rows share position 50, so the delta is mixed in to tell them apart in a failure
        // message.
        SCOPED_TRACE(c.position * 1000 + c.delta);
        EXPECT_EQ(PhotoTabController::sliderAfterWheel(c.position, c.delta), c.expected);
    }
}

TEST(PhotoGridLists, TheSelectionFollowsIdsWhenTheListIsReplaced)
{
    PhotoGridFakeTab tab;
    tab.show(photoGridDrafts(1, 5)); // ids 1..5
    tab.selectRange(1, 3);           // ids 2, 3, 4
    tab.show(photoGridDrafts(3, 5)); // ids 3..7: new records
    // Id 2 is no longer loaded and leaves the selection. Ids 3 and 4 stay, though their indexes
    // move from 2 and 3 to 0 and 1.
    EXPECT_EQ(tab.selectedIds(), (QList<qint64>{3, 4}));
    EXPECT_EQ(tab.selectedIndexes(), (QList<int>{0, 1}));
    EXPECT_EQ(tab.selectedPhotos().size(), 2);
    // Compares pointers: the selection has to give the new record and not the one it was made on.
    EXPECT_EQ(tab.selectedPhotos().first(), tab.photos().at(0));

    // A record read again stays selected and is the one the selection gives.
    tab.refreshItem(4);
    ASSERT_EQ(tab.reads, QList<qint64>{4});
    PhotoDraft reread;
    reread.id = 4;
    reread.isRecommend = 1;
    // The read-again record takes the place of the old one with the same id, here at index 1,
    // without touching the selection.
    tab.pendingRead(makePhotoRecord(reread), CallStatus::done());
    EXPECT_TRUE(tab.isSelectedAt(1));
    EXPECT_EQ(draftOf(*tab.selectedPhotos().at(1))->isRecommend, 1);

    // Nothing of the old selection is left once none of its photos is loaded.
    tab.show(photoGridDrafts(50, 3));
    EXPECT_TRUE(tab.selectedIds().isEmpty());
    EXPECT_EQ(tab.drawerIndex(), 0);
}

// The call numbers follow the order of asking: 0 and 1 are the two loads, 2 the next page, 3 the
// refresh, 4 and 5 further pages. An extra or missing request would shift the later ones.
TEST(PhotoGridLists, StaleAnswersAreDroppedAndOnePageIsInFlight)
{
    PhotoGridFakeTab tab;
    tab.loadPhotos();
    tab.loadPhotos();
    ASSERT_EQ(tab.calls.size(), 2);
    // The newer load is answered first. The older one then arrives late with ids from 900 and must
    // not replace the list.
    tab.answer(1, photoGridDrafts(1, 50));
    tab.answer(0, photoGridDrafts(900, 50)); // overtaken
    EXPECT_EQ(photoOf(*tab.photos().first()).id, 1);
    EXPECT_FALSE(tab.isLoading());

    tab.loadMore();
    tab.loadMore();
    // The second loadMore asks for nothing while the first is under way, so there is one new call
    // and not two.
    ASSERT_EQ(tab.calls.size(), 3);
    EXPECT_EQ(tab.calls.at(2).offset, 50);
    EXPECT_EQ(tab.calls.at(2).limit, 50);
    EXPECT_TRUE(tab.isLoadingMore());

    // A reload voids the page in flight; the refresh asks for what was loaded in one read.
    tab.refreshPhotos();
    EXPECT_FALSE(tab.isLoadingMore());
    ASSERT_EQ(tab.calls.size(), 4);
    EXPECT_EQ(tab.calls.at(3).limit, 50);
    // The voided page arrives before the refresh is answered, and the count stays at 50.
    tab.answer(2, photoGridDrafts(51, 50));
    EXPECT_EQ(tab.count(), 50);
    tab.answer(3, photoGridDrafts(1, 50));

    // A page holding photos already shown adds only the new ones.
    tab.loadMore();
    tab.answer(4, photoGridDrafts(45, 10)); // 45..54: 51..54 are new
    EXPECT_EQ(tab.count(), 54);

    // A closed tab takes in no answer.
    tab.loadMore();
    tab.onClose();
    tab.answer(5, photoGridDrafts(500, 50));
    EXPECT_EQ(tab.count(), 54);
}

TEST(PhotoGridLists, AClosedTabHearsNoSliderWhileAnotherDoes)
{
    PhotoGridFakeTab closed(7);
    PhotoGridFakeTab open(8);
    closed.onInit();
    open.onInit();
    closed.onClose();
    // The bus is shared between controllers, so closing has to take this tab's listeners off it
    // and leave the other tab's in place.
    EXPECT_EQ(closed.listenerIdCount(), 0);
    bus().emitEvent(Events::columnNumChanged, QVariantMap{{QStringLiteral("position"), 100}});
    EXPECT_EQ(closed.columnNum(), 5);
    EXPECT_EQ(open.columnNum(), 2);
    // Closed as well, so no listener of this local object is left on the shared bus.
    open.onClose();
}

TEST(PhotoGridDrops, AFolderGivesItsOwnImagesOnly)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("shoot/deeper")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("only-folders/inner")));
    for (const QString &name : {QStringLiteral("shoot/.h.jpg"), QStringLiteral("shoot/X.JPG"),
                                QStringLiteral("shoot/a.gif"), QStringLiteral("shoot/b.png"),
                                QStringLiteral("shoot/deeper/c.jpg"), QStringLiteral("only-folders/inner/d.jpg"),
                                QStringLiteral("loose.jpeg"), QStringLiteral("loose.txt")}) {
        // The files are empty, so whether a path counts as an image cannot depend on its contents
        // here.
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto names = [&](const QStringList &paths) {
        QStringList out;
        // Paths are made relative to the temporary root, which keeps the expected lists short and
        // the same on each run.
        for (const QString &path : ImageFiles::dropped(paths))
            out << root.relativeFilePath(path);
        return out;
    };
    // The order is part of this check: X.JPG comes before b.png.
    EXPECT_EQ(names({root.filePath(QStringLiteral("shoot"))}),
              (QStringList{QStringLiteral("shoot/X.JPG"), QStringLiteral("shoot/b.png")}));
    EXPECT_TRUE(names({root.filePath(QStringLiteral("only-folders"))}).isEmpty());
    // Files dropped by themselves follow the same rules: .jpeg is taken, while a text file and a
    // hidden image are not, even when named directly.
    EXPECT_EQ(names({root.filePath(QStringLiteral("loose.jpeg")), root.filePath(QStringLiteral("loose.txt")),
                     root.filePath(QStringLiteral("shoot/.h.jpg"))}),
              QStringList{QStringLiteral("loose.jpeg")});
}

TEST(PhotoGridCards, TooltipsShowTheCameraData)
{
    PhotoGridView view(PhotoCardKind::draft);
    PhotoGridView finals(PhotoCardKind::final);
    // The cast is unchecked, so it depends on the view installing a PhotoCardDelegate as its item
    // delegate.
    auto *draftCard = static_cast<PhotoCardDelegate *>(view.itemDelegate());
    auto *finalCard = static_cast<PhotoCardDelegate *>(finals.itemDelegate());
    PhotoDraft draft;
    // The two kinds show the aperture differently. A draft works the fraction out, 28/10 to 2.8,
    // while a final shows it as it is stored. Fields that are missing read 未知.
    draft.exif = ExifFields(R"({"Model":"Z 9","ExposureTime":"1/200","FNumber":"28/10","ISOSpeedRatings":"400"})");
    PhotoFinal final;
    final.exif = draft.exif;
    EXPECT_EQ(draftCard->tooltipOf(PhotoRecord(draft)),
              QStringLiteral("设备：Z 9\n快门：1/200\n光圈：2.8\nISO：400"));
    EXPECT_EQ(finalCard->tooltipOf(PhotoRecord(final)),
              QStringLiteral("设备：Z 9\n快门：1/200\n光圈：28/10\nISO：400"));
    EXPECT_EQ(draftCard->tooltipOf(PhotoRecord(PhotoDraft())),
              QStringLiteral("设备：未知\n快门：未知\n光圈：未知\nISO：未知"));
}

// A grid in a window of the tab's size, its photos served by the stand-in's CDN.
class PhotoGridScreens : public standin::StandInFixture
{
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        Theme::apply(qApp);
        CustomCacheConfig config;
        // Each test gets a cache folder of its own, so no thumbnail is there from an earlier test.
        config.folder = _cacheDir.path();
        _files = std::make_unique<CustomCacheManager>(config);
        _thumbs = std::make_unique<PhotoThumbCache>(_files.get());
    }

    // The trailing slash lets a picture key be appended directly.
    QString cdnPrefix() const { return baseUrl().resolved(QUrl(QStringLiteral("/cdn/"))).toString(); }

    PhotoRecords servedDrafts(int count)
    {
        PhotoRecords records;
        // Landscape, portrait, square and wide pictures take turns, so cards have to cope with
        // each shape.
        const QList<QSize> sizes = {{1200, 800}, {800, 1200}, {1000, 1000}, {1600, 900}};
        for (int i = 0; i < count; ++i) {
            const QSize size = sizes.at(i % sizes.size());
            const QString key = QStringLiteral("grid/p%1-%2x%3-.jpg").arg(i + 1).arg(size.width()).arg(size.height());
            standin::CdnPictures::declare(standIn().database(), key,
                                          standin::PictureSpec(standin::PictureKind::Photo, size, key));
            PhotoDraft draft;
            draft.id = i + 1;
            draft.url = cdnPrefix() + key;
            draft.originalName = QStringLiteral("DSC_%1.jpg").arg(4100 + i);
            // The remainders mix the marks over the cards. With i % 4 == 2 a draft has status and
            // lock, with 1 the status alone, otherwise neither. Scores run from 0 to 5, and a
            // remark comes with the status.
            draft.isRecommend = i % 3 == 0;
            draft.status = i % 4 == 1 || i % 4 == 2;
            draft.lockStatus = i % 4 == 2;
            draft.score = i % 6;
            if (i % 5 == 1)
                draft.tags = QStringLiteral("精修,放大,入册");
            if (draft.status)
                draft.remark = QStringLiteral("脸部提亮一些，背景去杂物");
            records.append(makePhotoRecord(draft));
        }
        return records;
    }

    // Shows the grid at the window size and columns, waits for its thumbnails and saves it.
    QImage shoot(PhotoGridView &view, QSize window, bool navigationOpen, const QString &name)
    {
        // The same sum as for the cell sides: the window less the navigation and less 230. At 1318
        // with the navigation open the grid is 878 wide.
        const int width = window.width() - (navigationOpen ? 210 : 50) - 230;
        view.resize(width, window.height() - 100);
        view.show();
        // Waits at most 200 times 25 ms, which is 5 seconds. The held count is looked at as well,
        // because nothing is pending before the first request goes out. When the time runs out the
        // picture is taken anyway.
        for (int i = 0; i < 200 && (_thumbs->pendingCount() > 0 || _thumbs->heldCount() == 0); ++i)
            QTest::qWait(25);
        // Gives the view time to repaint with the last thumbnail.
        QTest::qWait(50);
        QImage image(view.size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is filled before the view is drawn over it.
        image.fill(Theme::pageBackground());
        view.render(&image);
        const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/photo");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    // The order of these three matters: members are destroyed from the last to the first, so the
    // thumbnails go before the file cache they point to, and that goes before its folder.
    QTemporaryDir _cacheDir;
    std::unique_ptr<CustomCacheManager> _files;
    std::unique_ptr<PhotoThumbCache> _thumbs;
};

TEST_F(PhotoGridScreens, GridsKeepTheirColumnsWithHoverAndSelection)
{
    struct Case
    {
        QSize window;
        bool navigationOpen;
        int position;
        int columns;
        QString name;
    };
    const QList<Case> cases = {
        {{1318, 720}, true, 100, 2, QStringLiteral("grid-1318-2")},
        {{1318, 720}, true, 0, 8, QStringLiteral("grid-1318-8")},
        {{1920, 1080}, false, 100, 2, QStringLiteral("grid-1920-2")},
        {{1920, 1080}, false, 0, 8, QStringLiteral("grid-1920-8")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        PhotoGridFakeTab tab;
        tab.show(servedDrafts(60));
        tab.updateColumnNum(c.position);
        tab.selectMulti(1);
        tab.selectMulti(3);
        PhotoGridView view(PhotoCardKind::draft, _thumbs.get());
        // The extra cell takes the first place, yet cellRectOf and hoveredIndex still count
        // photos. Photo 0 sits in the second place.
        view.setAddCell(true);
        view.setController(&tab);
        // The same width as shoot() uses, so the cells checked here are still in place in the
        // saved picture.
        const int width = c.window.width() - (c.navigationOpen ? 210 : 50) - 230;
        view.resize(width, c.window.height() - 100);
        view.show();
        QTest::qWait(20);
        // Hover the third photo (cell 3, after the add cell).
        const QPoint inside = view.cellRectOf(2).center();
        QMouseEvent move(QEvent::MouseMove, inside, view.viewport()->mapToGlobal(inside), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        EXPECT_EQ(view.hoveredIndex(), 2);

        // Exactly `columns` cells a row although the list scrolls.
        EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(view.cellSide(), int(PhotoGridView::cellSideFor(c.window.width(), c.navigationOpen, c.columns)));
        const int top = view.cellRectOf(0).top();
        // With 8 columns photos 0 to 6 fill the first row beside the add cell, and photo 7 starts
        // the next. With 2 columns photo 0 alone does.
        EXPECT_EQ(view.cellRectOf(c.columns - 2).top(), top); // the add cell takes the row's first place
        EXPECT_GT(view.cellRectOf(c.columns - 1).top(), top);
        EXPECT_LE(view.cellRectOf(c.columns - 2).right(), view.width() - PhotoGridView::kMargin);

        const QImage shot = shoot(view, c.window, c.navigationOpen, c.name);
        EXPECT_FALSE(shot.isNull());
        EXPECT_GT(_thumbs->heldCount(), 0);
        // The selected photo's frame is the accent colour.
        const QRect selected = view.cellRectOf(1);
        // Cell rectangles count from the viewport, while the picture shows the whole view, so the
        // point has to be mapped before the pixel is read.
        const QPoint frameTop = view.viewport()->mapTo(&view, QPoint(selected.center().x(), selected.top()));
        EXPECT_EQ(shot.pixelColor(frameTop), Theme::accent());
        // The first row keeps its room below the grid's top edge.
        EXPECT_EQ(view.viewport()->mapTo(&view, view.cellRectOf(0).topLeft()).y(), PhotoGridView::kTopPadding);
    }
}

// A card whose thumbnail is not there yet (a photo that has just finished
// uploading) shows the placeholder sign, never an empty square, and its
// photo once the thumbnail comes.
TEST_F(PhotoGridScreens, ACardWaitingForItsThumbnailShowsThePlaceholder)
{
    PhotoGridFakeTab tab;
    PhotoRecords shown = servedDrafts(5);
    // The last of five drafts is held back and added later, as a finished upload would be.
    const PhotoRecordPtr uploaded = shown.takeLast();
    tab.show(shown);
    PhotoGridView view(PhotoCardKind::draft, _thumbs.get());
    view.setController(&tab);
    view.resize(1318 - 210 - 230, 620);
    view.show();
    const qreal ratio = view.devicePixelRatioF();
    // The cache is asked by url and size in device pixels, so the side is scaled by the screen's
    // ratio and rounded up.
    const int pixels = int(std::ceil(view.cellSide() * ratio));
    const QString url = photoOf(*uploaded).url;
    // The other four thumbnails have to be in first, so that the one awaited later can be told
    // from them.
    ASSERT_TRUE(waitFor([&] { return _thumbs->pendingCount() == 0 && _thumbs->heldCount() == 4; }, 10000));

    // The colours inside the card's square, its frame left out.
    const auto coloursOf = [&](const QImage &shot, const QRect &cell) {
        QSet<QRgb> colours;
        // Leaves out 3 pixels on each side for the frame and moves the cell from viewport to view
        // coordinates. Looking at every second pixel is enough for a set of colours.
        const QRect inner = cell.adjusted(3, 3, -3, -3).translated(view.viewport()->mapTo(&view, QPoint()));
        for (int y = inner.top(); y <= inner.bottom(); y += 2)
            for (int x = inner.left(); x <= inner.right(); x += 2)
                colours.insert(shot.pixel(x, y));
        return colours;
    };
    const auto render = [&] {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Theme::pageBackground());
        view.render(&image);
        return image;
    };

    tab.appendPhotos({uploaded});
    const QRect cell = view.cellRectOf(4);
    const QRect square(cell.topLeft(), QSize(view.cellSide(), view.cellSide()));
    // If the thumbnail were already held, the picture below would show the photo and prove nothing
    // about the placeholder.
    ASSERT_FALSE(_thumbs->holds(url, pixels));
    const QImage waiting = render();
    QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/photo"));
    waiting.save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/photo/grid-placeholder.png"));
    const QSet<QRgb> placeholder = coloursOf(waiting, square);
    // The placeholder's ground colour must be there, and at least one more colour, which is the
    // sign drawn on it.
    EXPECT_TRUE(placeholder.contains(QColor(0x1E, 0x1E, 0x20).rgb()));
    EXPECT_GT(placeholder.size(), 1) << "the square is empty";

    ASSERT_TRUE(waitFor([&] { return _thumbs->holds(url, pixels); }, 10000));
    const QImage arrived = render();
    // The set of colours has to change once the photo takes the placeholder's place.
    EXPECT_NE(coloursOf(arrived, square), placeholder);
}

TEST_F(PhotoGridScreens, KeysWheelAndFocusGoToTheTab)
{
    PhotoGridFakeTab tab;
    tab.show(servedDrafts(30));
    PhotoGridView view(PhotoCardKind::draft, _thumbs.get());
    view.setController(&tab);
    int slider = 10;
    // Here the setter moves a local number only, so the tab's columns stay the same while the
    // wheel is tested.
    view.setSlider([&] { return slider; }, [&](int next) { slider = next; });
    QSignalSpy deletes(&view, &PhotoGridView::deleteRequested);
    QSignalSpy spaces(&view, &PhotoGridView::spaceRequested);
    QSignalSpy opened(&tab, &PhotoTabController::openRequested);
    view.resize(1000, 600);
    view.show();

    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The last argument marks the event as an auto-repeat, the kind a held key sends. Repeats must
    // not ask for another deletion or send a space request.
    QKeyEvent delRepeat(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QKeyEvent spaceRepeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&view, &del);
    QApplication::sendEvent(&view, &delRepeat);
    QApplication::sendEvent(&view, &spaceRepeat);
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(spaces.count(), 0);

    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(&view, &all);
    EXPECT_EQ(tab.selectedIds().size(), 30);
    // Control+A also puts the tab into its Control state, which lasts until it is ended.
    EXPECT_TRUE(tab.ctrlKeyPressed());

    // Control held: the wheel zooms and the grid stays where it is.
    const int scroll = view.verticalScrollBar()->value();
    QWheelEvent down(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &down);
    // One notch down from 10 would be -7 and stops at 0.
    EXPECT_EQ(slider, 0);
    // A sideways turn has no vertical delta, so it must leave the slider alone even with Control
    // held.
    QWheelEvent sideways(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), {}, QPoint(120, 0), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
    slider = 40;
    QApplication::sendEvent(view.viewport(), &sideways);
    EXPECT_EQ(slider, 40);
    EXPECT_EQ(view.verticalScrollBar()->value(), scroll);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    tab.selectMulti(4);
    tab.selectMulti(2);
    // Photo 0 is still selected from Control+A, so Enter opens index 0 and not 4 or 2, the two
    // touched last.
    QApplication::sendEvent(&view, &enter);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toInt(), 0);

    // Control held while the grid loses the focus: zoom mode ends.
    QApplication::sendEvent(&view, &all);
    EXPECT_TRUE(tab.ctrlKeyPressed());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // The key's release would go to whatever has the focus next, so losing the focus has to end
    // the Control state itself.
    QApplication::sendEvent(&view, &out);
    EXPECT_FALSE(tab.ctrlKeyPressed());
}

} // namespace
} // namespace vantrel
