/*
 * Drives the tag bar in a project page's title bar and checks what it shows, what it sends and
 * what it announces. The tests open a page through the fixture, act on the bar by attaching,
 * detaching or tapping, and settle before they read the outcome, because a change is shown first
 * and the answer may still undo it. Faults are queued by request path ahead of the action they are
 * meant to hit. Logged requests and info bars pile up during a test, so a step that counts them
 * has to clear or take them first.
 */
#include "project_page_fixture.h"

#include "model/project_group_tag_event_type.h"
#include "page/project/project_tags_builder.h"
#include "page/project/project_title_bar.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "page/photo/photo_gallery_page.h"
#include "widget/project_group_tag_item.h"
#include "widget/flyout/flyout.h"
#include "widget/message_dialog.h"

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// Counts the events for as long as it lives. The listener holds `this`, so the destructor must
// unsubscribe: an event sent later would otherwise write into a dead object. Don't copy it: the
// copy would share the id, while its own count would stay where it was.
struct TagsBarEvents
{
    TagsBarEvents() : id(bus().on(Events::projectTagMapUpdated, [this](const QVariant &) { ++count; })) {}
    ~TagsBarEvents() { bus().off(id); }
    EventBus::ListenerId id;
    int count = 0;
};

class TagsBarTest : public ProjectPageFixture
{
protected:
    // Null when the page has no title bar or the title bar has no builder, so callers assert on
    // the result before using it. The columns come with a request of their own after the page
    // opens, hence the wait for a filled list.
    TagsBuilder *barOf(ProjectPage *page)
    {
        TitleBar *title = page->findChild<TitleBar *>();
        TagsBuilder *bar = title ? title->tagsBuilder() : nullptr;
        if (bar) {
            // EXPECT and not ASSERT: a fatal assertion needs a function returning void. After a
            // timeout the failure is recorded and the bar is still returned, with its list empty.
            EXPECT_TRUE(waitFor([&] { return !bar->offered().isEmpty(); }));
        }
        return bar;
    }

    // Takes the last of the dialogs under the window, so that a second question is not answered on
    // the first one's dialog while that still exists. After a timeout the result can be null or a
    // dialog that is not visible.
    MessageDialog *confirmation()
    {
        MessageDialog *found = nullptr;
        EXPECT_TRUE(waitFor([&] {
            const auto all = window->findChildren<MessageDialog *>();
            found = all.isEmpty() ? nullptr : all.last();
            return found && found->isVisible();
        }));
        return found;
    }
};

TEST(TagsBarRules, RowWidthFollowsTheTitleBar)
{
    // Zero is a case of its own and not the narrowest bar: 0 gives 44, while a real width of 300
    // gives 0.
    EXPECT_EQ(TagsBuilder::rowWidthCap(0), 44) << "575 before the bar is laid out";
    EXPECT_EQ(TagsBuilder::rowWidthCap(1318), 256);
    EXPECT_EQ(TagsBuilder::rowWidthCap(300), 0);
}

TEST_F(TagsBarTest, OnlyAProjectOutsideAGroupHasTheBar)
{
    EXPECT_TRUE(barOf(openAllowedPage(makeProject(Kind::standard))));
    closePage();
    ProjectPage *member = openAllowedPage(makeProject(Kind::member));
    // Asked of the title bar directly: barOf returns null for a page without a title bar too and
    // could not tell the two cases apart.
    EXPECT_FALSE(member->findChild<TitleBar *>()->tagsBuilder());
}

TEST_F(TagsBarTest, DoubleTapAttachesOnceAndTheLastColumnClosesThePicker)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openAllowedPage(project);
    TagsBuilder *bar = barOf(page);
    ASSERT_TRUE(bar);
    // With seven columns the split is 5 frequent and 2 others, so both parts of the picker have
    // something to show.
    ASSERT_GE(bar->offered().size(), 7);
    EXPECT_TRUE(bar->attachedIds().isEmpty());
    EXPECT_FALSE(bar->row()->isVisible()) << "only 栏目： and 添加";
    EXPECT_EQ(bar->frequent().size(), 5);
    EXPECT_EQ(bar->others().size(), bar->offered().size() - 5);

    bar->tapAdd();
    ASSERT_TRUE(bar->flyout());
    savePng(window.get(), QStringLiteral("tags_bar_flyout"));
    TagsBarEvents mapped;
    const ProjectGroupTag first = bar->offered().first();
    bar->attach(first);
    // The second tap comes before the first answer, as nothing settles between the two. One
    // request, one event and one id afterwards show that the repeat was dropped and not sent.
    bar->attach(first);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/group/tag/map/add/v2")), 1);
    const LoggedRequest sent = lastRequest(QStringLiteral("/project/group/tag/map/add/v2"));
    EXPECT_EQ(sent.json()["pid"], project.id);
    EXPECT_EQ(sent.json()["pgid"], 0);
    EXPECT_EQ(sent.json()["ids"], nlohmann::ordered_json::array({first.id}));
    EXPECT_EQ(mapped.count, 1);
    EXPECT_EQ(bar->attachedIds(), QList<qint64>{first.id});
    ASSERT_TRUE(bar->flyout()) << "still open while columns are left";

    // These go out back to back, so several attaches are under way together and their answers must
    // add up to the full list.
    for (const ProjectGroupTag &tag : bar->unattached())
        bar->attach(tag);
    settle();
    EXPECT_EQ(bar->attachedIds().size(), bar->offered().size())
        << requestsTo(QStringLiteral("/project/group/tag/map/add/v2")) << " attaches sent";
    EXPECT_TRUE(waitFor([&] { return !bar->flyout(); })) << "nothing left: the picker closes";
    savePng(window.get(), QStringLiteral("tags_bar_attached"));

    // Everything attached: 添加 opens the column editor.
    bar->tapAdd();
    EXPECT_FALSE(bar->flyout());
    EXPECT_TRUE(waitFor([&] { return !window->findChildren<ProjectGroupTagEditDialog *>().isEmpty(); }));
}

// Columns that could not be read are no "every column attached": 添加 opens
// no column editor, the failure is told, and the columns are read again;
// once they answer, the picker opens.
TEST_F(TagsBarTest, AFailedReadOfTheColumnsOpensNoEditor)
{
    const QString path = QStringLiteral("/project/group/tag/list/use");
    // Queued before the page opens, because the first read of the columns happens while it does.
    // The answer is a success with an object in place of the list; it has to be told as malformed
    // and not taken for zero columns.
    faults().add(path, Fault::successWith(R"({"list": []})"));
    ProjectPage *page = openAllowedPage(makeProject(Kind::standard));
    // Fetched by hand, as barOf would wait for columns that this test keeps away.
    TitleBar *title = page->findChild<TitleBar *>();
    TagsBuilder *bar = title ? title->tagsBuilder() : nullptr;
    ASSERT_TRUE(bar);
    EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("失败：|") + CallStatus::malformedMessage()});
    EXPECT_TRUE(bar->offered().isEmpty());

    // The tap reads the columns again, and this makes that second read fail with another message.
    // The fault is used up by it, which is why the next tap gets its answer with nothing cleared.
    faults().add(path, Fault::httpStatus(503));
    bar->tapAdd();
    EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("失败：|系统繁忙")});
    settle();
    EXPECT_FALSE(bar->flyout());
    EXPECT_TRUE(window->findChildren<ProjectGroupTagEditDialog *>().isEmpty());

    bar->tapAdd();
    ASSERT_TRUE(waitFor([&] { return bar->flyout() != nullptr; }));
    EXPECT_FALSE(bar->offered().isEmpty());
    EXPECT_TRUE(window->findChildren<ProjectGroupTagEditDialog *>().isEmpty());
}

// The attached chips as a person sees them: the text of each chip that is
// drawn whole inside the row, and whether its × lies inside the row too.
struct ShownChip
{
    QString text;
    bool removeShown = false;
};

// Judges by geometry and not by what the bar reports. A hidden chip is skipped, but a clipped one
// stays in the result as "(cut)", so the number of chips still fits and the comparison of the text
// is what fails.
QList<ShownChip> shownChips(TagsBuilder *bar)
{
    QList<ShownChip> out;
    QWidget *viewport = bar->row()->viewport();
    const QRect seen = viewport->rect();
    for (auto *chip : bar->row()->findChildren<ProjectGroupTagItem *>()) {
        if (!chip->isVisible())
            continue;
        const QRect at(chip->mapTo(viewport, QPoint(0, 0)), chip->size());
        // A chip can be cut in two ways: by the edge of the viewport or by being squeezed below
        // its size hint. In a viewport 256 wide, a chip of width 80 at x = 200 would end at 280
        // and fail the first test.
        const bool whole = seen.contains(at) && chip->width() >= chip->sizeHint().width();
        ShownChip shown;
        shown.text = whole ? chip->text() : QStringLiteral("(cut)");
        // The × is looked for under the chip's parent, not under the chip. This relies on each
        // chip having a parent of its own; with a shared one, the first × would be found for all
        // of them.
        if (auto *remove = chip->parentWidget()->findChild<TagRemoveButton *>())
            shown.removeShown = remove->isVisible()
                                && seen.contains(QRect(remove->mapTo(viewport, QPoint(0, 0)), remove->size()));
        out << shown;
    }
    return out;
}

TEST_F(TagsBarTest, AnAttachedChipStaysWholeAfterThePhotoViewerCloses)
{
    // The viewer is opened for real through its route, because the project page has to be truly
    // hidden beneath it for this case to arise.
    router->addRoute(PhotoGalleryPage::routeName(), QStringLiteral("/photo/gallery"), [](const QVariantMap &a) {
        return new PhotoGalleryPage(a.value(PhotoGalleryPage::argsArgument()).value<PhotoGalleryArgs>());
    });
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openAllowedPage(project);
    TagsBuilder *bar = barOf(page);
    ASSERT_TRUE(bar);
    const ProjectGroupTag tag = bar->offered().first();
    bar->attach(tag);
    settle();
    ASSERT_EQ(bar->attachedIds(), QList<qint64>{tag.id});
    ASSERT_TRUE(waitFor([&] { return shownChips(bar).size() == 1; }));
    const QString name = QStringLiteral("#  ") + tag.title;
    ASSERT_EQ(shownChips(bar).first().text, name) << "whole before the viewer opens";

    PhotoDraft draft;
    draft.id = 1;
    PhotoGalleryArgs args;
    args.projectId = project.id;
    args.photos = {makePhotoRecord(draft)};
    args.totalCount = 1;
    ASSERT_TRUE(PhotoGalleryPage::open(args));
    ASSERT_TRUE(waitFor([&] { return !page->isVisible(); })) << "the viewer covers the project page";
    // What the viewer changed is read again while the page lies under it.
    bool reloaded = false;
    // The reload must end before the pop: the row then takes in its columns while the page is
    // hidden. Reloading after the return would lay the chip out on a visible page and miss the
    // case.
    page->controller()->loadProject([&] { reloaded = true; });
    ASSERT_TRUE(waitFor([&] { return reloaded; }));
    router->pop();
    ASSERT_TRUE(waitFor([&] { return page->isVisible(); })) << "back on the project page";

    ASSERT_TRUE(waitFor([&] { return shownChips(bar).size() == 1; }));
    const ShownChip chip = shownChips(bar).first();
    EXPECT_EQ(chip.text, name);
    EXPECT_TRUE(chip.removeShown) << "its × is in view";
    savePng(window.get(), QStringLiteral("tags_bar_after_viewer"));
}

TEST_F(TagsBarTest, RefusedAttachAndDetachRollBack)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openAllowedPage(project);
    TagsBuilder *bar = barOf(page);
    ASSERT_TRUE(bar);
    TagsBarEvents mapped;
    const ProjectGroupTag a = bar->offered().at(0);
    const ProjectGroupTag b = bar->offered().at(1);

    faults().add(QStringLiteral("/project/group/tag/map/add/v2"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("栏目已满")));
    bar->attach(a);
    EXPECT_EQ(bar->attachedIds(), QList<qint64>{a.id}) << "shown at once";
    settle();
    EXPECT_TRUE(bar->attachedIds().isEmpty()) << "refused: taken off again";
    EXPECT_TRUE(page->controller()->project().groupTags.isEmpty());
    EXPECT_EQ(mapped.count, 1) << "the filings are read again whatever the ending";

    bar->attach(a);
    bar->attach(b);
    settle();
    // After the reload, in the backend's order.
    const QList<qint64> both = bar->attachedIds();
    ASSERT_EQ(both.size(), 2);
    // Counted from zero again, so the refused detach makes it 1 and the accepted one 2. The info
    // bars are taken for the same reason: the check for the success bar must see those of the
    // detach alone.
    mapped.count = 0;
    takeInfoBars();
    faults().add(QStringLiteral("/project/group/tag/remove/map"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("忙")));
    bar->detach(b);
    MessageDialog *confirm = confirmation();
    ASSERT_TRUE(confirm);
    confirm->confirm();
    EXPECT_EQ(bar->attachedIds(), QList<qint64>{a.id}) << "removed at once";
    settle();
    EXPECT_EQ(bar->attachedIds(), both) << "refused: back in its place";
    EXPECT_EQ(mapped.count, 1);
    EXPECT_FALSE(takeInfoBars().contains(QStringLiteral("移除栏目成功|")));

    bar->detach(b);
    confirm = confirmation();
    ASSERT_TRUE(confirm);
    confirm->confirm();
    settle();
    EXPECT_EQ(bar->attachedIds(), QList<qint64>{a.id});
    EXPECT_EQ(mapped.count, 2);
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("移除栏目成功|")));
    // Compared as raw bytes, so the order of the fields counts too. The detach goes out as a form,
    // unlike the attach, which sends JSON.
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/group/tag/remove/map"))),
              "pgid=0&pid=" + QByteArray::number(project.id) + "&id=" + QByteArray::number(b.id));
}

TEST_F(TagsBarTest, ColumnEventsReloadTheProject)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openAllowedPage(project);
    TagsBuilder *bar = barOf(page);
    ASSERT_TRUE(bar);
    // Filed elsewhere (another page), then announced.
    const qint64 tag = bar->offered().at(2).id;
    postJson(QStringLiteral("/project/group/tag/map/add/v2"), {{"pgid", 0}, {"pid", project.id}, {"ids", nlohmann::ordered_json::array({tag})}},
             &mainSession());
    // Drops the requests of the page's opening and of the filing just posted, so the counts below
    // belong to the event.
    requestLog().clear();
    bus().emitEvent(ProjectGroupTagEventType::mapUpdated);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/info")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/group/tag/list/use")), 0);
    EXPECT_EQ(bar->attachedIds(), QList<qint64>{tag});

    requestLog().clear();
    // A change to the columns themselves costs one read more than a changed filing: the project
    // and the offered list are both read, once each.
    bus().emitEvent(Events::projectTagsUpdated);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/info")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/group/tag/list/use")), 1);

    // Taken away after the page has loaded, so the bar is there with columns to offer and it is
    // the attach itself that gets refused. The log is then checked for any path, not just the
    // attach.
    page->controller()->setPermissionTest([](PermissionKey) { return false; });
    requestLog().clear();
    takeInfoBars();
    ASSERT_FALSE(bar->unattached().isEmpty());
    bar->attach(bar->unattached().first());
    settle(100);
    EXPECT_TRUE(requestLog().all().isEmpty());
    EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
}

} // namespace
} // namespace vantrel::standin
