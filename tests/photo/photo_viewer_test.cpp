// The photo viewer against the in-process stand-in: removal by delete code,
// paging one request at a time, stepping, keys, permissions, a closed page,
// and its screens with the details panel open and closed.

#include "project/project_page_fixture.h"
#include "support/read_failures.h"

#include "demo_data.h"

#include "controller/main/main_controller.h"
#include "controller/photo/final_trailer_controller.h"
#include "controller/photo/photo_gallery_controller.h"
#include "controller/photo/wait_select_controller.h"
#include "model/photo_draft.h"
#include "model/photo_final.h"
#include "model/photo_trailer.h"
#include "page/photo/photo_gallery_page.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/photo_thumb_cache.h"
#include "page/photo/photo_viewer_details.h"
#include "widget/photo_viewer_strip.h"
#include "widget/photo_viewer_zoom_view.h"
#include "service/photo_draft_service.h"
#include "service/photo_final_service.h"
#include "service/photo_trailer_service.h"
#include "service/write_runner.h"
#include "widget/message_dialog.h"

#include <QBuffer>
#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QTest>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QUrlQuery>

namespace vantrel::standin {

namespace {

using ViewerPhotos = PhotoRecords;

QByteArray viewerJpeg(const QString &name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x2F, 0x4E, 0x6B));
    gradient.setColorAt(1, QColor(0xC9, 0x8B, 0x5E));
    QPainter p(&image);
    p.fillRect(image.rect(), gradient);
    p.setPen(Qt::white);
    // The text grows with the picture: an 800 high image gives a font of 100, a 1200 high one
    // gives 150.
    QFont font = Theme::font(size.height() / 8);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, name);
    // The painter has to let go of the image before it is encoded; ending it here, not at the end
    // of the scope, makes sure the drawing is complete when save() reads the pixels.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Full decoding turns percent-encoded UTF-8 back into plain text, so a Chinese tag name can be
// compared with its literal. A key that the body lacks comes back as an empty string.
QString viewerQuery(const QByteArray &wire, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(wire)).queryItemValue(key, QUrl::FullyDecoded);
}

// The event goes straight to the page, whichever widget has the focus, and has been handled by the
// time this returns. With autoRepeat set it looks like a key being held down. Tests about focus
// need QTest::keyClick on the focus widget instead.
void viewerKey(QWidget *page, int key, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(page, &press);
}

} // namespace

class PhotoViewerTest : public ProjectPageFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns from that function but not from this one, so
        // it is checked by hand before router and the other base members are used.
        ProjectPageFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The viewer's arguments travel as one value inside the route's map. The route builds the
        // page from them, so opening goes through the router here and currentPage() can find the
        // page afterwards.
        router->addRoute(PhotoGalleryPage::routeName(), QStringLiteral("/photo/gallery"), [](const QVariantMap &a) {
            return new PhotoGalleryPage(a.value(PhotoGalleryPage::argsArgument()).value<PhotoGalleryArgs>());
        });
        // This has to be asked before the emplace below, after which the registry holds a
        // MainController in either case. The answer decides whether TearDown() may remove it.
        _ownsMain = !Registry::shared().contains<MainController>();
        main = Registry::shared().emplace<MainController>();
        // Each event is noted as its name, a space and its value, for example "projectUpdated 12"
        // for project 12. The order of arrival is kept, and some tests compare the whole list.
        for (EventName name : {Events::projectUpdated, Events::itemUpdated, Events::projectPhotosUpdated}) {
            _listeners << bus().on(name, [this, name](const QVariant &argument) {
                // An event may carry its value bare or inside a map under "value"; both forms end
                // up as the same text.
                const QVariant value =
                    argument.typeId() == QMetaType::QVariantMap ? argument.toMap().value(QStringLiteral("value")) : argument;
                events << name.toString() + QLatin1Char(' ') + value.toString();
            });
        }
        project = makeProject(Kind::standard);
    }

    void TearDown() override
    {
        // The listeners capture this fixture, so they are taken off the bus before anything else
        // is torn down. After a set-up that stopped early the list is empty and _ownsMain is
        // false, so both steps here do nothing.
        for (EventBus::ListenerId id : _listeners)
            bus().off(id);
        ProjectPageFixture::TearDown();
        if (_ownsMain)
            Registry::shared().remove<MainController>();
    }

    // n photos of the kind on the stand-in (picked drafts for the picks),
    // as the tab would hold them.
    ViewerPhotos seed(PhotoViewerKind kind, int n, bool withPictures = false)
    {
        // Picks have no create call of their own: they are made as drafts and marked as picked
        // further down.
        const QString path = kind == PhotoViewerKind::finals     ? QStringLiteral("/photo/final/create")
                             : kind == PhotoViewerKind::trailers ? QStringLiteral("/photo/trailer/create")
                                                                 : QStringLiteral("/photo/draft/create");
        for (int i = 0; i < n; ++i) {
            // Numbers are padded to four digits and continue from earlier seeds: with _seeded at
            // 0, the photo at i = 2 becomes IMG_0002.jpg. Orientation follows i alone, so in each
            // seeded batch the even positions are 1200x800 and the odd ones 800x1200. The details
            // tests rely on both.
            const QString name = QStringLiteral("IMG_%1.jpg").arg(_seeded + i, 4, 10, QLatin1Char('0'));
            const QSize size = i % 2 ? QSize(800, 1200) : QSize(1200, 800);
            // The form below has no field for the dimensions. When no picture is stored, the key
            // is the one place where they appear, for example viewer/2-1200x800-IMG_0002.jpg, so
            // its pattern must not change lightly.
            const QString key = QStringLiteral("viewer/%1-%2x%3-%4").arg(_seeded + i).arg(size.width()).arg(size.height()).arg(name);
            if (withPictures)
                standIn().objects().put(key, viewerJpeg(name, size), nullptr);
            const HttpAnswer made = postForm(path,
                                             {{QStringLiteral("pid"), QString::number(project.id)},
                                              {QStringLiteral("key"), key},
                                              {QStringLiteral("name"), name},
                                              {QStringLiteral("size"), QString::number(2'400'000 + i)}},
                                             &mainSession());
            // The id comes from the answer to the create call, since the backend assigns it.
            // Status 1 is what the tests later read as picked.
            if (kind == PhotoViewerKind::picks)
                postForm(QStringLiteral("/photo/draft/check"),
                         {{QStringLiteral("pid"), QString::number(project.id)},
                          {QStringLiteral("id"), QString::number(made.json()["data"]["id"].get<qint64>())},
                          {QStringLiteral("status"), QStringLiteral("1")}},
                         &mainSession());
        }
        // Carrying the count over keeps names and keys distinct when one test seeds several times:
        // batches of 2, 1 and 1 use the numbers 0 to 1, 2 and 3.
        _seeded += n;
        // Seeding leaves no trace in the log, so a test's request counts start from zero.
        requestLog().clear();
        return read(kind, 0);
    }

    // Reads through the same services the application uses, so the records hold what the backend
    // stored, ids included, and not what seed() believes it sent. The log is cleared afterwards to
    // keep these reads out of a test's counts.
    ViewerPhotos read(PhotoViewerKind kind, qint64 offset)
    {
        ViewerPhotos out;
        // The services answer lists of three different types; the generic lambda turns whichever
        // it gets into the one record type the viewer takes.
        auto take = [&out](const auto &list) {
            for (const auto &record : list)
                out.append(makePhotoRecord(record));
        };
        if (kind == PhotoViewerKind::finals)
            take(*call<QList<PhotoFinal>>([&](QObject *c, auto done) { PhotoFinalService().getList(project.id, offset, c, done); }).value);
        else if (kind == PhotoViewerKind::trailers)
            take(*call<QList<PhotoTrailer>>([&](QObject *c, auto done) {
                      PhotoTrailerService().getList(project.id, offset, 500, c, done);
                  }).value);
        else if (kind == PhotoViewerKind::picks)
            take(*call<QList<PhotoDraft>>([&](QObject *c, auto done) {
                      PhotoDraftService().getListBySelect(project.id, offset, 500, std::nullopt, c, done);
                  }).value);
        else
            take(*call<QList<PhotoDraft>>([&](QObject *c, auto done) {
                      PhotoDraftService().getList(project.id, offset, 500, 0, c, done);
                  }).value);
        requestLog().clear();
        return out;
    }

    // Without a total the viewer is told that the list is complete. A larger total stands for a
    // list of which just the first photos are loaded. The result is null when the current page is
    // not a viewer, which is why callers check it before use.
    PhotoGalleryPage *openViewer(PhotoViewerKind kind, ViewerPhotos photos, int index, qint64 total = -1)
    {
        PhotoGalleryArgs args;
        args.projectId = project.id;
        args.kind = kind;
        // The size must be read before the list is moved into the arguments on the next line;
        // afterwards it could be zero.
        args.totalCount = total < 0 ? photos.size() : total;
        args.photos = std::move(photos);
        args.index = index;
        args.folder = folder;
        args.tagName = tagName;
        EXPECT_TRUE(PhotoGalleryPage::open(args));
        auto *page = qobject_cast<PhotoGalleryPage *>(router->currentPage());
        // Lets pending show and layout events run, so that visibility and geometry can be checked
        // at once.
        QApplication::processEvents();
        return page;
    }

    // The backend calls of the photos (the pictures the CDN serves left out).
    QStringList photoRequests()
    {
        QStringList paths;
        for (const LoggedRequest &request : requestLog().all())
            if (request.path.startsWith(QLatin1String("/photo/")))
                paths << request.path;
        return paths;
    }

    bool isOpen(PhotoGalleryPage *page) const { return router->currentPage() == page; }

    // Presses the confirm button of the dialog on top of the page. The ASSERT below leaves just
    // this helper, not the test that called it, so a missing dialog is reported here and the
    // caller carries on.
    void confirmTop(QWidget *page)
    {
        QWidget *dialog = topDialog(page);
        // The top dialog may be a frame around the message dialog or the message dialog itself, so
        // the children are searched first and then the widget is cast.
        auto *message = dialog ? dialog->findChild<MessageDialog *>() : nullptr;
        if (!message)
            message = qobject_cast<MessageDialog *>(dialog);
        ASSERT_TRUE(message) << "no confirmation open";
        message->confirmButton()->click();
    }

    // The ids come in the order the viewer holds its photos, so comparing the lists checks both
    // what is left and where it stands.
    QList<qint64> idsOf(PhotoGalleryPage *page) const
    {
        QList<qint64> ids;
        for (const auto &photo : page->controller()->photos())
            ids << photoOf(*photo).id;
        return ids;
    }

    Project project;
    MainController *main = nullptr;
    // Filled by the listeners from SetUp(). Tests clear it just before the action they watch,
    // because opening and seeding may add entries too.
    QStringList events;
    std::optional<PhotoDraftFolder> folder;
    std::optional<QString> tagName;

private:
    bool _ownsMain = false;
    QList<EventBus::ListenerId> _listeners;
    int _seeded = 0;
};

// Deletes one photo per case and checks the request, the events, the list, the index and the bar.
// After a removal the index stays where it is unless it would pass the end: removing position 1 of
// three leaves 0 and 2 with 2 on view, while removing position 2 leaves 0 and 1 with the index
// drawn back to 1.
TEST_F(PhotoViewerTest, RemovalFollowsTheDeleteCode)
{
    struct Case
    {
        const char *name;
        PhotoViewerKind kind;
        int photos;
        int index;
        const char *code; // "" : the stand-in's own answer
        const char *path;
        // Written as title, a bar character and content. A success has no content, so "已删除|" ends
        // with the separator.
        const char *bar;
        // What follows: the photos left (by their position before), the index, open.
        QList<int> left;
        int indexAfter;
        bool open;
    };
    const QList<Case> cases = {
        {"only photo closes", PhotoViewerKind::drafts, 1, 0, "", "/photo/draft/remove", "已删除|", {}, 0, false},
        {"last shows the one before", PhotoViewerKind::drafts, 3, 2, "", "/photo/draft/remove", "已删除|", {0, 1}, 1, true},
        {"middle shows the next", PhotoViewerKind::drafts, 3, 1, "", "/photo/draft/remove", "已删除|", {0, 2}, 1, true},
        // One photo the customer picked: it stays, and the refusal says why.
        {"0103 keeps it", PhotoViewerKind::drafts, 3, 1, "0103", "/photo/draft/remove", "删除失败：|已选照片未删除",
         {0, 1, 2}, 1, true},
        {"0102 keeps it", PhotoViewerKind::drafts, 3, 1, "0102", "/photo/draft/remove", "删除失败：|已选照片未删除",
         {0, 1, 2}, 1, true},
        {"other code keeps it", PhotoViewerKind::finals, 2, 0, "9999", "/photo/final/remove", "删除失败：|已选照片未删除",
         {0, 1}, 0, true},
        {"finals", PhotoViewerKind::finals, 2, 0, "", "/photo/final/remove", "已删除|", {1}, 0, true},
        {"trailers", PhotoViewerKind::trailers, 2, 1, "", "/photo/trailer/remove", "已删除|", {0}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh project for each case, so photos left by the case before cannot appear in this
        // one.
        project = makeProject(Kind::standard);
        const ViewerPhotos photos = seed(c.kind, c.photos);
        ASSERT_EQ(photos.size(), c.photos);
        // The total of 40 is far above the photos held. A removal must therefore count down from
        // the total to 39; a count of the loaded photos would give 2 at most and be noticed.
        PhotoGalleryPage *page = openViewer(c.kind, photos, c.index, 40);
        ASSERT_TRUE(page);
        events.clear();
        // Drops the bars raised so far, because the comparison below expects exactly one for the
        // deletion.
        takeInfoBars();
        if (*c.code)
            faults().add(QString::fromLatin1(c.path), Fault::bodyCode(QString::fromLatin1(c.code), QStringLiteral("已选照片未删除")));
        bars.clear();
        viewerKey(page, Qt::Key_Delete);
        confirmTop(page);
        ASSERT_TRUE(waitFor([&] { return requestsTo(QString::fromLatin1(c.path)) == 1; }));
        settle();
        const LoggedRequest sent = lastRequest(QString::fromLatin1(c.path));
        // The whole body is compared, so an extra field or a second id would fail as well. The id
        // is the one at the opening index, taken from the seeded list because the viewer's own
        // list has changed by now.
        EXPECT_EQ(QString::fromUtf8(wire(sent)),
                  QStringLiteral("pid=%1&ids=%2").arg(project.id).arg(photoOf(*photos.at(c.index)).id));
        // Derived from the expectation, not from the viewer: fewer positions left than seeded
        // means the case is a successful removal.
        const bool removed = c.left.size() < c.photos;
        // Whatever the answer, the project and its tabs read again.
        EXPECT_TRUE(events.contains(QStringLiteral("projectUpdated %1").arg(project.id)));
        EXPECT_TRUE(events.contains(QStringLiteral("projectPhotosUpdated %1").arg(project.id)));
        EXPECT_EQ(isOpen(page), c.open);
        if (c.open) {
            QList<qint64> expected;
            for (int i : c.left)
                expected << photoOf(*photos.at(i)).id;
            EXPECT_EQ(idsOf(page), expected);
            EXPECT_EQ(page->controller()->currentIndex(), c.indexAfter);
            EXPECT_EQ(page->controller()->pageTotal(), removed ? 39 : 40);
            // A refusal is told by the shared bar, in the backend's words.
            QStringList told = takeInfoBars();
            // Bars can show up in either of two places, those taken from the page and those
            // recorded in `bars`. Both are joined so that a message told twice would fail the
            // comparison.
            for (const Bar &bar : std::as_const(bars))
                told << bar.title + QLatin1Char('|') + bar.content;
            EXPECT_EQ(told, QStringList{QString::fromUtf8(c.bar)});
            closePage();
        }
        // Several cases delete through the same path, and requestsTo() counts over the whole log.
        // Without this the wait for one request would see those of earlier cases.
        requestLog().clear();
    }
}

// "5 / 8", 删除, and the answer is lost after the backend deleted it: the
// viewer looks, finds it gone, and moves on to the next photo as after an
// answered deletion; a second 删除 of a photo it cannot find again sends
// nothing twice.
TEST_F(PhotoViewerTest, TheViewerMovesOnFromAPhotoDeletedWhoseAnswerWasLost)
{
    const ViewerPhotos photos = seed(PhotoViewerKind::drafts, 8);
    PhotoGalleryPage *page = openViewer(PhotoViewerKind::drafts, photos, 4);
    ASSERT_TRUE(page);
    // The title label holds rich text, so the markup is stripped before its ending is compared.
    const auto shownTitle = [page] { return QTextDocumentFragment::fromHtml(page->titleLabel()->text()).toPlainText(); };
    ASSERT_TRUE(shownTitle().endsWith(QStringLiteral("5 / 8"))) << shownTitle().toStdString();
    const qint64 deleted = photoOf(*photos.at(4)).id;
    faults().add(QStringLiteral("/photo/draft/remove"), Fault::afterApplying(Fault::closeConnection()));
    warnings.clear();
    bars.clear();
    viewerKey(page, Qt::Key_Delete);
    confirmTop(page);
    EXPECT_TRUE(topDialog(page)) << "the deletion waits behind the loading dialog";
    // The wait is long because the viewer first has to see the request fail and then look for the
    // photo before it can drop it.
    ASSERT_TRUE(waitFor([&] { return !idsOf(page).contains(deleted); }, 8000)) << "the viewer kept the deleted photo";
    settle();
    EXPECT_TRUE(isOpen(page));
    // The index stays at 4 and the total goes from 8 to 7, so the title still says 5 while the
    // photo that was sixth has moved into that place.
    EXPECT_TRUE(shownTitle().endsWith(QStringLiteral("5 / 7"))) << shownTitle().toStdString();
    EXPECT_EQ(photoOf(*page->controller()->current()).id, photoOf(*photos.at(5)).id) << "the next photo is on view";
    EXPECT_TRUE(page->deleteButton()->isVisible());
    EXPECT_FALSE(topDialog(page)) << "the wait has closed";
    // Exactly one warning, with the text the write runner uses for a write whose outcome was found
    // out afterwards.
    EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
    EXPECT_TRUE(bars.isEmpty()) << "never told as failed";
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/draft/remove")), 1);
    // Asks the database itself and not the viewer: eight seeded photos less one is 7, which shows
    // that the lost answer belonged to a deletion that did happen.
    EXPECT_EQ(standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM project_photos WHERE project_id = ?"
                                                         " AND kind = 1"),
                                          {project.id})
                  ->toInt(),
              7);
    closePage();
}

TEST_F(PhotoViewerTest, ADeletionReloadsTheOpenTabOfItsKind)
{
    const ViewerPhotos photos = seed(PhotoViewerKind::finals, 3);
    // The tag is built from the project id, so the viewer of this project can find this tab and
    // not one of another project.
    const QString tag = Registry::tagFor(QString::number(project.id));
    auto *tab = Registry::shared().emplaceTagged<FinalController>(tag, project.id);
    tab->loadPhotos();
    settle();
    // The third photo is selected while the viewer opens on the first, so the deletion hits a
    // different one. The selected photo slides from position 2 to 1 in the reload, which a
    // selection kept by position would not survive.
    tab->select(2);
    ASSERT_EQ(tab->selectedIds().size(), 1);
    PhotoGalleryPage *page = openViewer(PhotoViewerKind::finals, photos, 0, 3);
    ASSERT_TRUE(page);
    const qint64 selected = tab->selectedIds().first();
    requestLog().clear();
    viewerKey(page, Qt::Key_Delete);
    confirmTop(page);
    settle();
    // The photo selected in the tab is still there: it stays selected.
    EXPECT_EQ(tab->selectedIds(), QList<qint64>{selected});
    // The exact list, order included: one deletion, then one reading of the finals. A second
    // reload or one sent ahead of the deletion would fail.
    EXPECT_EQ(photoRequests(), (QStringList{QStringLiteral("/photo/final/remove"), QStringLiteral("/photo/final/list")}));
    // The reload starts again at the front of the list instead of continuing after the photos the
    // tab already holds.
    EXPECT_EQ(viewerQuery(wire(lastRequest(QStringLiteral("/photo/final/list"))), QStringLiteral("offset")), QStringLiteral("0"));
    EXPECT_EQ(tab->count(), 2);
    closePage();
    // The registry is shared by the whole process, so a tab left behind could be found by a later
    // test.
    Registry::shared().remove<FinalController>(tag);
}

TEST_F(PhotoViewerTest, TheDraftsTabFollowsTheViewersChanges)
{
    seed(PhotoViewerKind::drafts, 3);
    const QString tag = Registry::tagFor(QString::number(project.id));
    // Unlike the finals tab above, this one is not told to load; after settling it is expected to
    // hold the three drafts by itself.
    auto *tab = Registry::shared().emplaceTagged<WaitSelectController>(tag, project.id);
    settle();
    ASSERT_EQ(tab->count(), 3);
    tab->select(0);
    PhotoGalleryPage *page = openViewer(PhotoViewerKind::drafts, tab->photos(), 1, tab->totalCount());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->titleLabel()->text().contains(QStringLiteral(" / %1").arg(tab->totalCount())));
    requestLog().clear();
    page->recommendButton()->click();
    settle();
    // value(0) yields an empty string when nothing was sent, so a missing request fails the
    // comparison instead of reading past the list. The write has to come first, and the tab's
    // reading follows it.
    EXPECT_EQ(photoRequests().value(0), QStringLiteral("/photo/draft/recommend"));
    EXPECT_TRUE(photoRequests().contains(QStringLiteral("/photo/draft/list/all")));
    EXPECT_EQ(draftOf(*tab->photos().at(1))->isRecommend, 1) << "the tab read the photos again";
    EXPECT_EQ(page->recommendButton()->text(), QStringLiteral("取消推荐"));
    const QList<qint64> selected = tab->selectedIds();
    requestLog().clear();
    viewerKey(page, Qt::Key_Delete);
    confirmTop(page);
    settle();
    EXPECT_EQ(tab->selectedIds(), selected) << "the tab's selection is still there";
    EXPECT_EQ(photoRequests().value(0), QStringLiteral("/photo/draft/remove"));
    EXPECT_TRUE(photoRequests().contains(QStringLiteral("/photo/draft/list/all")));
    EXPECT_TRUE(photoRequests().contains(QStringLiteral("/photo/draft/folder/list"))) << "the folder counts are read again";
    EXPECT_EQ(tab->count(), 2);
    EXPECT_EQ(page->controller()->count(), 2);
    closePage();
    Registry::shared().remove<WaitSelectController>(tag);
}

// The viewer opens with two of four photos, so the next page must start at offset 2. Each case
// then checks three things: several triggers share one request, the request carries the filter of
// its list, and failures leave the viewer able to ask again.
TEST_F(PhotoViewerTest, LoadsMoreOnePageAtATimeWithTheListsFilter)
{
    struct Case
    {
        const char *name;
        PhotoViewerKind kind;
        const char *path;
        QStringList query; // key=value that the page request carries
    };
    const QList<Case> cases = {
        {"drafts of a folder", PhotoViewerKind::drafts, "/photo/draft/list/all", {"offset=2", "limit=50", "folderId=0"}},
        {"picks of a tag", PhotoViewerKind::picks, "/photo/draft/list/select", {"offset=2", "limit=50", "tagName=精修"}},
        {"finals", PhotoViewerKind::finals, "/photo/final/list", {"offset=2", "limit=50"}},
        {"trailers", PhotoViewerKind::trailers, "/photo/trailer/list", {"offset=2", "limit=50"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // openViewer() reads this member, so it is set before the page is opened and cleared again
        // for the kinds that are not filtered by a tag.
        tagName = c.kind == PhotoViewerKind::picks ? std::optional<QString>(QStringLiteral("精修")) : std::nullopt;
        project = makeProject(Kind::standard);
        const ViewerPhotos all = seed(c.kind, 4);
        PhotoGalleryPage *page = openViewer(c.kind, all.mid(0, 2), 0, 4);
        ASSERT_TRUE(page);
        // The delay keeps the first request under way while the next triggers arrive. The
        // settle(500) below is longer than these 300 ms, so the answer is in by then.
        faults().add(QString::fromLatin1(c.path), Fault::delay(300));
        // Stepping onto the last loaded photo, the strip's far end and a
        // thumbnail click while the page is under way: one request.
        page->toNext();
        emit page->strip()->reachedEnd();
        page->stepToThumbnail(1);
        EXPECT_TRUE(page->controller()->isLoadingMore());
        EXPECT_TRUE(topDialog(page)) << "stepping onto the last photo waits behind a loading dialog";
        settle(500);
        EXPECT_EQ(requestsTo(QString::fromLatin1(c.path)), 1);
        const LoggedRequest sent = lastRequest(QString::fromLatin1(c.path));
        EXPECT_EQ(viewerQuery(wire(sent), QStringLiteral("pid")), QString::number(project.id));
        // Splits "offset=2" at the equals sign into the key to look up and the value to expect.
        for (const QString &item : c.query)
            EXPECT_EQ(viewerQuery(wire(sent), item.section(QLatin1Char('='), 0, 0)), item.section(QLatin1Char('='), 1)) << item.toStdString();
        EXPECT_FALSE(page->controller()->isLoadingMore());
        EXPECT_FALSE(topDialog(page)) << "the loading dialog closes with the answer";
        if (c.kind != PhotoViewerKind::picks) {
            // Untagged stand-in photos: the picks of a tag answer none.
            EXPECT_EQ(page->controller()->count(), 4);
            EXPECT_TRUE(page->nextArrow()->isVisibleTo(page));
        }
        // A failed or unreadable page appends nothing, says so on the error
        // bar, and lets the next arrival ask for the same offset again.
        const int held = page->controller()->count();
        // The log is not cleared inside this case, so the count runs on from the first request:
        // each failed round and the final retry add one.
        int asked = 1;
        for (const test::ReadFailure &f : test::readFailures()) {
            SCOPED_TRACE(f.how);
            takeInfoBars();
            faults().add(QString::fromLatin1(c.path), f.fault);
            emit page->strip()->reachedEnd();
            EXPECT_TRUE(test::awaitErrorBar([this] { return takeInfoBars(); }, f.reason));
            settle();
            EXPECT_EQ(requestsTo(QString::fromLatin1(c.path)), ++asked);
            EXPECT_EQ(page->controller()->count(), held);
            EXPECT_FALSE(page->controller()->isLoadingMore());
            EXPECT_FALSE(topDialog(page));
        }
        // Asked for directly this time. Where four photos are held, that already equals the total
        // of 4, and a request is still expected: reaching the known total does not stop the
        // controller from asking.
        page->controller()->loadMore();
        settle();
        EXPECT_EQ(requestsTo(QString::fromLatin1(c.path)), ++asked);
        EXPECT_EQ(viewerQuery(wire(lastRequest(QString::fromLatin1(c.path))), QStringLiteral("offset")),
                  QString::number(held));
        closePage();
        requestLog().clear();
    }
    tagName.reset();
}

// Two states are kept apart here: `scale`, the step the zoom buttons count, and the transform the
// zoom view applies. Stepping by key or arrow resets the transform and leaves the scale alone.
TEST_F(PhotoViewerTest, StepsWithinTheListAndResetsTheViewOnly)
{
    const ViewerPhotos photos = seed(PhotoViewerKind::drafts, 3);
    PhotoGalleryPage *page = openViewer(PhotoViewerKind::drafts, photos, 0);
    ASSERT_TRUE(page);
    PhotoGalleryController *c = page->controller();
    EXPECT_FALSE(page->prevArrow()->isVisibleTo(page));
    viewerKey(page, Qt::Key_Left);
    EXPECT_EQ(c->currentIndex(), 0);

    // The zoom buttons move `scale` from 1 to 5 and back, and no further.
    EXPECT_FALSE(page->zoomOutButton()->isEnabled());
    // Six presses against four possible steps: 2, 3, 4, 5, and then two that must change nothing.
    // The three presses back below go through 4 and 3 to 2.
    for (int i = 0; i < 6; ++i)
        page->zoom(true);
    EXPECT_EQ(c->scale(), 5);
    EXPECT_FALSE(page->zoomInButton()->isEnabled());
    EXPECT_TRUE(page->zoomOutButton()->isEnabled());
    for (int i = 0; i < 3; ++i)
        page->zoom(false);
    EXPECT_EQ(c->scale(), 2);
    // The view follows in an animation.
    EXPECT_TRUE(waitFor([&] { return qAbs(page->zoomView()->viewTransform().m11() - 2.0) < 1e-6; }))
        << page->zoomView()->viewTransform().m11();

    // A thumbnail keeps the zoom; the arrows and keys fit the photo again
    // without changing `scale`.
    page->stepToThumbnail(1);
    EXPECT_EQ(c->currentIndex(), 1);
    EXPECT_FALSE(page->zoomView()->viewTransform().isIdentity());
    viewerKey(page, Qt::Key_Left);
    EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_TRUE(page->zoomView()->viewTransform().isIdentity());
    EXPECT_EQ(c->scale(), 2);

    // Onto the last photo: a page is asked for; with no more the next
    // arrow stays hidden and Right does nothing.
    viewerKey(page, Qt::Key_Right);
    // The key led to the second photo and the arrow leads to the third, so both ways of stepping
    // are used before the end is reached.
    page->nextArrow()->click();
    EXPECT_EQ(c->currentIndex(), 2);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/draft/list/all")), 1);
    EXPECT_EQ(c->count(), 3);
    EXPECT_FALSE(page->nextArrow()->isVisibleTo(page));
    EXPECT_TRUE(page->prevArrow()->isVisibleTo(page));
    viewerKey(page, Qt::Key_Right);
    EXPECT_EQ(c->currentIndex(), 2);
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/draft/list/all")), 1);

    // A double click zooms 3x about the point and back.
    PhotoZoomView *zoom = page->zoomView();
    // The toggle depends on the present zoom, so the view is put back to the identity first;
    // otherwise the double click might zoom out instead of in.
    zoom->resetTransform();
    zoom->toggleZoomAt(QPointF(100, 50));
    // The point under the pointer has to stay put: 100 - 3 * 100 gives -200 and 50 - 3 * 50 gives
    // -100, so (100, 50) maps to itself again.
    EXPECT_TRUE(waitFor([&] { return zoom->viewTransform() == QTransform(3, 0, 0, 3, -200, -100); }))
        << "the zoom about the point never came to rest there";
    zoom->toggleZoomAt(QPointF(10, 10));
    EXPECT_TRUE(waitFor([&] { return zoom->viewTransform().isIdentity(); })) << "the zoom never went back";
}

TEST_F(PhotoViewerTest, KeysAndButtonsActByKindAndPermission)
{
    // The three kinds are seeded on one project before the cases run, and each list is kept as it
    // was read at that moment. The space case works on the first draft, which leaves the second
    // untouched for the must-pick steps further down.
    const ViewerPhotos drafts = seed(PhotoViewerKind::drafts, 2);
    const ViewerPhotos picks = seed(PhotoViewerKind::picks, 1);
    const ViewerPhotos finals = seed(PhotoViewerKind::finals, 1);
    struct Case
    {
        const char *name;
        PhotoViewerKind kind;
        int key;
        bool autoRepeat;
        const char *request; // "" : none
        bool confirmation;
    };
    const QList<Case> cases = {
        {"space recommends a draft", PhotoViewerKind::drafts, Qt::Key_Space, false, "/photo/draft/recommend", false},
        {"a held space does not", PhotoViewerKind::drafts, Qt::Key_Space, true, "", false},
        {"space on a pick does nothing", PhotoViewerKind::picks, Qt::Key_Space, false, "", false},
        {"delete on a pick does nothing", PhotoViewerKind::picks, Qt::Key_Delete, false, "", false},
        {"delete asks first", PhotoViewerKind::finals, Qt::Key_Delete, false, "", true},
        {"a held delete does not", PhotoViewerKind::finals, Qt::Key_Delete, true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ViewerPhotos &photos = c.kind == PhotoViewerKind::drafts ? drafts
                                     : c.kind == PhotoViewerKind::picks ? picks
                                                                        : finals;
        PhotoGalleryPage *page = openViewer(c.kind, photos, 0);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->deleteButton()->isVisibleTo(page), c.kind != PhotoViewerKind::picks);
        EXPECT_EQ(page->recommendButton()->isVisibleTo(page), c.kind != PhotoViewerKind::finals);
        viewerKey(page, c.key, c.autoRepeat);
        settle();
        // An empty string in the case means that no photo request may be sent, not merely that a
        // certain one is absent.
        EXPECT_EQ(photoRequests(), *c.request ? QStringList{QString::fromLatin1(c.request)} : QStringList());
        EXPECT_EQ(topDialog(page) != nullptr, c.confirmation);
        closePage();
        requestLog().clear();
    }

    // Must-pick on an unpicked draft picks it too; the viewer shows the
    // answer and tells the tabs and the project.
    PhotoGalleryPage *page = openViewer(PhotoViewerKind::drafts, drafts, 1);
    ASSERT_TRUE(page);
    events.clear();
    // The title bar tells its actions in words, each whole in its button.
    EXPECT_EQ(page->lockButton()->text(), QStringLiteral("设为必选"));
    for (QToolButton *button : {page->lockButton(), page->recommendButton()}) {
        EXPECT_TRUE(button->isVisible());
        // The room inside the button must be at least as wide as the text in the button's own
        // font; a narrower one would cut the words off.
        EXPECT_GE(button->contentsRect().width(), button->fontMetrics().horizontalAdvance(button->text()));
    }
    page->lockButton()->click();
    settle();
    const PhotoDraft *second = page->controller()->draftAt(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->lockStatus, 1);
    EXPECT_EQ(second->status, 1);
    EXPECT_EQ(page->lockButton()->text(), QStringLiteral("取消必选"));
    // The photos event comes before the project event, and there are no others.
    EXPECT_EQ(events, (QStringList{QStringLiteral("projectPhotosUpdated %1").arg(project.id),
                                   QStringLiteral("projectUpdated %1").arg(project.id)}));
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("已设为必选|")));
    // A refused write keeps the record.
    faults().add(QStringLiteral("/photo/draft/lock/undo"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("不行")));
    page->lockButton()->click();
    settle();
    EXPECT_EQ(page->controller()->draftAt(1)->lockStatus, 1);
    closePage();

    // A staff member without "manageDraft" is refused before any request.
    const DemoSession viewer = openSession(DemoData::studioId, DemoData::viewerId);
    signIn(viewer);
    bool loaded = false;
    // The permissions arrive later through the callback, which writes to a local variable; the
    // wait below holds the test until that has happened.
    main->setPermissions(context(), [&loaded] { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    // Guards the premise: if the demo data ever gave this person the permission, the refusals
    // below would prove nothing.
    ASSERT_FALSE(main->hasPermission(PermissionKeys::manageDraft)) << "the demo staff member may manage drafts";
    page = openViewer(PhotoViewerKind::drafts, drafts, 0);
    requestLog().clear();
    takeInfoBars();
    viewerKey(page, Qt::Key_Space);
    page->lockButton()->click();
    settle();
    EXPECT_TRUE(photoRequests().isEmpty());
    // Two bars with the same text, one for the space key and one for the lock button; both ways
    // have to pass the same check.
    EXPECT_EQ(takeInfoBars(), (QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员"),
                                          QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")}));
    viewerKey(page, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(isOpen(page));
}

// The keys reach the viewer as a keyboard sends them: to the widget with the
// focus. The loading sign of a recommendation gives the focus back.
TEST_F(PhotoViewerTest, TheViewerKeepsTakingKeysAfterSpace)
{
    const ViewerPhotos photos = seed(PhotoViewerKind::drafts, 3);
    PhotoGalleryPage *page = openViewer(PhotoViewerKind::drafts, photos, 0, 3);
    ASSERT_TRUE(page);
    // As in the application, the loading sign opens over the home page,
    // which the viewer covers.
    QWidget *home = stack->widget(0);
    ASSERT_NE(home, page);
    ViewUtil::setGlobalContext(home);
    // Qt gives the keyboard focus to widgets of the active window, so the window is activated
    // before the test waits for the page to hold the focus.
    QApplication::setActiveWindow(page->window());
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == page; }));
    // Reports whether there was a widget to type into, so that a lost focus fails the ASSERT at
    // the call instead of passing as a key that did nothing.
    const auto typed = [](int key) {
        QWidget *focus = QApplication::focusWidget();
        if (focus)
            QTest::keyClick(focus, Qt::Key(key));
        return focus != nullptr;
    };
    const int recommended = page->controller()->draftAt(0)->isRecommend;
    // Space toggles the recommendation, so two rounds end where they began. The path serves as a
    // label for the trace; the comparison after the loop checks that the value has come back.
    for (const char *path : {"/photo/draft/recommend", "/photo/draft/recommend/undo"}) {
        SCOPED_TRACE(path);
        requestLog().clear();
        ASSERT_TRUE(typed(Qt::Key_Space));
        ASSERT_TRUE(waitFor([&] {
            const OverlayHost *sign = OverlayHost::of(home);
            // Before the request goes out there is no sign and no dialog either, so their absence
            // alone would end the wait at once. Requiring a logged request makes it wait for the
            // round just started.
            return (!sign || sign->count() == 0) && !topDialog(page) && !photoRequests().isEmpty();
        }));
        settle();
        EXPECT_EQ(QApplication::focusWidget(), page) << "the loading sign gave the focus back";
    }
    EXPECT_EQ(page->controller()->draftAt(0)->isRecommend, recommended);
    ASSERT_TRUE(typed(Qt::Key_Right));
    EXPECT_EQ(page->controller()->currentIndex(), 1);
    ASSERT_TRUE(typed(Qt::Key_Left));
    EXPECT_EQ(page->controller()->currentIndex(), 0);
    ASSERT_TRUE(typed(Qt::Key_Escape));
    QApplication::processEvents();
    EXPECT_FALSE(isOpen(page));
    // Leaves the global context on the fixture's window instead of on the home page this test had
    // chosen.
    ViewUtil::setGlobalContext(window.get());
}

TEST_F(PhotoViewerTest, AClosedPageRunsNoLateCallback)
{
    const ViewerPhotos photos = seed(PhotoViewerKind::drafts, 3);
    PhotoGalleryPage *page = openViewer(PhotoViewerKind::drafts, photos, 0, 3);
    ASSERT_TRUE(page);
    // The answer is held back for 300 ms, long enough for the page to be closed while its read is
    // still open.
    faults().add(QStringLiteral("/photo/draft/list/all"), Fault::delay(300));
    page->controller()->loadMore();
    closePage();
    EXPECT_FALSE(Registry::shared().contains<PhotoGalleryController>(Registry::tagFor(QString::number(project.id))));
    // The read goes with its page (it may not even have been sent); had its
    // answer reached the gone controller, the sanitizer would stop here.
    settle(500);
    EXPECT_LE(requestsTo(QStringLiteral("/photo/draft/list/all")), 1);

    // A deletion answered after the page went still reaches the project.
    page = openViewer(PhotoViewerKind::drafts, photos, 1, 3);
    faults().add(QStringLiteral("/photo/draft/remove"), Fault::delay(300));
    viewerKey(page, Qt::Key_Delete);
    confirmTop(page);
    // Closed straight after the confirmation, so the answer finds no page. The events are cleared
    // only after this, so what is recorded below came later than the closing.
    closePage();
    events.clear();
    takeInfoBars();
    settle(500);
    EXPECT_EQ(events, (QStringList{QStringLiteral("projectPhotosUpdated %1").arg(project.id),
                                   QStringLiteral("projectUpdated %1").arg(project.id)}));
    // With the page gone there is nobody to tell, so even the success bar is left out; the events
    // alone carry the news.
    EXPECT_TRUE(takeInfoBars().isEmpty());
}

TEST_F(PhotoViewerTest, ScreensWithDetailsOpenAndClosed)
{
    folder = PhotoDraftFolder();
    folder->id = 7;
    folder->title = QStringLiteral("外景");
    ViewerPhotos photos = seed(PhotoViewerKind::drafts, 12, true);
    // The record is copied, changed and wrapped anew, then put into the list handed to the viewer.
    // The backend does not learn of the pick, so these values show up just as long as the viewer
    // works from its own list.
    PhotoDraft picked = *draftOf(*photos.at(2));
    picked.status = 1;
    picked.selectTime = 1'765'000'000'000;
    picked.tags = QStringLiteral("精修,放大,相册");
    picked.remark = QStringLiteral("脸部提亮，背景去掉路人");
    picked.isRecommend = 1;
    photos[2] = makePhotoRecord(picked);
    // The cache is shared across the process and may already hold thumbnails, so the test looks
    // for six more than before and not for a fixed number.
    const int thumbsBefore = PhotoThumbCache::shared().heldCount();
    PhotoGalleryPage *page = openViewer(PhotoViewerKind::drafts, photos, 2, 120);
    ASSERT_TRUE(page);
    window->resize(1318, 720);
    EXPECT_TRUE(waitFor([&] { return PhotoThumbCache::shared().heldCount() >= thumbsBefore + 6; }))
        << "the strip's thumbnails come through the grids' cache";
    EXPECT_TRUE(page->titleLabel()->text().contains(QStringLiteral("全部底片 / 外景")));
    EXPECT_TRUE(page->titleLabel()->text().contains(QStringLiteral(" / 120")));
    ASSERT_TRUE(waitFor([&] { return page->zoomView()->isLoaded(); }));
    settlePictures();
    saveShot(page, QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/photo/viewer_details_closed.png"));
    page->setShowInfo(true);
    auto rows = page->detailsPanel()->findChildren<QWidget *>(QStringLiteral("detailsRow"));
    QStringList labels;
    // The rows offer their label and value as dynamic properties, so the text can be read without
    // knowing how a row is built.
    for (QWidget *row : rows)
        labels << row->property("label").toString() + QLatin1Char('=') + row->property("value").toString();
    EXPECT_TRUE(labels.contains(QStringLiteral("选片客户=本地")));
    // Photo 2 has an even position in its batch, which seed() makes 1200x800, and as the first
    // batch of this fixture it bears the number 0002.
    EXPECT_TRUE(labels.contains(QStringLiteral("尺寸=1200x800")));
    EXPECT_TRUE(labels.contains(QStringLiteral("文件名=IMG_0002.jpg")));
    settlePictures();
    saveShot(page, QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/photo/viewer_details_open.png"));
    folder.reset();
}

namespace {

// What the details panel shows: each visible row as "name=value", then the
// visible tags and remark.
QStringList shownDetails(QWidget *panel)
{
    QStringList shown;
    for (QWidget *row : panel->findChildren<QWidget *>(QStringLiteral("detailsRow")))
        if (row->isVisibleTo(panel))
            shown << row->property("label").toString() + QLatin1Char('=')
                         + row->findChild<QLabel *>(QStringLiteral("detailsValue"))->toolTip();
    for (QLabel *tag : panel->findChildren<QLabel *>(QStringLiteral("detailsTag")))
        if (tag->isVisibleTo(panel))
            shown << QStringLiteral("tag=") + tag->text();
    for (QLabel *remark : panel->findChildren<QLabel *>(QStringLiteral("detailsRemark")))
        if (remark->isVisibleTo(panel))
            shown << QStringLiteral("remark=") + remark->text();
    return shown;
}

} // namespace

// The photos are chosen so that the extra lines come and go: 0 has no pick, 1 has a pick with two
// tags and a remark, 2 has a pick with one tag and no remark. Walking forward and back shows
// whether anything of one photo lingers on the next.
TEST_F(PhotoViewerTest, DetailsFollowEachPhotoInTheSameRows)
{
    ViewerPhotos photos = seed(PhotoViewerKind::drafts, 3);
    PhotoDraft picked = *draftOf(*photos.at(1));
    picked.status = 1;
    picked.selectTime = 1'765'000'000'000;
    picked.tags = QStringLiteral("精修,放大");
    picked.remark = QStringLiteral("背景去掉路人");
    photos[1] = makePhotoRecord(picked);
    PhotoDraft tagsOnly = *draftOf(*photos.at(2));
    tagsOnly.status = 1;
    tagsOnly.selectTime = 1'765'000'000'000;
    tagsOnly.tags = QStringLiteral("相册");
    photos[2] = makePhotoRecord(tagsOnly);
    PhotoGalleryPage *page = openViewer(PhotoViewerKind::drafts, photos, 0);
    ASSERT_TRUE(page);
    page->setShowInfo(true);
    QWidget *panel = page->detailsPanel();
    // Keeps the row widgets themselves. The comparison inside the loop is by pointer, so a panel
    // that built new rows with the same text would fail.
    const QList<QWidget *> rows = panel->findChildren<QWidget *>(QStringLiteral("detailsRow"));
    // Formats in local time, so the expected text follows the time zone of the machine instead of
    // a fixed string.
    const auto minute = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    };
    // The file's lines of photo i, then what its pick adds.
    const auto file = [&](int i) {
        const ProjectPhoto &photo = photoOf(*photos.at(i));
        return QStringList{QStringLiteral("文件名=") + photo.originalName,
                           QStringLiteral("尺寸=") + (i % 2 ? QStringLiteral("800x1200") : QStringLiteral("1200x800")),
                           QStringLiteral("文件大小=") + CommonUtil::getFileSize(photo.size),
                           QStringLiteral("上传时间=") + minute(photo.uploadTime)};
    };
    const QStringList pick{QStringLiteral("选片客户=本地"), QStringLiteral("选片时间=") + minute(1'765'000'000'000)};
    const QStringList firstPick = file(1) + pick
                                  + QStringList{QStringLiteral("tag=精修"), QStringLiteral("tag=放大"),
                                                QStringLiteral("remark=背景去掉路人")};
    // A key of 0 looks at the photo the viewer opened on without moving. The four keys then lead
    // through positions 1, 2, 1 and 0.
    const struct
    {
        int key;
        QStringList shown;
    } steps[] = {
        {0, file(0)},
        {Qt::Key_Right, firstPick},
        {Qt::Key_Right, file(2) + pick + QStringList{QStringLiteral("tag=相册")}},
        {Qt::Key_Left, firstPick},
        {Qt::Key_Left, file(0)},
    };
    for (const auto &step : steps) {
        if (step.key)
            viewerKey(page, step.key);
        settle(); // the last photo asks for a next page
        EXPECT_EQ(shownDetails(panel), step.shown) << "at photo " << page->controller()->currentIndex();
        EXPECT_EQ(panel->findChildren<QWidget *>(QStringLiteral("detailsRow")), rows) << "the rows are kept";
        const QList<CustomCachedNetworkImage *> previews =
            panel->findChildren<CustomCachedNetworkImage *>(QStringLiteral("detailsPreview"));
        QStringList shownPreviews;
        // The panel may hold more than one preview widget, but exactly one may be visible, and it
        // must show the current photo at the panel's preview width.
        for (CustomCachedNetworkImage *preview : previews)
            if (preview->isVisibleTo(panel))
                shownPreviews << preview->address();
        EXPECT_EQ(shownPreviews,
                  QStringList{CustomCachedNetworkImage::addressFor(
                      page->controller()->photoAt(page->controller()->currentIndex())->url,
                      PhotoDetailsPanel::kPreviewWidth)});
    }
}

// The strip asks for more at its far end, judged against the thumbnails it
// holds: a page appended a moment ago moves the end before anything counts.
TEST(PhotoStripEndTest, AppendedThumbnailsMoveTheFarEndAtOnce)
{
    const auto items = [](int n) {
        QList<PhotoStripItem> out;
        for (int i = 0; i < n; ++i)
            out.append({QStringLiteral("strip-%1").arg(i)});
        return out;
    };
    PhotoThumbnailStrip strip;
    // Null images are enough here: the test is about the scroll range and not about pictures.
    strip.setPictureSource([](const QString &) { return QImage(); });
    // Away from the pointer, as under a viewer's photo: a pointer over the
    // strip would have the thumbnails laid out on every scroll anyway.
    strip.setGeometry(QCursor::pos().x() + 100, QCursor::pos().y() + 100, 400, PhotoThumbnailStrip::kHeight);
    strip.show();
    strip.setItems(items(10));
    // The thumbnails are laid out in the event loop; without this pass the scroll bar would have
    // no range yet and the ASSERT below would stop the test.
    QApplication::processEvents();
    int ends = 0;
    QObject::connect(&strip, &PhotoThumbnailStrip::reachedEnd, &strip, [&ends] { ++ends; });
    QScrollBar *bar = strip.horizontalScrollBar();
    const int end = bar->maximum();
    ASSERT_GT(end, 0);
    // Setting the value notifies the strip directly, so the signal can be counted on the next line
    // without running the loop.
    bar->setValue(end);
    EXPECT_EQ(ends, 1);

    // Moves off the end first, because a scroll bar given the value it already has reports no
    // change, and the second arrival would go unnoticed.
    bar->setValue(end - 10);
    strip.setItems(items(20)); // appended; laid out only when the loop runs
    bar->setValue(end);
    EXPECT_EQ(ends, 1) << "the old end is the middle now";
    EXPECT_GT(bar->maximum(), end);
    // The range has grown, so this is the true end of the twenty thumbnails and the signal is due
    // a second time.
    bar->setValue(bar->maximum());
    EXPECT_EQ(ends, 2);
}

} // namespace vantrel::standin
