// The package list and editor controllers against the in-process stand-in:
// what reaches the backend, what is refused before, and what survives a
// reload.

#include "support/service_fixture.h"

#include "controller/combo/showcase_list_controller.h"
#include "controller/combo/combo_detail_controller.h"
#include "controller/combo/showcase_category_controller.h"
#include "platform/event_bus.h"
#include "platform/registry.h"
#include "qiniu/storage/qn_storage.h"
#include "service/write_runner.h"
#include "service/combo_service.h"
#include "service/combo_sku_service.h"
#include "widget/view_util.h"

#include "fault.h"
#include "fault_script.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Signs in for each test, gives the notices a page to appear on and holds the controllers through
// leases. The open functions return plain pointers that stay good only until the matching lease is
// released or replaced. They clear the request log last, so a test counts just the requests it
// causes itself.
class ComboControllerTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        signInAsMain();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        // Global notices go on this page: shown, as the user would see them.
        page->show();
        ViewUtil::setGlobalContext(page.get());
    }

    void TearDown() override
    {
        // The controllers go first, while the page and the services they use still stand. The
        // global context is cleared before the page is destroyed, so no pointer to a dead widget
        // stays behind, and the base fixture comes down last.
        detailLease.release();
        listLease.release();
        portLease.release();
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        ServiceFixture::TearDown();
    }

    ComboController *openList()
    {
        listLease = Registry::shared().leaseNew<ComboController>();
        // The lambda reads the member each time it is asked, so a test can withdraw the permission
        // halfway by setting allowed to false.
        listLease->setPermissionTest([this](PermissionKey) { return allowed; });
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function with a
        // result does not permit.
        EXPECT_TRUE(waitFor([this] { return !listLease->isLoading(); }));
        settleRequests(200);
        requestLog().clear();
        return listLease.get();
    }

    // The list of a kind, loaded, with the request log cleared.
    ShowcaseListController *openKind(ShowcaseListController::Kind kind)
    {
        // The combo list has its own opener. The portfolio branch below repeats its steps, and a
        // change to one belongs in the other too.
        if (kind == ShowcaseListController::Kind::combo)
            return openList();
        portLease = Registry::shared().leaseNew<PortfolioController>();
        portLease->setPermissionTest([this](PermissionKey) { return allowed; });
        EXPECT_TRUE(waitFor([this] { return !portLease->isLoading(); }));
        settleRequests(200);
        requestLog().clear();
        return portLease.get();
    }

    ComboDetailController *openEditor(qint64 id)
    {
        // The editor is constructed from a record, so the record is read through the service
        // first.
        auto combo = call<std::optional<Combo>>([id](QObject *c, auto done) { ComboService().getInfo(id, c, done); });
        EXPECT_TRUE(combo.value && *combo.value);
        detailLease = Registry::shared().leaseTagged<ComboDetailController>(Registry::tagFor(QString::number(id)),
                                                                           combo.value->value());
        ComboDetailController *editor = detailLease.get();
        editor->setPermissionTest([this](PermissionKey) { return allowed; });
        // The storage library asks an endpoint for its upload region. Pointing it at the test
        // server keeps the uploads of these tests local.
        editor->setStorageSetup([this](Storage &storage) {
            storage.config().defaultHostProvider()->setRegionQueryEndpoint(baseUrl().toString() + "/qiniu-uc");
        });
        EXPECT_TRUE(waitFor([editor] { return !editor->isLoading(); }));
        settleRequests(300);
        requestLog().clear();
        // Notices raised while loading are dropped as well, so a later comparison of bars sees
        // only what the test provoked.
        bars.clear();
        return editor;
    }

    // Chooses the category at `index` and waits until its tags and its first
    // page (or the news that a newer choice dropped them) have arrived.
    static void choose(ShowcaseListController *list, int index)
    {
        bool done = false;
        list->changeCurrent(index, [&done] { done = true; });
        // A failed ASSERT leaves only this helper; the calling test goes on with the category it
        // had.
        ASSERT_TRUE(waitFor([&done] { return done; }));
    }

    // Runs `action` and waits until the grid's records have changed.
    static bool listChangesAfter(ShowcaseListController *list, const std::function<void()> &action)
    {
        // The spy is connected before the action runs, so a signal sent during the call itself
        // counts too. The first signal ends the wait; changes that follow it are not waited for.
        QSignalSpy changed(list, &ShowcaseListController::listChanged);
        action();
        return waitFor([&changed] { return !changed.isEmpty(); });
    }

    // The form items of the last request to the path, as "key=value".
    QStringList sent(const QString &path)
    {
        // The items keep the order in which they were sent, so comparing the whole list checks the
        // order of the form as well as its values.
        QStringList items;
        for (const auto &[key, value] : lastRequest(path).formItems())
            items << key + QLatin1Char('=') + value;
        return items;
    }

    QStringList keysSent(const QString &path)
    {
        QStringList keys;
        for (const auto &[key, value] : lastRequest(path).formItems())
            keys << key;
        return keys;
    }

    // True only for WriteEnding::Done. A refusal by the backend, an unknown outcome and a failed
    // check all give false, so tests that need to tell them apart look at the notices or the
    // request log.
    bool saveAndWait(ComboDetailController *editor, bool fieldsChecked = false)
    {
        bool finished = false;
        bool saved = false;
        editor->save([&](WriteEnding ending) {
            finished = true;
            saved = ending == WriteEnding::Done;
        }, fieldsChecked);
        // The callback writes to locals of this function, so the wait has to come before the
        // return. It also shows that save reports an ending even when its checks stop it before
        // anything is sent.
        EXPECT_TRUE(waitFor([&] { return finished; }));
        return saved;
    }

    // The ids in the order of the cards, so comparing two such lists shows a move as well as an
    // added or missing card.
    static QList<qint64> listIds(const ShowcaseListController *list)
    {
        QList<qint64> ids;
        for (int i = 0; i < list->count(); ++i)
            ids << list->idAt(i);
        return ids;
    }

    // The titles of the shown records not filed under the category.
    static QStringList notFiledUnder(const ShowcaseListController *list, qint64 cat)
    {
        QStringList strays;
        // Generic because the two lists hold different record types. A record may be filed under
        // several categories, and one match is enough.
        const auto check = [&](const auto &records) {
            for (const auto &record : records) {
                const bool filed = std::any_of(record.cats.cbegin(), record.cats.cend(),
                                               [cat](const auto &c) { return c.id == cat; });
                if (!filed)
                    strays << record.title;
            }
        };
        if (auto *combos = qobject_cast<const ComboController *>(list))
            check(combos->comboList());
        else if (auto *portfolios = qobject_cast<const PortfolioController *>(list))
            check(portfolios->portfolioList());
        return strays;
    }

    // Both lists and the paths of their kind.
    struct KindCase
    {
        // The root is the prefix of the request paths of a kind, so "/combo" gives "/combo/list"
        // and "/combo/reorder". The last field is the title of the entry that stands for all
        // categories.
        ShowcaseListController::Kind kind;
        QString root;
        QString all;
    };
    static QList<KindCase> kinds()
    {
        return {{ShowcaseListController::Kind::combo, QStringLiteral("/combo"), QStringLiteral("全部套系")},
                {ShowcaseListController::Kind::portfolio, QStringLiteral("/portfolio"), QStringLiteral("全部作品")}};
    }

    // Answers the permission questions of the controllers opened by the helpers. A loop that sets
    // it to false has to set it back for its next turn.
    bool allowed = true;
    std::unique_ptr<QWidget> page;
    // The leases keep the controllers in use. Assigning a new one in an open function gives up the
    // one before, and pointers handed out earlier must not be used after that.
    Lease<ComboController> listLease;
    Lease<PortfolioController> portLease;
    Lease<ComboDetailController> detailLease;
};

TEST_F(ComboControllerTest, ListsPageFilterAndMove)
{
    for (const KindCase &k : kinds()) {
        SCOPED_TRACE(k.root.toStdString());
        // The turn before ends with the permission withdrawn.
        allowed = true;
        ShowcaseListController *list = openKind(k.kind);
        ASSERT_EQ(list->count(), ShowcaseListController::pageSize);
        EXPECT_EQ(list->catList().first().title, k.all);
        EXPECT_EQ(list->tagList().first().title, "全部");

        list->loadMore();
        ASSERT_TRUE(waitFor([list] { return !list->isLoadingMore(); }));
        const int loaded = list->count();
        EXPECT_GT(loaded, ShowcaseListController::pageSize);
        // The offset is the number of records already loaded, here one full page of 20.
        EXPECT_EQ(wire(lastRequest(k.root + "/list")), "catId=0&tagId=0&offset=20&limit=20");
        // At the end another request goes out and adds nothing; one page at
        // a time.
        while (list->count() % ShowcaseListController::pageSize == 0) {
            list->loadMore();
            ASSERT_TRUE(waitFor([list] { return !list->isLoadingMore(); }));
        }
        requestLog().clear();
        list->loadMore();
        list->loadMore();
        ASSERT_TRUE(waitFor([list] { return !list->isLoadingMore(); }));
        // The second call came while the first was still running and has to be dropped. Sent as
        // well, it would ask for the same offset again.
        EXPECT_EQ(requestLog().forPath(k.root + "/list").size(), 1);
        const int all = list->count();
        EXPECT_GE(all, loaded);
        const QList<qint64> ids = listIds(list);
        // Pages that overlapped would bring the same id twice and make the set smaller than the
        // list.
        EXPECT_EQ(QSet<qint64>(ids.cbegin(), ids.cend()).size(), all);

        // A move sends the two ids and survives a reload.
        const QList<qint64> before = listIds(list);
        list->reorder(1, 3);
        // There is no wait before this check: the card moves on screen at once and the request
        // follows.
        EXPECT_EQ(listIds(list)[3], before[1]);
        // The stand-in moves the records as it takes the request, so the
        // reload may follow at once.
        ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(k.root + "/reorder").isEmpty(); }));
        // The backend is given the id of the moved card and the id of the card that stood at the
        // target before the move, not positions.
        EXPECT_EQ(wire(lastRequest(k.root + "/reorder")),
                  QStringLiteral("oldId=%1&newId=%2").arg(before[1]).arg(before[3]).toUtf8());
        bool reloaded = false;
        list->loadList([&](bool) { reloaded = true; });
        ASSERT_TRUE(waitFor([&] { return reloaded; }));
        // With the cards A B C D, moving index 1 to index 3 gives A C D B. Reading the list again
        // shows that the backend holds this order too.
        EXPECT_EQ(listIds(list).mid(0, 4), (QList<qint64>{before[0], before[2], before[3], before[1]}));

        // A refused move puts the cards back, told once; the list read after
        // it shows the same order.
        settleRequests(200);
        // The order is taken after the requests have settled, since it is what the refused move
        // must return to.
        const QList<qint64> now = listIds(list);
        bars.clear();
        faults().add(k.root + "/reorder", Fault::bodyCode("1001", "不能移动"));
        list->reorder(0, 2);
        // The refused move shows on screen first as well and is undone only when the answer
        // arrives.
        EXPECT_EQ(listIds(list)[2], now[0]);
        EXPECT_TRUE(waitFor([&] { return !bars.isEmpty() && listIds(list) == now; }));
        EXPECT_EQ(bars, (QList<Bar>{{QStringLiteral("失败："), QStringLiteral("不能移动")}}));
        settleRequests(200);
        EXPECT_EQ(listIds(list), now);

        // "置顶" on the first card, or an unknown one, sends nothing; on
        // another it moves the card first.
        requestLog().clear();
        list->reorderToTop(now[0]);
        list->reorderToTop(999999);
        // Nothing can be waited for when no request is expected, so some time is allowed to pass
        // before the log is looked at.
        settleRequests(150);
        EXPECT_TRUE(requestLog().forPath(k.root + "/reorder").isEmpty());
        list->reorderToTop(now[4]);
        EXPECT_EQ(listIds(list).first(), now[4]);
        ASSERT_TRUE(waitFor([&] { return requestLog().forPath(k.root + "/reorder").size() == 1; }));

        // Without the permission nothing is sent.
        requestLog().clear();
        allowed = false;
        list->reorder(0, 1);
        settleRequests(150);
        EXPECT_TRUE(requestLog().forPath(k.root + "/reorder").isEmpty());
        // A notice is returned as its title and its text joined by a bar.
        EXPECT_TRUE(takeInfoBars(page.get()).contains("抱歉：|您没有该操作的权限，请联系管理员"));
    }
}

TEST_F(ComboControllerTest, TheLastFilterChosenIsTheOneShown)
{
    for (const KindCase &k : kinds()) {
        SCOPED_TRACE(k.root.toStdString());
        ShowcaseListController *list = openKind(k.kind);
        // Index 0 is the entry for all, so two real categories need three entries.
        ASSERT_GE(list->catList().size(), 3);
        // The first category answers late: the second one's list stays.
        // Each choice reports when its answers have come (the late one's
        // only to be dropped).
        faults().add(k.root + "/list", Fault::delay(600));
        int answered = 0;
        list->changeCurrent(1, [&answered] { ++answered; });
        // The second choice is made 50 ms after the first, well before the delayed answer is due.
        // Passing the list as context cancels the timer should the list be destroyed first.
        QTimer::singleShot(50, list, [list, &answered] { list->changeCurrent(2, [&answered] { ++answered; }); });
        // Waiting for both answers is what gives the check its force: by then the late list has
        // arrived and would have replaced the newer one if it had not been dropped.
        ASSERT_TRUE(waitFor([&answered] { return answered == 2; }));
        ASSERT_EQ(list->catIndex(), 2);
        EXPECT_TRUE(notFiledUnder(list, list->catList()[2].id).isEmpty())
            << notFiledUnder(list, list->catList()[2].id).join(',').toStdString();
        EXPECT_TRUE(wire(lastRequest(k.root + "/tag/list/cat")).startsWith("cid="));

        // A tag filters within the category.
        if (list->tagList().size() > 1) {
            EXPECT_TRUE(listChangesAfter(list, [list] { list->changeCurrentTag(1); }));
            // A new filter starts again at offset 0, whatever was loaded under the old one.
            EXPECT_EQ(wire(lastRequest(k.root + "/list")),
                      QStringLiteral("catId=%1&tagId=%2&offset=0&limit=20")
                          .arg(list->catList()[2].id)
                          .arg(list->tagList()[1].id)
                          .toUtf8());
        }

        // A reload reports success only when every read succeeded, and
        // returns the filter to the pseudo entries.
        bool ok = true;
        bool done = false;
        // Only the tags are refused here. The categories can still be read, and the reload as a
        // whole must report failure all the same.
        faults().add(k.root + "/tag/list", Fault::bodyCode("1001", "忙"));
        list->loadCatList([&](bool good) {
            ok = good;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }));
        EXPECT_FALSE(ok);
        EXPECT_EQ(list->catIndex(), 0);
        EXPECT_EQ(list->currentTagId(), 0);
        settleRequests(200);
    }
}

// Tags written in the category dialog send no event; the pane's chips are
// read again when it closes: a chosen tag stays chosen while it exists, and
// its removal puts the filter back to "全部" with the list read again.
TEST_F(ComboControllerTest, ChipsFollowTagsWrittenElsewhere)
{
    for (const KindCase &k : kinds()) {
        SCOPED_TRACE(k.root.toStdString());
        ShowcaseListController *list = openKind(k.kind);
        // Looks for a category with at least one tag of its own beside "全部" at index 0. If there
        // is none, the loop ends on the last category and the ASSERT below stops the test.
        for (int i = 1; i < list->catList().size(); ++i) {
            choose(list, i);
            if (list->tagList().size() >= 2)
                break;
        }
        ASSERT_GT(list->catIndex(), 0);
        ASSERT_GE(list->tagList().size(), 2);
        ASSERT_TRUE(listChangesAfter(list, [list] { list->changeCurrentTag(1); }));
        // The ids are kept because the positions of the chips may shift when they are read again.
        const qint64 cat = list->currentCatId();
        const qint64 chosen = list->currentTagId();
        // A lease is typed, so each kind has its own and only one is filled. Both are declared
        // outside the branches because cats points into the filled one until the end of the turn.
        Lease<ComboCategoryController> comboCats;
        Lease<PortfolioCategoryController> portCats;
        ShowcaseCategoryController *cats = nullptr;
        if (k.kind == ShowcaseListController::Kind::combo)
            cats = (comboCats = Registry::shared().leaseNew<ComboCategoryController>()).get();
        else
            cats = (portCats = Registry::shared().leaseNew<PortfolioCategoryController>()).get();
        cats->setPermissionTest([](PermissionKey) { return true; });
        // Runs one write and waits until it has ended as Done. The write takes its callback as an
        // argument, so creating and removing a tag share the same wait.
        const auto write = [&](auto run) {
            bool done = false;
            run([&](WriteEnding ending) {
                EXPECT_EQ(ending, WriteEnding::Done);
                done = true;
            });
            ASSERT_TRUE(waitFor([&] { return done; }));
        };
        // A tag written in the category dialog shows among the chips at
        // once (the write touches "showcaseTagChanged"); the chosen tag stays
        // chosen and the records are not read again.
        requestLog().clear();
        write([&](auto done) { cats->createTag(cat, QStringLiteral("晨光"), done); });
        ASSERT_TRUE(waitFor([list] {
            return std::any_of(list->tagList().cbegin(), list->tagList().cend(),
                               [](const ShowcaseTag &tag) { return tag.title == QStringLiteral("晨光"); });
        }));
        EXPECT_EQ(list->currentTagId(), chosen);
        // A needless reading of the records would come shortly after the chips, so the requests
        // settle before the log is checked.
        settleRequests(200);
        EXPECT_TRUE(requestLog().forPath(k.root + "/list").isEmpty());

        // The chosen tag is gone: the first page of the category is read again.
        EXPECT_TRUE(listChangesAfter(list, [&] { write([&](auto done) { cats->removeTag(chosen, done); }); }));
        EXPECT_EQ(list->tagIndex(), 0);
        for (const ShowcaseTag &tag : list->tagList())
            EXPECT_NE(tag.id, chosen);
        EXPECT_EQ(wire(lastRequest(k.root + "/list")),
                  QStringLiteral("catId=%1&tagId=0&offset=0&limit=20").arg(cat).toUtf8());
    }
}

TEST_F(ComboControllerTest, PortfoliosAreCreatedEditedAndDeleted)
{
    // The cast holds because the portfolio kind makes openKind return the controller from
    // portLease.
    auto *list = static_cast<PortfolioController *>(openKind(ShowcaseListController::Kind::portfolio));
    page->show();
    // Created in the current category, sent with its description.
    choose(list, 1);
    const qint64 cat = list->currentCatId();
    std::optional<Portfolio> created;
    bool finished = false;
    list->createPortfolio(QStringLiteral("春日外景"), QStringLiteral("  花海  "), [&](WriteEnding, std::optional<Portfolio> p) {
        created = p;
        finished = true;
    });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    ASSERT_TRUE(created);
    // The description goes out with its outer spaces; it is free text and is not trimmed.
    EXPECT_EQ(sent("/portfolio/create"),
              (QStringList{"title=春日外景", "desc=  花海  ", QStringLiteral("catId=%1").arg(cat)}));
    ASSERT_TRUE(waitFor([&] { return listIds(list).contains(created->id); }));

    // A refusal: told once, in the backend's words, and nothing made.
    bars.clear();
    faults().add("/portfolio/create", Fault::bodyCode("1001", "忙"));
    finished = false;
    std::optional<WriteEnding> ending;
    list->createPortfolio(QStringLiteral("再来一个"), QStringLiteral("简介"), [&](WriteEnding e, std::optional<Portfolio> p) {
        ending = e;
        // created still holds the first portfolio at this point. Only a callback that brings an
        // empty value can clear it for the check below.
        created = p;
        finished = true;
    });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_EQ(ending, WriteEnding::Refused);
    EXPECT_FALSE(created);
    EXPECT_EQ(bars, (QList<Bar>{{QStringLiteral("失败："), QStringLiteral("忙")}}));

    // "编辑": the title trimmed, the description as typed; blank titles and
    // the view-only send nothing. The card is read again.
    const qint64 id = list->portfolioList()[0].id;
    requestLog().clear();
    finished = false;
    list->update(id, QStringLiteral("   "), QStringLiteral("x"), [&](WriteEnding) { finished = true; });
    // Checked without a wait: a blank title is turned down inside the call, and the callback still
    // runs.
    EXPECT_TRUE(finished);
    allowed = false;
    list->update(id, QStringLiteral("新名字"), QStringLiteral("x"), [](WriteEnding) {});
    list->remove(id, [](WriteEnding) {});
    settleRequests(150);
    EXPECT_TRUE(requestLog().forPath("/portfolio/update").isEmpty());
    EXPECT_TRUE(requestLog().forPath("/portfolio/remove/forever").isEmpty());
    allowed = true;
    finished = false;
    list->update(id, QStringLiteral("  新名字 "), QStringLiteral(" 写真 "), [&](WriteEnding) { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    // The same call treats its two texts differently: the title loses its outer spaces, the
    // description keeps them.
    EXPECT_EQ(sent("/portfolio/update"), (QStringList{QStringLiteral("id=%1").arg(id), "title=新名字", "desc= 写真 "}));
    ASSERT_TRUE(waitFor([list] { return list->portfolioList()[0].title == "新名字"; }));
    EXPECT_FALSE(requestLog().forPath("/portfolio/info/v2").isEmpty());

    // Deleted: the card goes at once, and the records shown are read again
    // (as many as are shown); an unknown id changes nothing.
    settleRequests(200);
    requestLog().clear();
    // Taken after the requests have settled, because a list still loading would change the count
    // for another reason.
    const int before = list->count();
    finished = false;
    list->remove(id, [&](WriteEnding) { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    // The card is already gone when the callback runs. The checks after the list has been read
    // again show that it does not come back.
    EXPECT_EQ(list->count(), before - 1);
    EXPECT_FALSE(listIds(list).contains(id));
    ASSERT_TRUE(waitFor([&] { return !requestLog().forPath("/portfolio/list").isEmpty(); }));
    settleRequests(200);
    EXPECT_EQ(list->count(), before - 1);
    EXPECT_FALSE(listIds(list).contains(id));
    // The cast gives the event a qint64 as its payload, the type the record ids have. A plain
    // literal would be an int.
    bus().emitEvent(Events::portfolioDeleted, qint64(999999));
    EXPECT_EQ(list->count(), before - 1);

    // Closed: the events reach it no more.
    portLease.release();
    // The log is cleared after the release, so a category request found below could only come from
    // a controller still listening.
    requestLog().clear();
    bus().emitEvent(Events::catChanged);
    settleRequests(150);
    EXPECT_TRUE(requestLog().forPath("/portfolio/category/list").isEmpty());
}

TEST_F(ComboControllerTest, RenameTrimsAndRefusesBlank)
{
    ComboController *list = openList();
    const qint64 id = list->comboList()[0].id;
    bool finished = false;
    list->rename(id, QStringLiteral("   "), [&](WriteEnding) { finished = true; });
    // Turned down within the call, as with a blank portfolio title, so there is nothing to wait
    // for.
    EXPECT_TRUE(finished);
    settleRequests(150);
    EXPECT_TRUE(requestLog().forPath("/combo/update").isEmpty());
    finished = false;
    list->rename(id, QStringLiteral("  春日写真  "), [&](WriteEnding) { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_TRUE(sent("/combo/update").contains("title=春日写真"));
}

TEST_F(ComboControllerTest, SaveSendsTheFormInItsOrder)
{
    ComboDetailController *editor = openEditor(1);
    ComboForm &form = editor->form();
    form.address = QStringLiteral("  城南影棚  ");
    // Only spaces count as empty, and the field is left out: the expected keys below have no
    // "tips".
    form.tips = QStringLiteral("   ");
    form.needPay = 2;
    // With the deposit switched off the field is still sent, as deposit=0. The rate emptied on the
    // next line goes out as 10.
    form.payDeposit = false;
    form.payRate.reset();
    form.markCheck = true;
    // A package that is not multiple sends no "skus" key, as the expected list shows.
    form.isMultiple = 0;
    editor->markEdited();
    ASSERT_TRUE(saveAndWait(editor));
    // The whole list is compared, so a key that is added, missing or moved fails the test.
    EXPECT_EQ(keysSent("/combo/setting/save/v2"),
              (QStringList{"id", "title", "watermarkCheck", "captureCheck", "isPublic", "downEnable", "displayMode",
                           "price", "priceDiscuss", "duration", "draftCount", "draftFree", "finalCount",
                           "isOfferClothing", "isOfferMake", "isOfferAlbum", "status", "cats", "tags", "isMultiple",
                           "clothingNum", "watermarkType", "watermarkOpacity", "address", "desc", "needPay",
                           "payRate", "deposit"}));
    const QStringList items = sent("/combo/setting/save/v2");
    EXPECT_TRUE(items.contains("address=城南影棚"));
    EXPECT_TRUE(items.contains("payRate=10"));
    EXPECT_TRUE(items.contains("deposit=0"));
    // A save that succeeded clears the mark set by markEdited. A refused one leaves it, as
    // FailedChecksSendNothing shows.
    EXPECT_FALSE(editor->isEdited());
}

TEST_F(ComboControllerTest, SaveLeavesOutOrphanTagsAndSendsSkusOnlyWhenMultiple)
{
    ComboDetailController *editor = openEditor(2);
    ASSERT_FALSE(editor->skuList().isEmpty());
    // Package 2 is filed under a category with a chosen tag; unchoosing the
    // category leaves the tag out.
    ASSERT_FALSE(editor->catIds().isEmpty());
    // The call switches a category on or off. The id given is already chosen, so it is taken away
    // here.
    editor->changeCategory(editor->catIds().first());
    settleRequests(300);
    editor->form().isMultiple = 0;
    // An empty number leaves its key out altogether, while an empty choice of tags is sent as
    // "tags=" with no value.
    editor->form().clothingNum.reset();
    editor->form().isOfferClothing = 1;
    ASSERT_TRUE(saveAndWait(editor));
    QStringList items = sent("/combo/setting/save/v2");
    EXPECT_TRUE(items.contains("tags="));
    EXPECT_TRUE(items.contains("isOfferClothing=1"));
    EXPECT_FALSE(keysSent("/combo/setting/save/v2").contains("skus"));
    EXPECT_FALSE(keysSent("/combo/setting/save/v2").contains("clothingNum"));

    ComboDetailController *multi = editor;
    multi->form().isMultiple = 1;
    ComboSpec spec;
    spec.id = 1;
    spec.title = QStringLiteral("照片数量");
    ComboSpecVal value;
    value.content = QStringLiteral("30,9");
    spec.values << value;
    multi->specList() = {spec};
    // The SKUs are built from the specifications, so this has to follow the change of specList and
    // come before the prices are set.
    multi->updateSkuList();
    // A SKU left at price 0 would fail the check before the save, and nothing would be sent.
    for (ComboSku &sku : multi->skuList())
        sku.price = 1999;
    ASSERT_TRUE(saveAndWait(multi));
    EXPECT_TRUE(keysSent("/combo/setting/save/v2").contains("skus"));
}

TEST_F(ComboControllerTest, FailedChecksSendNothing)
{
    ComboDetailController *editor = openEditor(1);
    struct Case
    {
        const char *name;
        std::function<void(ComboDetailController *)> edit;
        // The title the notice must have. The comparison adds the separating bar, so a longer
        // title with the same beginning does not pass.
        QString bar;
    };
    const QList<Case> cases = {
        {"blank title", [](ComboDetailController *e) { e->form().title = QStringLiteral("  "); }, "输入套系名称"},
        {"blank price", [](ComboDetailController *e) { e->form().priceText.clear(); }, "输入默认展示价格"},
        {"multiple without SKUs",
         [](ComboDetailController *e) {
             e->form().isMultiple = 1;
             e->skuList().clear();
         },
         "请至少添加一个规格"},
        {"a SKU at 0",
         [](ComboDetailController *e) {
             e->form().isMultiple = 1;
             // A new SKU has price 0, which counts as not filled in and gets another notice than a
             // price that is too low.
             ComboSku sku;
             e->skuList() = {sku};
         },
         "未填写规格价格："},
        {"a SKU at 5 cents",
         [](ComboDetailController *e) {
             e->form().isMultiple = 1;
             ComboSku sku;
             // SKU prices are in cents: 5 is 0.05 yuan, below the smallest price of 0.1 yuan,
             // which is 10.
             sku.price = 5;
             e->skuList() = {sku};
         },
         "价格不能低于0.1元："},
        {"deposit missing",
         [](ComboDetailController *e) {
             e->form().needPay = 2;
             e->form().payDeposit = true;
             e->form().depositText.clear();
         },
         "未填写定金金额"},
        {"deposit of 5 cents",
         [](ComboDetailController *e) {
             e->form().needPay = 2;
             e->form().payDeposit = true;
             // The deposit is typed text in yuan, so the same 5 cents are written "0.05" here.
             e->form().depositText = QStringLiteral("0.05");
         },
         "定金不能低于0.1元："},
    };
    // A copy of the form as loaded. Each case starts from it, so an error planted by one case
    // cannot set off the notice expected by the next.
    const ComboForm start = editor->form();
    for (const Case &c : cases) {
        editor->form() = start;
        // The SKUs are kept outside the form and are not restored with it.
        editor->skuList().clear();
        c.edit(editor);
        // Taking the notices empties the page, so those read after the save belong to this case.
        takeInfoBars(page.get());
        EXPECT_FALSE(saveAndWait(editor)) << c.name;
        const QStringList shown = takeInfoBars(page.get());
        ASSERT_FALSE(shown.isEmpty()) << c.name;
        EXPECT_TRUE(shown.last().startsWith(c.bar + QLatin1Char('|'))) << c.name << shown.last().toStdString();
    }
    // One look at the end covers all the cases, because the log has not been cleared since the
    // editor was opened.
    EXPECT_TRUE(requestLog().forPath("/combo/setting/save/v2").isEmpty());

    // A refusal by the backend keeps the edits.
    editor->form() = start;
    editor->form().title = QStringLiteral("改过的名字");
    editor->markEdited();
    faults().add("/combo/setting/save/v2", Fault::bodyCode("1001", "保存失败"));
    // The form is valid this time, so the request goes out and false comes from the backend's
    // answer, not from a check.
    EXPECT_FALSE(saveAndWait(editor));
    EXPECT_TRUE(editor->isEdited());
    EXPECT_EQ(editor->form().title, "改过的名字");
}

TEST_F(ComboControllerTest, AReloadDuringEditsKeepsThem)
{
    ComboDetailController *editor = openEditor(1);
    editor->form().title = QStringLiteral("正在输入");
    editor->form().priceText = QStringLiteral("19.9");
    editor->markEdited();
    // The events are sent in one go, without waiting for an answer in between.
    for (int i = 0; i < 30; ++i)
        bus().emitEvent(Events::comboUpdated, editor->comboId());
    settleRequests(300);
    // The reads coalesce: far fewer than one per event.
    EXPECT_LE(requestLog().forPath("/combo/info").size(), 2);
    EXPECT_EQ(editor->form().title, "正在输入");
    EXPECT_EQ(editor->form().priceText, "19.9");
    ASSERT_TRUE(saveAndWait(editor));
    // The price typed as 19.9 yuan is sent in cents, 1990. It comes from the edited form, which
    // the reloads must not have overwritten.
    EXPECT_TRUE(sent("/combo/setting/save/v2").contains("price=1990"));
}

TEST_F(ComboControllerTest, CoverAndWatermarkKeys)
{
    ComboDetailController *editor = openEditor(1);
    // The measures are chosen because they return in the storage key, as "64x48".
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    bool done = false;
    bool ok = false;
    editor->uploadCover(jpeg, [&](WriteEnding ending) {
        ok = ending == WriteEnding::Done;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }, 10000));
    ASSERT_TRUE(ok);
    // The second item of the form is the key under which the picture was stored.
    const QString key = lastRequest("/combo/cover/upload").formItems().value(1).second;
    // The key holds the package id, 32 hexadecimal digits, the size of the picture and the suffix.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^photo/combo/1_[0-9a-f]{32}-64x48-\\.jpg$")).match(key).hasMatch())
        << key.toStdString();

    // Undecodable bytes stop before anything is sent.
    requestLog().clear();
    done = false;
    editor->uploadCover(QByteArray("not a picture"), [&](WriteEnding) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(requestLog().forPath("/combo/cover/upload").isEmpty());
    EXPECT_TRUE(takeInfoBars(page.get()).contains("图片解析失败|"));

    // Watermarks: 199,999 bytes are taken, 200,000 refused; the suffix is the
    // file's own, not a folder's.
    QTemporaryDir dir;
    // The folder has a dot in its name and the first file has none. A suffix cut at the last dot
    // of the whole path would come out as "b/big".
    ASSERT_TRUE(QDir(dir.path()).mkpath("a.b"));
    const auto markFile = [&](const QString &name, qint64 bytes) {
        QImage mark(20, 10, QImage::Format_ARGB32);
        mark.fill(Qt::white);
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        mark.save(&out, "PNG");
        // Zeros fill the file up to the exact size wanted. They follow the end of the PNG data, so
        // the picture can still be decoded and the limit is tested on a real image.
        png.append(QByteArray(int(bytes - png.size()), '\0'));
        const QString path = dir.path() + "/a.b/" + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(png);
        // The file is closed as it goes out of scope, so its full length is on disk before the
        // upload reads it.
        return path;
    };
    takeInfoBars(page.get());
    done = false;
    editor->uploadWatermark(markFile("big", 200000), [&](bool good) {
        ok = good;
        done = true;
    });
    // The size is checked inside the call, so the refusal is known without a wait.
    EXPECT_TRUE(done);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(takeInfoBars(page.get()).contains("|水印大小不能超过200K"));
    done = false;
    editor->uploadWatermark(markFile("mark.png", 199999), [&](bool good) {
        ok = good;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }, 10000));
    ASSERT_TRUE(ok);
    ASSERT_TRUE(editor->form().watermark.has_value());
    // The name of the file does not enter the key: it is made of the package id, a number, the
    // measures 20x10 and the suffix.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^image/watermark/combo-1-\\d+-20x10-\\.png$"))
                    .match(*editor->form().watermark)
                    .hasMatch())
        << editor->form().watermark->toStdString();
    // A file without a suffix ends the key in a bare dot, although the folder above it has one in
    // its name.
    EXPECT_EQ(ComboDetailController::watermarkKey(1, "/x/a.b/mark", 5, 2, 3), "image/watermark/combo-1-5-2x3-.");
}

TEST_F(ComboControllerTest, PhotoMovesAndDeletion)
{
    ComboDetailController *editor = openEditor(1);
    ASSERT_TRUE(waitFor([editor] { return !editor->photos().isEmpty(); }));
    // The moves below use indexes 0 and 2.
    ASSERT_GE(editor->photos().size(), 3);
    const qint64 first = editor->photos()[0].id;
    const qint64 third = editor->photos()[2].id;
    editor->reorder(0, 2);
    // With the photos A B C, moving index 0 to index 2 gives B C A, seen at once.
    EXPECT_EQ(editor->photos()[2].id, first);
    // The first move must be answered before the fault is added, or the fault could strike that
    // move instead of the second.
    settleRequests(200);
    // A refused move is put back.
    faults().add("/photo/combo/reorder", Fault::bodyCode("1001", "不能移动"));
    editor->reorder(2, 0);
    settleRequests(300);
    // Photo A is back at index 2, where the accepted move had put it, and not at its place from
    // before both moves.
    EXPECT_EQ(editor->photos()[2].id, first);
    // The selection survives a reload by id.
    editor->select(2);
    editor->loadPhotos();
    settleRequests(200);
    // The selection was made by index but is compared by id, since the reload replaces the
    // records.
    EXPECT_EQ(editor->selectedIds(), QList<qint64>{first});
    (void)third;
    bool done = false;
    bool ok = false;
    editor->deleteSelected([&](WriteEnding ending) {
        ok = ending == WriteEnding::Done;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(ok);
    // The request names the package as pid and the photos as ids, here just the one selected.
    EXPECT_EQ(wire(lastRequest("/photo/combo/remove")), QStringLiteral("pid=1&ids=%1").arg(first).toUtf8());
    EXPECT_TRUE(editor->selectedIds().isEmpty());
}

} // namespace

// --- reads that failed, writes of unknown outcome --------------------------------

namespace {

// One read of the editor that is made to fail: the path, the way it fails and a name for the
// trace.
struct EditorReadCase
{
    const char *path;
    Fault fault;
    const char *name;
};

TEST_F(ComboControllerTest, EditorAfterAFailedSubReadShowsTheFailureAndSavesNothing)
{
    // 复古港风写真: several specifications and their SKUs.
    const qint64 id = 2;
    // Asks the backend directly and not the editor, whose own list may be incomplete. A failed
    // read gives -1, so it cannot be taken for a package without SKUs.
    const auto storedSkus = [this, id] {
        auto skus = call<QList<ComboSku>>([id](QObject *c, auto done) { ComboSkuService().getList(id, c, done); });
        return skus.value ? skus.value->size() : -1;
    };
    const qsizetype skusBefore = storedSkus();
    // With several SKUs stored, a save that wrongly sent none would show in the count.
    ASSERT_GT(skusBefore, 1);
    const QList<EditorReadCase> cases{
        {"/combo/info", Fault::httpStatus(503), "record 503"},
        {"/combo/info", Fault::notJson(), "record not json"},
        {"/combo/sku/list", Fault::httpStatus(503), "skus 503"},
        {"/combo/sku/list", Fault::notJson(), "skus not json"},
        {"/combo/category/list", Fault::httpStatus(503), "categories 503"},
        {"/combo/tag/list/cats", Fault::notJson(), "tags not json"},
        {"/photo/combo/list", Fault::httpStatus(503), "photos 503"},
    };
    for (const EditorReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The old editor is given up before each case, so that every failure is met by an editor
        // loading from the start.
        detailLease.release();
        // Read before the faults go in. In the cases for "/combo/info" this very read would fail
        // otherwise, and there would be no record to open the editor with.
        auto combo = call<std::optional<Combo>>([id](QObject *ctx, auto done) { ComboService().getInfo(id, ctx, done); });
        ASSERT_TRUE(combo.value && *combo.value);
        faults().clear();
        // Enough for a read that is tried again by itself.
        faults().add(QString::fromLatin1(c.path), c.fault, 5);
        requestLog().clear();
        detailLease = Registry::shared().leaseTagged<ComboDetailController>(Registry::tagFor(QString::number(id)),
                                                                           combo.value->value());
        ComboDetailController *editor = detailLease.get();
        editor->setPermissionTest([](PermissionKey) { return true; });
        ASSERT_TRUE(waitFor([editor] { return editor->readFailed(); }));
        // The failure must last: once the other reads have ended, it is still reported and loading
        // is over.
        settleRequests(200);
        EXPECT_TRUE(editor->readFailed());
        EXPECT_FALSE(editor->isLoading());
        EXPECT_FALSE(editor->readFailure().message.isEmpty());

        // The way out the user saw: 单规格, then 保存 (and the page's
        // "保存并关闭", the same call). Nothing is sent.
        editor->form().isMultiple = 0;
        editor->markEdited();
        EXPECT_FALSE(saveAndWait(editor));
        // The save with its fields already checked must be stopped as well, so the guard cannot
        // sit only among the field checks.
        EXPECT_FALSE(saveAndWait(editor, true));
        settleRequests(150);
        EXPECT_TRUE(requestLog().forPath("/combo/setting/save/v2").isEmpty());
        // The faults may have uses left, and the count below reads the SKUs over a path that some
        // cases break.
        faults().clear();
        EXPECT_EQ(storedSkus(), skusBefore);

        // 重新加载 reads what failed and the editor may save again.
        editor->reloadFailed();
        // The reload may be over by the time the call returns, so either state is accepted.
        EXPECT_TRUE(editor->isReloading() || !editor->readFailed());
        ASSERT_TRUE(waitFor([editor] { return !editor->isReloading(); }));
        EXPECT_FALSE(editor->readFailed());
    }
}

// A create whose answer was lost and whose fresh read failed too: the next
// create of that title looks for it first, so the package is never made twice.
TEST_F(ComboControllerTest, ACreateAfterAnUnsettledOneLooksBeforeItSends)
{
    ComboController *list = openList();
    const QString title = QStringLiteral("港风再建");
    requestLog().clear();
    // The backend makes the package and then closes the connection, so the caller cannot tell
    // whether it was made.
    faults().add(QStringLiteral("/combo/create"), Fault::afterApplying(Fault::closeConnection()));
    // The read that should settle the matter fails too. The fault is used up by that one request,
    // so the list can be read again on the second press.
    faults().add(QStringLiteral("/combo/list"), Fault::httpStatus(503));
    struct Heard
    {
        // Empty until the callback has run, which lets the wait tell "not yet answered" from any
        // ending.
        std::optional<WriteEnding> ending;
        std::optional<ComboSimple> made;
    };
    Heard first;
    list->createCombo(title, [&](WriteEnding ending, std::optional<ComboSimple> simple) { first = {ending, simple}; });
    ASSERT_TRUE(waitFor([&] { return first.ending.has_value(); }));
    EXPECT_EQ(first.ending, WriteEnding::StillUnknown) << "still unknown: not told as made";
    EXPECT_FALSE(first.made);
    EXPECT_TRUE(warnings.contains(WriteRunner::stillUnknownMessage()));
    Heard second;
    list->createCombo(title, [&](WriteEnding ending, std::optional<ComboSimple> simple) { second = {ending, simple}; });
    ASSERT_TRUE(waitFor([&] { return second.ending.has_value(); }));
    // The second press reads the list first, finds the title and reports that package, with no new
    // create sent.
    EXPECT_EQ(second.ending, WriteEnding::Settled) << "found on the second press";
    ASSERT_TRUE(second.made);
    EXPECT_EQ(second.made->title, title);
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/combo/create")).size(), 1) << "never sent twice";
}

TEST_F(ComboControllerTest, CreateAndDeleteOfUnknownOutcomeShowWhatTheBackendHolds)
{
    ComboController *list = openList();
    const QString title = QStringLiteral("港风新品");
    // Counts the packages of that title at the backend, reading up to 200 of them. Two would mean
    // the create had been sent again, none that it was never carried out.
    const auto held = [this, &title] {
        auto all = call<QList<Combo>>([](QObject *c, auto done) {
            ComboService().getList(0, 0, 0, 200, std::nullopt, c, done);
        });
        int n = 0;
        for (const Combo &combo : all.value.value_or(QList<Combo>()))
            n += combo.title == title ? 1 : 0;
        return n;
    };
    // The create is carried out and its answer lost: found by its title,
    // answered as made; the warning says the fresh read found it.
    faults().add(QStringLiteral("/combo/create"), Fault::afterApplying(Fault::closeConnection()));
    std::optional<WriteEnding> ending;
    std::optional<ComboSimple> made;
    // The slash and the question mark are dropped from the name, so the package is stored under
    // the plain title. The search for it after the lost answer has to use the cleaned name as
    // well.
    list->createCombo(title + QStringLiteral("/?"), [&](WriteEnding e, std::optional<ComboSimple> simple) {
        ending = e;
        made = simple;
    });
    ASSERT_TRUE(waitFor([&] { return ending.has_value(); }));
    EXPECT_EQ(ending, WriteEnding::Settled);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->title, title);
    EXPECT_EQ(held(), 1);
    EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage()));
    ASSERT_TRUE(waitFor([&] { return listIds(list).contains(made->id); }));

    // A delete whose answer is lost: the card is busy while it runs, and the
    // list read after it shows it gone.
    faults().add(QStringLiteral("/combo/remove/forever"), Fault::afterApplying(Fault::closeConnection()));
    std::optional<WriteEnding> removed;
    const qint64 gone = made->id;
    list->remove(gone, [&](WriteEnding e) { removed = e; });
    // The mark is set inside the call, before any answer, which is what lets the second press be
    // recognised.
    EXPECT_TRUE(list->isRemoving(gone));
    // A second press while it runs sends nothing.
    list->remove(gone, [](WriteEnding) {});
    // Both conditions are needed: the callback has run and the card is no longer marked as busy.
    ASSERT_TRUE(waitFor([&] { return removed.has_value() && !list->isRemoving(gone); }));
    // The ending stays unknown here, unlike that of the create above. That the package is gone
    // shows only in the list and in the count from the backend.
    EXPECT_EQ(removed, WriteEnding::StillUnknown);
    ASSERT_TRUE(waitFor([&] { return !listIds(list).contains(gone); }));
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(requestLog().forPath("/combo/remove/forever").size(), 1);
}

TEST_F(ComboControllerTest, RenameKeepsTheNameRulesOfTheCreate)
{
    ComboController *list = openList();
    const qint64 id = list->idAt(0);
    std::optional<WriteEnding> renamed;
    list->rename(id, QStringLiteral("改名/测试?"), [&](WriteEnding ending) { renamed = ending; });
    ASSERT_TRUE(waitFor([&] { return renamed.has_value(); }));
    EXPECT_EQ(renamed, WriteEnding::Done);
    auto combo = call<std::optional<Combo>>([id](QObject *c, auto done) { ComboService().getInfo(id, c, done); });
    ASSERT_TRUE(combo.value && *combo.value);
    // "改名/测试?" loses the slash and the question mark. The title is read back from the backend, so
    // this is what was stored and not merely what the card shows.
    EXPECT_EQ((*combo.value)->title, QStringLiteral("改名测试"));
}

} // namespace
