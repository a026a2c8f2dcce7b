// The project card: its look decided from the record, where the pointer
// hits, the menu, and every action against the in-process stand-in, with
// the events it announces and the refusals a view-only staff member meets.
// Pictures of cards go to build/shots/.

#include "support/service_fixture.h"

#include "controller/main/main_controller.h"
#include "controller/project_group/project_group_detail_controller.h"
#include "demo_data.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/project/project_card_actions.h"
#include "page/project/project_card_painter.h"
#include "page/project/project_item.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "service/write_runner.h"
#include "service/base_service.h"
#include "service/project_service.h"
#include "widget/flyout/flyout.h"
#include "widget/info_bar.h"
#include "widget/loading_dialog.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"
#include "support/stop_waiting.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace vantrel::standin {

namespace {

// A record built without asking the backend: fixed id 1, updated five minutes ago and created on 5
// March 2024. The tool tip test below expects that creation date, so changing it here breaks the
// expected texts there.
Project cardProject(qint64 status = 2)
{
    Project p;
    p.id = 1;
    p.title = QStringLiteral("海边婚纱 · 张三");
    p.status = status;
    // 5 * 60 * 1000 is 300000 ms, counted back from now so the card's age stays the same on any
    // day the tests run.
    p.lastUpdateTime = QDateTime::currentMSecsSinceEpoch() - 5 * 60 * 1000;
    p.createTime = QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toMSecsSinceEpoch();
    return p;
}

// The same record inside group 7. The project's groupId and the id of its nested group are both
// set and must agree, as the record carries the membership in both places.
Project cardMember(const QString &groupTitle)
{
    Project p = cardProject();
    p.groupId = 7;
    ProjectGroupSimple group;
    group.id = 7;
    group.title = groupTitle;
    p.projectGroup = group;
    return p;
}

// Flattens a menu to one list, with "-" for a separator, so a single comparison checks the
// entries, their order and where the separator stands.
QStringList cardMenuTexts(const QList<MenuFlyoutItem> &items)
{
    QStringList texts;
    for (const MenuFlyoutItem &item : items)
        texts << (item.kind == MenuFlyoutItem::Kind::separator ? QStringLiteral("-") : item.text);
    return texts;
}

} // namespace

// Runs one table through four static decisions of the painter. A row names the record, whether the
// place it is shown in wants the group's name, and the four expected answers.
TEST(ProjectCardLookTest, BadgesPillAndTagFollowTheRecord)
{
    struct Row
    {
        const char *name;
        Project project;
        // Only the group badge depends on this. The same member record is expected with the badge
        // in a list and without it on its group's own page; the other three answers are read from
        // the record alone.
        bool showGroupName;
        bool fast;
        bool group;
        bool tag;
        qint64 count;
    };
    // Type 3 is what earns the fast badge here, and status 1 is the one status in the table that
    // shows no status tag.
    Project fast = cardProject(1);
    fast.type = 3;
    // Being in a group takes both badges away from a type 3 project: the table expects neither the
    // fast nor the group badge, only the status tag.
    Project fastInGroup = cardMember(QStringLiteral("毕业季"));
    fastInGroup.type = 3;
    // Three different counts, so that leaving one out changes the sum: 3 + 2 + 1 = 6.
    Project photos = cardProject(6);
    photos.draftPhotoCount = 3;
    photos.finalPhotoCount = 2;
    photos.trailerPhotoCount = 1;
    // A status the table expects no special handling for: the tag is still shown, so an unfamiliar
    // number must not hide it.
    Project unknownStatus = cardProject(9);
    const QList<Row> rows{
        {"standard waiting to be sent", cardProject(1), true, false, false, false, 0},
        {"fast without group", fast, true, true, false, false, 0},
        {"fast inside a group", fastInGroup, true, false, false, true, 0},
        {"member in a list", cardMember(QStringLiteral("毕业季")), true, false, true, true, 0},
        {"member on its group's page", cardMember(QStringLiteral("毕业季")), false, false, false, true, 0},
        {"photos of every kind", photos, true, false, false, true, 6},
        {"status without a name", unknownStatus, true, false, false, true, 0},
    };
    for (const Row &row : rows) {
        // Adds the row's name to any failure message below, since the line number alone would be
        // the same for all rows.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProjectCardPainter::showsFastBadge(row.project), row.fast);
        EXPECT_EQ(ProjectCardPainter::showsGroupBadge(row.project, row.showGroupName), row.group);
        EXPECT_EQ(ProjectCardPainter::showsStatusTag(row.project), row.tag);
        EXPECT_EQ(ProjectCardPainter::photoCount(row.project), row.count);
    }
}

// The expected widths follow 30 plus 12 for each character of these titles: 3 give 66, 9 give 138
// and 10 give exactly 150. Only the title of 20, which would need 270, is cut back to the limit.
TEST(ProjectCardLookTest, GroupBadgeWidthGrowsWithTheTitleUpTo150)
{
    EXPECT_EQ(ProjectCardPainter::groupBadgeWidth(QStringLiteral("毕业季")), 66);
    EXPECT_EQ(ProjectCardPainter::groupBadgeWidth(QString(10, QChar(0x5B66))), 150);
    EXPECT_EQ(ProjectCardPainter::groupBadgeWidth(QString(20, QChar(0x5B66))), 150);
    EXPECT_EQ(ProjectCardPainter::groupBadgeWidth(QString(9, QChar(0x5B66))), 138);
}

// Checks the texts built from times and people: the prefix switches with the bin flag, and the
// creator shown is the staff member if the record has one, otherwise the account.
TEST(ProjectCardLookTest, TimeAndToolTipTexts)
{
    Project p = cardProject();
    // Set to this moment instead of the five minutes of the helper, because "刚刚" is the text for
    // an update that has only just happened.
    p.lastUpdateTime = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(ProjectCardPainter::timeText(p), QStringLiteral("更新于 刚刚"));
    // Only the flag changes and the time stays, so the second text shows that the same time is
    // worded as a deletion once the project is in the bin.
    p.statusRemoved = 1;
    EXPECT_EQ(ProjectCardPainter::timeText(p), QStringLiteral("删除于 刚刚"));

    // The account is used while the record has no staff. Its number is expected masked in the
    // middle, 13800000000 becoming 138****0000.
    Photog account;
    account.nickname = QStringLiteral("影楼");
    account.mobileNum = QStringLiteral("13800000000");
    account.avatar = QStringLiteral("https://cdn.test/a-200x200-1.jpg");
    EXPECT_EQ(ProjectCardPainter::avatarToolTip(p, account),
              QStringLiteral("影楼(138****0000)于2024-03-05创建该项目"));
    // The picture's file name carries its size, 200x200, and the address asked for is expected to
    // name that width.
    EXPECT_TRUE(ProjectCardPainter::avatarUrl(p, account).contains(QStringLiteral("/w/200/")));

    StaffSimple staff;
    staff.nickname = QStringLiteral("小李");
    staff.mobileNum = QStringLiteral("13900000000");
    staff.avatar = QStringLiteral("https://cdn.test/default_avatar.png");
    // From here on the staff member replaces the account in the tool tip, the picture and the
    // name, although the same account is still passed in.
    p.staff = staff;
    EXPECT_EQ(ProjectCardPainter::avatarToolTip(p, account),
              QStringLiteral("小李(139****0000)于2024-03-05创建该项目"));
    // A default picture shows the initials, so nothing is fetched.
    EXPECT_TRUE(ProjectCardPainter::avatarUrl(p, account).isEmpty());
    EXPECT_EQ(ProjectCardPainter::avatarName(p, account), QStringLiteral("小李"));
}

// The width asked for is the smaller of 450 and the width in the file name: 1200x800 is asked at
// 450, while 300x200 is asked at 300 and so not enlarged. A project without a cover gives an empty
// address.
TEST(ProjectCardLookTest, CoverIsAskedAt450OrItsOwnWidth)
{
    Project p = cardProject();
    EXPECT_TRUE(ProjectCardPainter::coverUrl(p).isEmpty());
    p.cover = QStringLiteral("https://cdn.test/cover-1200x800-9.jpg");
    EXPECT_TRUE(ProjectCardPainter::coverUrl(p).contains(QStringLiteral("/w/450/")));
    p.cover = QStringLiteral("https://cdn.test/cover-300x200-9.jpg");
    EXPECT_TRUE(ProjectCardPainter::coverUrl(p).contains(QStringLiteral("/w/300/")));
}

// A card drawn opaque with its corners painted over must look like the
// clipped card laid over the same background, corners included.
TEST(ProjectCardLookTest, CornersPaintedOverMatchTheClippedCard)
{
    // Both drawings start from this colour, and the second also gets it as its corner colour. With
    // two different colours the corners could not match.
    const QColor behind = Theme::pageBackground();
    QImage cover(286, 284, QImage::Format_RGB32);
    cover.fill(QColor(200, 120, 40));
    ProjectCardImages images;
    images.cover = QPixmap::fromImage(cover);
    Project p = cardProject();
    // Locked, so that the lock's drawing over the cover is part of the comparison too.
    p.statusLocked = 1;
    const QRectF rect(0, 0, 286, 379);
    // Draws the same card twice over the same background. Leaving look.corners unset gives the
    // clipped card; setting it gives the opaque card with its corners painted over.
    const auto draw = [&](bool cornersPainted) {
        QImage image(rect.size().toSize(), QImage::Format_RGB32);
        image.fill(behind);
        QPainter painter(&image);
        ProjectCardLook look;
        if (cornersPainted)
            look.corners = behind;
        ProjectCardPainter::paint(painter, rect, p, images, look);
        return image;
    };
    const QImage clipped = draw(false);
    const QImage painted = draw(true);
    // The largest difference of a single colour channel over all pixels. One bad pixel is enough
    // to raise it, where an average would hide a wrong corner among the many equal pixels.
    int worst = 0;
    for (int y = 0; y < clipped.height(); ++y)
        for (int x = 0; x < clipped.width(); ++x) {
            const QRgb a = clipped.pixel(x, y), b = painted.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    // Anti-aliased edges may differ by a few levels, nothing more.
    EXPECT_LE(worst, 40);
    // The outermost pixel lies outside the rounded corner, so it has to be the background exactly,
    // without the tolerance allowed for the edges.
    EXPECT_EQ(painted.pixel(0, 0), behind.rgb());
    // A point in the middle of the card's width and well inside the cover, away from any rounded
    // edge, where the two ways of drawing must agree to the bit.
    EXPECT_EQ(painted.pixel(143, 100), clipped.pixel(143, 100));
}

// Takes the points to hit from partRect and gives them to hitTest, so the test holds the two
// together: what is drawn as a part must also be found as that part.
TEST(ProjectCardLookTest, HitTestFindsLockMoreAndAvatar)
{
    // Placed away from the origin on purpose: code that forgets the card's own position would pass
    // at (0, 0) and fails here.
    const QRectF card(20, 30, 260, 344);
    Project locked = cardProject();
    locked.statusLocked = 1;
    const Project open = cardProject();
    // Asked with the locked record. The same point is used again below with the unlocked one,
    // where it must count as plain card body.
    const QPointF lockPoint = ProjectCardPainter::partRect(card, locked, ProjectCardPart::Lock).center();
    const QPointF morePoint = ProjectCardPainter::partRect(card, open, ProjectCardPart::More).center();
    const QPointF avatarPoint = ProjectCardPainter::partRect(card, open, ProjectCardPart::Avatar).center();
    // The lock sits at the bottom left of the cover, the more button at the top right.
    EXPECT_LT(lockPoint.x(), card.center().x());
    // Three quarters of 344 is 258, so the lock's centre has to lie above y = 288, which is the
    // cover's part of the card.
    EXPECT_LT(lockPoint.y(), card.top() + card.height() * 0.75);
    EXPECT_GT(morePoint.x(), card.center().x());
    EXPECT_LT(morePoint.y(), card.top() + 40);

    struct Row
    {
        const char *name;
        // A reference, not a copy: the rows point at the two local records above, which outlive
        // the table.
        const Project &project;
        QPointF at;
        ProjectCardPart part;
    };
    // The last two rows lie one unit outside the card, at x = 19 and y = 375, to pin down its left
    // and bottom edges. The row in the middle of the cover works out to (150, 142).
    const QList<Row> rows{
        {"lock of a locked project", locked, lockPoint, ProjectCardPart::Lock},
        {"same place without a lock", open, lockPoint, ProjectCardPart::Body},
        {"more button", open, morePoint, ProjectCardPart::More},
        {"avatar", open, avatarPoint, ProjectCardPart::Avatar},
        {"middle of the cover", open, card.center() - QPointF(0, 60), ProjectCardPart::Body},
        {"left of the card", open, QPointF(card.left() - 1, card.center().y()), ProjectCardPart::None},
        {"below the card", open, QPointF(card.center().x(), card.bottom() + 1), ProjectCardPart::None},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProjectCardPainter::hitTest(card, row.project, row.at), row.part);
    }
}

// A page with its overlay (dialogs, info bars), the application's main
// controller for the permission test, and the events the card announces.
class ProjectCardFixture : public ServiceFixture
{
protected:
    // The order matters: the overlay needs the page, the listeners need the bus the base sets up,
    // and the project is read only after signing in. The request log is emptied last, so a test
    // sees only the requests it causes itself.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp, so it has to be asked for
        // here. TearDown still runs after this return and then finds no listeners, no owned main
        // controller and a null page.
        if (HasFatalFailure())
            return;
        useApplicationLook();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        OverlayHost::install(page.get());
        // The dialog helpers below ask isVisible(), which is true only while all parents are shown
        // as well. With a hidden page they would find nothing.
        page->show();
        ViewUtil::setGlobalContext(page.get());
        // Must be asked before the next line, which puts the controller in the registry and would
        // make the answer true in any case. TearDown removes the controller only if this fixture
        // was the one to add it.
        _ownsMain = !Registry::shared().contains<MainController>();
        main = Registry::shared().emplace<MainController>();
        for (EventName name : {Events::projectUpdated, Events::projectCreated, Events::projectDeleted,
                               Events::projectUnDeleted, Events::storageUpdated}) {
            // The name is captured by value because the loop variable ends with its round, while
            // the listener stays until TearDown.
            _listeners << bus().on(name, [this, name](const QVariant &argument) {
                // One line per event: the bare name without an argument, "name project 5" for a
                // whole record, "name value 5" for a map with the id under "value". Tests compare
                // these lines, so they check the kind of argument as well as the order.
                QString text = name.toString();
                // canConvert alone would also accept another type that has a registered conversion
                // to Project. Comparing the types makes sure that the event carried the record
                // itself.
                if (argument.canConvert<Project>() && argument.metaType() == QMetaType::fromType<Project>())
                    text += QStringLiteral(" project ") + QString::number(argument.value<Project>().id);
                else if (argument.isValid())
                    text += QStringLiteral(" value ") + argument.toMap().value(QStringLiteral("value")).toString();
                events << text;
            });
        }
        signInAsMain();
        actions = new ProjectCardActions(page.get());
        // Read through the service after signing in, so the tests act on a project the backend
        // really holds and the id in the requests and events is a real one.
        project = firstProject();
        // Signing in and reading the project left requests behind. Without this, tests that expect
        // an empty log or exact paths would count them.
        requestLog().clear();
    }

    // Undoes SetUp before the base takes its own part down. The listeners go first, since they
    // hold a pointer to this fixture.
    void TearDown() override
    {
        for (EventBus::ListenerId id : _listeners)
            bus().off(id);
        if (_ownsMain)
            Registry::shared().remove<MainController>();
        // The global context is a plain pointer to the page, so it is cleared before the page is
        // destroyed.
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        // Lets events queued while the page was destroyed run now, while what the base set up
        // still exists.
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    // The first of the recent projects. If the read fails or the list is empty, the failure is
    // recorded and an empty record returned, so the test goes on without touching a missing value.
    Project firstProject()
    {
        const auto recent = call<QList<Project>>([](QObject *c, auto done) { ProjectService().getListByRecent(c, done); });
        EXPECT_TRUE(recent.value && !recent.value->isEmpty());
        return recent.value && !recent.value->isEmpty() ? recent.value->first() : Project{};
    }

    // Returns -1 if no count came back, which cannot be mistaken for an empty store. Two failed
    // reads also fail a "before + 1" check, as -1 + 1 is not -1.
    qint64 projectCount()
    {
        const auto count = call<qint64>([](QObject *c, auto done) { ProjectService().getCount(c, done); });
        return count.value.value_or(-1);
    }

    // Switches to the staff member with view rights only and waits until the permissions are read
    // again; acting earlier would still use those of the main account. An ASSERT here leaves only
    // this helper, so the caller has to check the rights itself.
    void signInAsViewer()
    {
        signIn(openSession(DemoData::studioId, DemoData::viewerId));
        bool read = false;
        main->setPermissions(context(), [&] { read = true; });
        ASSERT_TRUE(waitFor([&] { return read; }));
        requestLog().clear();
    }

    // The open message dialog on top, if any.
    MessageDialog *openDialog()
    {
        // Closed dialogs can still be children of the page, so only visible ones count, and the
        // last visible one found is taken as the top one.
        MessageDialog *top = nullptr;
        for (MessageDialog *dialog : page->findChildren<MessageDialog *>())
            if (dialog->isVisible())
                top = dialog;
        return top;
    }

    int openLoadingDialogs()
    {
        // Counts the dialogs instead of answering yes or no, so a test can tell one loading dialog
        // from two opened by mistake.
        int open = 0;
        for (LoadingDialog *dialog : page->findChildren<LoadingDialog *>())
            open += dialog->isVisible() ? 1 : 0;
        return open;
    }

    // Types into the open dialog's name box and presses "确定".
    void confirmName(const QString &text)
    {
        MessageDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        auto *box = dialog->findChild<QLineEdit *>();
        ASSERT_NE(box, nullptr);
        // Replaces the whole content, so it works for the copy dialog, which starts with the
        // project's title, as well as for the empty rename dialog. It does not pass through key
        // presses; the test of forbidden characters types instead.
        box->setText(text);
        dialog->confirm();
        // Runs what the confirmation queued before the caller looks. Several tests check the
        // loading dialog right after this helper, without waiting.
        QApplication::processEvents();
    }

    // Presses the confirmation of a dialog without a name box. The first label found in the dialog
    // is taken as its title; a wrong title is recorded as a failure, but the dialog is still
    // confirmed so the test can go on.
    void confirmDialog(const QString &title)
    {
        MessageDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_FALSE(dialog->findChildren<QLabel *>().isEmpty());
        EXPECT_EQ(dialog->findChildren<QLabel *>().first()->text(), title);
        dialog->confirm();
    }

    // Waits for at least this many events since the list was last cleared, not exactly as many.
    // That is why tests compare the whole list afterwards, which also catches one event too many.
    void waitForEvents(int count)
    {
        ASSERT_TRUE(waitFor([&] { return events.size() >= count; })) << "no event " << count << " announced";
    }

    // Returns the bars not yet taken as "title|content", so "已删除|" is a bar without content. Taken
    // bars are marked, so the next call gives only newer ones; calling it and ignoring the result
    // is how tests drop old bars.
    QStringList takeInfoBars()
    {
        QStringList out;
        for (InfoBar *bar : test::seenInfoBars(page.get())) {
            if (bar->property("taken").toBool())
                continue;
            out << bar->title() + QLatin1Char('|') + bar->content();
            bar->setProperty("taken", true);
        }
        return out;
    }

    // The paths of the POST requests, in the order logged. Reads by GET are left out, so lists
    // that read again in the meantime do not disturb an exact comparison.
    QStringList postedPaths()
    {
        QStringList out;
        for (const LoggedRequest &request : requestLog().all())
            if (request.verb == "POST")
                out << request.path;
        return out;
    }

    QString idText() const { return QString::number(project.id); }

    // The demo store's school group with its page's controller registered, as
    // while its page is open, its members read.
    ProjectGroupDetailController *openDemoGroupPage()
    {
        // Looked up by title straight in the store, so the test does not depend on the group's
        // number and leaves no request in the log.
        const auto row = standIn().database().scalar(QStringLiteral("SELECT id FROM project_groups WHERE title = ?"),
                                                     {QStringLiteral("华章中学 2026届毕业照")});
        EXPECT_TRUE(row);
        ProjectGroup group;
        // Falls back to 0 if the group is missing, so the test fails on the expectations and not
        // on an empty value.
        group.id = row ? row->toLongLong() : 0;
        // The tag is made from the group's id, the same way closeGroupPage makes it. The menu
        // finds an open page through this entry, so a different tag would look like a closed page.
        auto *controller = Registry::shared().emplaceTagged<ProjectGroupDetailController>(
            Registry::tagFor(QString::number(group.id)), group);
        // At least two members are needed because memberOf takes the second one. The group passed
        // in holds only an id, so the members have to come from the controller's own read.
        EXPECT_TRUE(waitFor([controller] { return controller->projects().size() >= 2; }, 8000))
            << "the group's members were never read";
        // Lets late reads finish, so that they do not turn up in a log the caller clears right
        // after this.
        settleRequests();
        return controller;
    }

    // A member card of the open group: the group's second member.
    static Project memberOf(const ProjectGroupDetailController *group)
    {
        // The second member and not the first, so that moving it to the top changes something.
        // With fewer than two members value(1) gives an empty record, so callers check the size
        // first.
        Project p = group->projects().value(1);
        // Sets the id the menu compares with the open page, whatever the read member carried.
        // Together with the bin flag cleared below, the card counts as an ordinary member of this
        // group.
        p.groupId = group->projectGroup().id;
        p.statusRemoved = 0;
        return p;
    }

    // The registry is shared by all tests in the process, so a controller left there would make a
    // group's page look open to the next one. The pointer must not be used after this call.
    static void closeGroupPage(const ProjectGroupDetailController *group)
    {
        Registry::shared().remove<ProjectGroupDetailController>(
            Registry::tagFor(QString::number(group->projectGroup().id)));
    }

    // Parent of the dialogs, bars and menus the helpers search for. TearDown destroys it
    // explicitly, before the base is taken down.
    std::unique_ptr<QWidget> page;
    MainController *main = nullptr;
    ProjectCardActions *actions = nullptr;
    Project project;
    // The announced events as text, filled by the listeners from SetUp. Tests clear it between
    // steps to compare one step at a time.
    QStringList events;

private:
    QList<EventBus::ListenerId> _listeners;
    bool _ownsMain = false;
};

// Three things decide the menu: whether the project is in the bin, whether it belongs to a group,
// and whether that very group's page is open. The bin wins over the other two.
TEST_F(ProjectCardFixture, MenuDependsOnTheBinAndTheGroupsOpenPage)
{
    Project removed = cardProject();
    removed.statusRemoved = 1;
    const Project member = cardMember(QStringLiteral("毕业季"));
    const QStringList standard{"重命名", "复制", "-", "删除"};
    const QStringList pinned{"重命名", "复制", "置顶", "-", "删除"};
    EXPECT_EQ(cardMenuTexts(actions->menuItems(cardProject())), standard);
    EXPECT_EQ(cardMenuTexts(actions->menuItems(removed)), QStringList({"恢复", "彻底删除"}));
    // A member of group 7, whose page is not open, gets no "置顶": being a member alone is not
    // enough.
    EXPECT_EQ(cardMenuTexts(actions->menuItems(member)), standard);

    ProjectGroupDetailController *group = openDemoGroupPage();
    ASSERT_GE(group->projects().size(), 2);
    const Project open = memberOf(group);
    EXPECT_EQ(cardMenuTexts(actions->menuItems(open)), pinned);
    // Another group's page does not count, and a removed member only restores.
    Project otherMember = open;
    // An id 1000 higher than the open group's, for which no controller is registered, so "置顶" has
    // to disappear again.
    otherMember.groupId = open.groupId.value_or(0) + 1000;
    EXPECT_EQ(cardMenuTexts(actions->menuItems(otherMember)), standard);
    Project removedMember = open;
    removedMember.statusRemoved = 1;
    EXPECT_EQ(cardMenuTexts(actions->menuItems(removedMember)), QStringList({"恢复", "彻底删除"}));

    // "置顶" moves the member to the top of the open page and asks the backend.
    requestLog().clear();
    QList<MenuFlyoutItem> items = actions->menuItems(open);
    // Index 2 is "置顶", after "重命名" and "复制", as the list compared above fixed. A new entry before
    // it has to move this number too.
    items[2].onPressed();
    // Checked before any waiting: the member moves at once and not only when the answer comes.
    EXPECT_EQ(group->projects().value(0).id, open.id);
    settleRequests();
    EXPECT_EQ(postedPaths(), QStringList{QStringLiteral("/project/ext/reorder")});
    closeGroupPage(group);
    // With the controller gone, the same record falls back to the standard menu, so the menu is
    // decided at the time it is asked for.
    EXPECT_EQ(cardMenuTexts(actions->menuItems(open)), standard);
}

// A blank name is refused inside the dialog, which stays open with nothing sent. A good name
// closes it, goes out trimmed and is announced with the project's id.
TEST_F(ProjectCardFixture, RenameSendsTheTrimmedNameAndRefusesBlanks)
{
    actions->rename(project);
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->findChildren<QLabel *>().first()->text(), QStringLiteral("重命名：") + project.title);
    // Rename starts with an empty box and shows the old name in the title, unlike copy, which
    // fills the box with the old name.
    EXPECT_TRUE(openDialog()->findChild<QLineEdit *>()->text().isEmpty());

    confirmName(QStringLiteral("   "));
    EXPECT_NE(openDialog(), nullptr);
    EXPECT_EQ(takeInfoBars(), QStringList({"请填写项目名称|"}));
    // The refusal must come before the request: three blanks trim to nothing, and the backend is
    // not asked at all.
    EXPECT_TRUE(postedPaths().isEmpty());

    confirmName(QStringLiteral("  新的名字 "));
    waitForEvents(1);
    EXPECT_EQ(openDialog(), nullptr);
    // The four characters arrive as twelve escaped bytes, with the blanks around them gone. Some
    // escapes, such as %96, look like place markers to arg(), but it replaces only the lowest
    // number present, which is %1.
    EXPECT_EQ(QString::fromUtf8(wire(lastRequest("/project/rename"))),
              QStringLiteral("id=%1&title=%E6%96%B0%E7%9A%84%E5%90%8D%E5%AD%97").arg(project.id));
    EXPECT_EQ(events, QStringList({"projectUpdated value " + idText()}));
}

TEST_F(ProjectCardFixture, NameBoxDropsForbiddenCharactersAndStopsAt20)
{
    actions->copy(project);
    auto *box = openDialog()->findChild<QLineEdit *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), project.title);
    box->clear();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("a/b?c&d=e\\f"));
    EXPECT_EQ(box->text(), QStringLiteral("abcdef"));
    box->clear();
    // 25 characters against the limit: the box keeps the first ones and ignores the rest.
    QTest::keyClicks(box, QString(25, QLatin1Char('x')));
    EXPECT_EQ(box->text().size(), ProjectCardActions::kMaxNameLength);
}

// A copy takes storage, so the storage event comes first and the new project after it. The test
// then follows the new project through the store, the service and the count.
TEST_F(ProjectCardFixture, CopyAnnouncesStorageThenTheNewProject)
{
    const qint64 before = projectCount();
    // The count above was itself a request, so the log is cleared after it.
    requestLog().clear();
    actions->copy(project);
    confirmName(QStringLiteral("副本"));
    waitForEvents(2);
    const LoggedRequest copy = lastRequest("/project/copy");
    EXPECT_EQ(QString::fromUtf8(wire(copy)), QStringLiteral("pid=%1&title=%E5%89%AF%E6%9C%AC").arg(project.id));
    EXPECT_EQ(events, QStringList({"storageUpdated", "projectCreated"}));
    // The highest id with this title is the newest copy. It is read from the store because the
    // creation event carries no id.
    const qint64 created = standIn()
                               .database()
                               .scalar(QStringLiteral("SELECT MAX(id) FROM projects WHERE title = ?"), {QStringLiteral("副本")})
                               ->toLongLong();
    EXPECT_NE(created, project.id);
    const auto copied = call<std::optional<Project>>([created](QObject *c, auto done) { ProjectService().getInfo(created, c, done); });
    ASSERT_TRUE(copied.value && *copied.value);
    EXPECT_EQ((*copied.value)->title, QStringLiteral("副本"));
    EXPECT_EQ(projectCount(), before + 1);
    // Waited for and not just checked, as the loading dialog may close a little after the second
    // event.
    ASSERT_TRUE(waitFor([&] { return openLoadingDialogs() == 0; }));
    EXPECT_EQ(openLoadingDialogs(), 0);
}

TEST_F(ProjectCardFixture, CopyWhoseAnswerNeverComesIsSentOnceAndTheLoadingCloses)
{
    using namespace std::chrono_literals;
    // A short time limit, so the lost answer ends the call after 400 ms and the test does not wait
    // for the usual limit.
    BaseService::setRequestTimeout(400ms);
    const qint64 before = projectCount();
    requestLog().clear();
    faults().add("/project/copy", Fault::lostAnswer(), 5);
    actions->copy(project);
    confirmName(QStringLiteral("副本"));
    // Right after the confirmation and before any answer, the loading dialog must already be open.
    EXPECT_EQ(openLoadingDialogs(), 1);
    EXPECT_TRUE(waitFor([&] { return openLoadingDialogs() == 0; }, 5000));
    // Give a repeat the time it would need to show.
    test::letTimersPass(600);
    EXPECT_EQ(requestLog().forPath("/project/copy").size(), 1);
    faults().clear();
    EXPECT_EQ(projectCount(), before + 1);
    // The copy was made: the fresh read finds it and the lists read again;
    // the dialog does not open again.
    ASSERT_TRUE(waitFor([&] { return events.contains(QStringLiteral("projectCreated")); })) << events.join(' ').toStdString();
    EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(' ').toStdString();
    EXPECT_EQ(openDialog(), nullptr);
}

// A copy whose answer was lost and whose fresh read failed too: the dialog
// opens again as typed, and its next 确定 looks for the copy before it sends,
// so the copy the first press made is found, never made twice.
TEST_F(ProjectCardFixture, ACopyAfterAnUnsettledOneLooksBeforeItSends)
{
    const QString name = QStringLiteral("副本乙");
    requestLog().clear();
    // The backend makes the copy and only then the connection closes, so the project exists
    // although the card cannot know it.
    faults().add("/project/copy", Fault::afterApplying(Fault::closeConnection()));
    faults().addAt("/project/list/search", Fault::httpStatus(503), 2); // the look after the copy
    actions->copy(project);
    confirmName(name);
    ASSERT_TRUE(waitFor([&] { return openDialog() != nullptr; })) << "the dialog opens again as typed";
    EXPECT_TRUE(warnings.contains(WriteRunner::stillUnknownMessage()));
    // Counts in the store directly, so the check adds nothing to the request log and is not
    // touched by the faults set on the paths.
    const auto copies = [&] {
        return standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM projects WHERE title = ?"), {name})
            ->toLongLong();
    };
    // The copy is already there while the dialog asks again. This is the state in which a second
    // request would make a twin.
    EXPECT_EQ(copies(), 1);
    confirmName(name);
    ASSERT_TRUE(waitFor([&] { return openDialog() == nullptr && openLoadingDialogs() == 0; }));
    settleRequests(200);
    EXPECT_EQ(requestLog().forPath("/project/copy").size(), 1) << "never sent twice";
    EXPECT_EQ(copies(), 1);
}

// The look at the projects of the new name before a copy fails: nothing is
// sent (a copy whose answer got lost could not be told from a project of
// that name already there), the failure is told and the dialog opens again
// as typed.
TEST_F(ProjectCardFixture, ACopyWhoseLookBeforeFailsIsNotSent)
{
    const QString name = QStringLiteral("副本丙");
    requestLog().clear();
    // Hits the first search, which is the look before the copy. In the test above the fault sits
    // on the second one, the look after it.
    faults().add("/project/list/search", Fault::httpStatus(503));
    actions->copy(project);
    confirmName(name);
    ASSERT_TRUE(waitFor([&] { return openDialog() != nullptr && openLoadingDialogs() == 0; }))
        << "the dialog opens again as typed";
    EXPECT_EQ(openDialog()->findChild<QLineEdit *>()->text(), name);
    EXPECT_EQ(bars, (QList<Bar>{Bar{QStringLiteral("失败："), QStringLiteral("系统繁忙")}}));
    settleRequests(200);
    // Checked after a pause of 200 ms, so that a copy sent late would still be caught.
    EXPECT_TRUE(requestLog().forPath("/project/copy").isEmpty());
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();

    // The next 确定 looks again, and copies.
    confirmName(name);
    // The two events are those of an ordinary copy, storage first and then the new project, so the
    // failed look has left nothing behind that changes the next attempt.
    waitForEvents(2);
    EXPECT_EQ(requestLog().forPath("/project/copy").size(), 1);
}

// 复制 whose answer never comes, and the user stops waiting: told at once,
// the name dialog opens again as typed, the copy shows once the write has
// ended, and a second 复制 of the same name looks first: no twin.
TEST_F(ProjectCardFixture, ACopyWhoseWaitWasStoppedIsToldAndNeverMadeTwice)
{
    using namespace std::chrono_literals;
    const QString name = QStringLiteral("副本丁");
    const auto copies = [&] {
        return standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM projects WHERE title = ?"), {name})
            ->toLongLong();
    };
    // The two times work together: the offer to stop appears after 50 ms, while the write itself
    // lasts up to 1500 ms. That leaves room to press stop while the copy is still on its way.
    BaseService::setRequestTimeout(1500ms);
    LoadingDialog::setStopOfferMs(50);
    requestLog().clear();
    faults().add("/project/copy", Fault::afterApplying(Fault::silence()));
    actions->copy(project);
    confirmName(name);
    // Waits for the copy itself to go out. Stopping during the look before it would be another
    // case, in which nothing had been sent.
    ASSERT_TRUE(waitFor([&] { return requestLog().forPath("/project/copy").size() == 1; }));
    ASSERT_TRUE(test::pressStopWaiting(page.get())) << "the copy waits behind the loading dialog";
    EXPECT_TRUE(warnings.contains(CallStatus::stoppedUnknownMessage())) << warnings.join(' ').toStdString();
    ASSERT_TRUE(waitFor([&] { return openDialog() != nullptr; })) << "the dialog opens again as typed";
    EXPECT_EQ(openDialog()->findChild<QLineEdit *>()->text(), name);

    // Stopping ends only the waiting. The write goes on in the background until its time limit,
    // and the lists are read again after that.
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 10000));
    ASSERT_TRUE(waitFor([&] { return events.contains(QStringLiteral("projectCreated")); }))
        << "the lists read again once the copy has ended";
    EXPECT_EQ(copies(), 1);
    // No failure bar: the copy was made, so claiming a failure would be as wrong as claiming
    // success.
    EXPECT_TRUE(bars.isEmpty());

    // The same name again. The look before the copy finds the project from the first press, so the
    // dialogs close without a second request.
    confirmName(name);
    ASSERT_TRUE(waitFor([&] { return openDialog() == nullptr && openLoadingDialogs() == 0; }));
    settleRequests(200);
    EXPECT_EQ(requestLog().forPath("/project/copy").size(), 1) << "the second 复制 sent nothing";
    EXPECT_EQ(copies(), 1);
    EXPECT_TRUE(bars.isEmpty());
}

TEST_F(ProjectCardFixture, CopyLoadingClosesAlsoWhenTheCardIsGone)
{
    using namespace std::chrono_literals;
    BaseService::setRequestTimeout(400ms);
    faults().add("/project/copy", Fault::lostAnswer());
    actions->copy(project);
    confirmName(QStringLiteral("副本"));
    EXPECT_EQ(openLoadingDialogs(), 1);
    // The card goes while its copy is still on the way. The loading dialog belongs to the page and
    // not to the card, so it has to close without the card's help.
    delete actions;
    actions = nullptr;
    EXPECT_TRUE(waitFor([&] { return openLoadingDialogs() == 0; }, 5000));
}

// A rename, a delete, a restore, a delete for good and an unlock whose
// answer is slow to come are behind the loading dialog until it ends, not
// silent: it is
// open while the write is on its way, closes when the answer (here the
// time limit) ends it, and the write is sent once. It also closes when the
// card goes meanwhile.
TEST_F(ProjectCardFixture, CardWritesAreBehindTheLoadingUntilTheirAnswer)
{
    using namespace std::chrono_literals;
    BaseService::setRequestTimeout(400ms);
    // Only this local record is marked as removed. It stands for a card in the bin, which
    // restoring and deleting for good are offered on.
    Project removed = project;
    removed.statusRemoved = 1;
    struct Row
    {
        const char *name;
        QString path;
        std::function<void()> press;
        // False unless a row sets it, so the rows with a plain confirmation can leave it out. It
        // picks the fault on the row's path.
        bool applied = false;
    };
    const Row rows[] = {
        // Arrived, so the name dialog does not open again.
        {"rename", QStringLiteral("/project/rename"),
         [&] {
             actions->rename(project);
             confirmName(QStringLiteral("慢慢改的名字"));
         },
         true},
        {"delete", QStringLiteral("/project/remove"),
         [&] {
             actions->remove(project);
             confirmDialog(QStringLiteral("确定删除该项目吗?"));
         }},
        {"restore", QStringLiteral("/project/remove/undo"), [&] { actions->restore(removed); }},
        {"delete for good", QStringLiteral("/project/remove/forever"),
         [&] {
             actions->removeForever(removed);
             confirmDialog(QStringLiteral("确定要彻底删除吗？"));
         }},
        {"unlock", QStringLiteral("/project/unlock"),
         [&] {
             actions->unlock(project);
             confirmDialog(QStringLiteral("确定解除锁定吗？"));
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        requestLog().clear();
        faults().add(row.path, row.applied ? Fault::afterApplying(Fault::lostAnswer()) : Fault::lostAnswer());
        row.press();
        // Asked directly after the press. A loading dialog that opened only after a delay would
        // fail here.
        EXPECT_EQ(openLoadingDialogs(), 1);
        ASSERT_TRUE(waitFor([&] { return openLoadingDialogs() == 0; }, 5000));
        settleRequests(200);
        // One request for the row's path: a write that ran into the time limit is not repeated.
        EXPECT_EQ(requestLog().forPath(row.path).size(), 1);
        EXPECT_EQ(openDialog(), nullptr);
        // Drops whatever this write told, so the bars of one row are not taken for those of the
        // next.
        takeInfoBars();
    }

    faults().add(QStringLiteral("/project/remove"), Fault::lostAnswer());
    actions->remove(project);
    confirmDialog(QStringLiteral("确定删除该项目吗?"));
    EXPECT_EQ(openLoadingDialogs(), 1);
    delete actions;
    actions = nullptr;
    EXPECT_TRUE(waitFor([&] { return openLoadingDialogs() == 0; }, 5000)) << "the card is gone, the loading too";
}

TEST_F(ProjectCardFixture, DeleteRestoreAndDeleteForeverAnnounceInOrder)
{
    actions->remove(project);
    confirmDialog(QStringLiteral("确定删除该项目吗?"));
    waitForEvents(1);
    // Only the id goes out, without the title or other fields of the record.
    EXPECT_EQ(QString::fromUtf8(wire(lastRequest("/project/remove"))), "id=" + idText());
    // Both events must be there although the wait asks for one, so the pair is expected to be
    // announced together: first the whole record for the lists that drop it, then the id.
    EXPECT_EQ(events, QStringList({"projectDeleted project " + idText(), "projectUnDeleted value " + idText()}));
    EXPECT_EQ(takeInfoBars(), QStringList({"已删除|"}));

    events.clear();
    Project removed = project;
    removed.statusRemoved = 1;
    actions->restore(removed);
    waitForEvents(1);
    EXPECT_EQ(QString::fromUtf8(wire(lastRequest("/project/remove/undo"))), "id=" + idText());
    EXPECT_EQ(events, QStringList({"projectUnDeleted value " + idText()}));
    EXPECT_EQ(takeInfoBars(), QStringList({"已恢复|"}));

    // For good only from the bin: move it there again first.
    events.clear();
    // The restore above took the project out of the bin in the store. The record in removed is
    // only a local copy and does not put it back.
    actions->remove(project);
    confirmDialog(QStringLiteral("确定删除该项目吗?"));
    waitForEvents(2);
    takeInfoBars();
    events.clear();
    requestLog().clear();
    actions->removeForever(removed);
    confirmDialog(QStringLiteral("确定要彻底删除吗？"));
    waitForEvents(3);
    EXPECT_EQ(postedPaths(), QStringList({"/project/remove/forever"}));
    // The same pair as a plain delete, followed by the storage event, since only deleting for good
    // gives space back.
    EXPECT_EQ(events, QStringList({"projectDeleted project " + idText(), "projectUnDeleted value " + idText(),
                                   "storageUpdated"}));
    EXPECT_EQ(takeInfoBars(), QStringList({"已彻底删除|"}));
}

// A refused delete or unlock is told on the failure bar, in the backend's
// words: the card stays (the lists only read again) and no success is told.
TEST_F(ProjectCardFixture, RefusedWritesKeepTheCard)
{
    // An answer that arrives and refuses in its body, unlike the lost answers in the tests around
    // it: the outcome is known, so no fresh read has to settle it.
    faults().add("/project/remove", Fault::bodyCode("1002", QStringLiteral("操作过于频繁")));
    faults().add("/project/unlock", Fault::bodyCode("1002", QStringLiteral("操作过于频繁")));
    actions->remove(project);
    confirmDialog(QStringLiteral("确定删除该项目吗?"));
    EXPECT_TRUE(waitFor([&] { return bars.size() >= 1; }));
    actions->unlock(project);
    confirmDialog(QStringLiteral("确定解除锁定吗？"));
    EXPECT_TRUE(waitFor([&] { return bars.size() >= 2; }));
    settleRequests();
    EXPECT_EQ(bars, QList<Bar>(2, Bar{QStringLiteral("失败："), QStringLiteral("操作过于频繁")}));
    // Looks only for the deletion, because other events may come when the lists read again.
    EXPECT_FALSE(events.contains("projectDeleted project " + idText())) << events.join(' ').toStdString();
    // The store still has the project outside the bin, so the card that stayed shows the truth.
    EXPECT_EQ(standIn().database().scalar(QStringLiteral("SELECT status_removed FROM projects WHERE id = ?"), {project.id})
                  ->toLongLong(),
              0);
    // Failures are collected in bars, so an empty list here means that no success bar was shown
    // either.
    EXPECT_TRUE(takeInfoBars().isEmpty());
}

// Two locked cards that differ only in their id. The unlock announces one id, and only the card
// with that id may clear its lock.
TEST_F(ProjectCardFixture, UnlockClearsTheLockOfTheShownCardOnly)
{
    Project locked = project;
    locked.statusLocked = 1;
    ProjectItem item(locked, 260, std::nullopt, page.get());
    Project other = locked;
    other.id = project.id + 1000;
    ProjectItem otherItem(other, 260, std::nullopt, page.get());
    item.actions()->unlock(locked);
    confirmDialog(QStringLiteral("确定解除锁定吗？"));
    waitForEvents(1);
    EXPECT_EQ(QString::fromUtf8(wire(lastRequest("/project/unlock"))), "id=" + idText());
    EXPECT_EQ(events, QStringList({"projectUpdated value " + idText()}));
    EXPECT_EQ(takeInfoBars(), QStringList({"已解锁|"}));
    EXPECT_EQ(item.project().statusLocked, 0);
    EXPECT_EQ(otherItem.project().statusLocked, 1);
}

TEST_F(ProjectCardFixture, ViewOnlyStaffIsRefusedEveryChangeAndNothingIsSent)
{
    signInAsViewer();
    // Checks both rights first. Without them the refusals below could come from a failed sign-in
    // and would prove nothing about the view-only role.
    ASSERT_FALSE(main->hasPermission(PermissionKeys::manageProject));
    ASSERT_TRUE(main->hasPermission(PermissionKeys::viewProjects));
    Project removed = project;
    removed.statusRemoved = 1;
    ProjectGroupDetailController *group = openDemoGroupPage();
    ASSERT_GE(group->projects().size(), 2);
    const Project member = memberOf(group);
    const auto idsOf = [](const QList<Project> &projects) {
        QList<qint64> ids;
        for (const Project &p : projects)
            ids << p.id;
        return ids;
    };
    // Taken before the presses, because pinning moves a member on the page at once. An equal order
    // afterwards shows that the refusal came before that move.
    const QList<qint64> order = idsOf(group->projects());
    requestLog().clear();
    struct Row
    {
        const char *name;
        std::function<void()> act;
    };
    const QList<Row> rows{
        {"rename", [&] { actions->rename(project); }},
        {"copy", [&] { actions->copy(project); }},
        {"pin", [&] { actions->pinToTop(member); }},
        {"delete", [&] { actions->remove(project); }},
        {"restore", [&] { actions->restore(removed); }},
        {"delete for good", [&] { actions->removeForever(removed); }},
        {"unlock", [&] { actions->unlock(project); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        EXPECT_EQ(openDialog(), nullptr);
        // The same bar for all seven actions, taken row by row, so an action that told nothing or
        // told it twice is named by its row.
        EXPECT_EQ(takeInfoBars(), QStringList({"抱歉：|您没有该操作的权限，请联系管理员"}));
    }
    // Gives a delayed request 100 ms to show up before the log is expected to be empty.
    test::letTimersPass(100);
    EXPECT_TRUE(requestLog().all().isEmpty());
    EXPECT_EQ(idsOf(group->projects()), order);
    EXPECT_TRUE(events.isEmpty());
    closeGroupPage(group);
}

// Sends the request directly, past the check in the card's actions, to show that the backend
// refuses it as well. The read with the same session gets "0000", so the session is valid and only
// the change is refused.
TEST_F(ProjectCardFixture, ViewOnlyStaffIsRefusedByTheStandInToo)
{
    const DemoSession viewer = openSession(DemoData::studioId, DemoData::viewerId);
    const HttpAnswer answer = postForm("/project/rename", {{"id", idText()}, {"title", "x"}}, &viewer);
    EXPECT_NE(answer.code(), QStringLiteral("0000"));
    EXPECT_EQ(get("/project/info?id=" + idText(), &viewer).code(), QStringLiteral("0000"));
}

TEST_F(ProjectCardFixture, ItemSendsClicksToThePartUnderThePointer)
{
    Project locked = project;
    locked.statusLocked = 1;
    // Created with the page as its parent, so the page deletes it, and the dialogs and menus it
    // opens are found by the page's helpers.
    auto *item = new ProjectItem(locked, 260, std::nullopt, page.get());
    item->move(20, 20);
    item->show();
    const QRectF area(item->rect());
    // The item paints itself over its whole area from its own corner, so the part's centre is
    // already in the coordinates the mouse functions expect.
    auto at = [&](ProjectCardPart part) {
        return ProjectCardPainter::partRect(area, locked, part).center().toPoint();
    };
    // Closed flyouts may still be children of the page, so only open ones are counted.
    auto openMenus = [&] {
        QList<Flyout *> open;
        for (Flyout *flyout : page->findChildren<Flyout *>())
            if (flyout->isOpen())
                open << flyout;
        return open;
    };
    struct Row
    {
        const char *name;
        Qt::MouseButton button;
        QPoint at;
        QString dialog; // the confirmation's title, or empty
        bool menu;
    };
    const QList<Row> rows{
        {"lock button", Qt::LeftButton, at(ProjectCardPart::Lock), QStringLiteral("确定解除锁定吗？"), false},
        {"more button", Qt::LeftButton, at(ProjectCardPart::More), {}, true},
        {"right click on the cover", Qt::RightButton, area.center().toPoint(), {}, true},
        {"right click on the lock", Qt::RightButton, at(ProjectCardPart::Lock), {}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Moves the pointer there first, as a real click would, so the item knows the part under
        // it before the button goes down.
        QTest::mouseMove(item, row.at);
        QTest::mouseClick(item, row.button, {}, row.at);
        QApplication::processEvents();
        MessageDialog *dialog = openDialog();
        // An empty expected text means that no dialog may be open. The last row relies on it: a
        // right click on the lock opens the menu and not the unlock question.
        EXPECT_EQ(dialog ? dialog->findChildren<QLabel *>().first()->text() : QString(), row.dialog);
        const QList<Flyout *> menus = openMenus();
        EXPECT_EQ(menus.size(), row.menu ? 1 : 0);
        if (dialog)
            dialog->cancel();
        for (Flyout *menu : menus)
            menu->requestClose();
        // Both must be closed before the next row, or its counts would include what this row
        // opened.
        ASSERT_TRUE(waitFor([&] { return openMenus().isEmpty() && !openDialog(); }));
    }
    EXPECT_TRUE(postedPaths().isEmpty());
    EXPECT_TRUE(item->avatarToolTip().endsWith(QStringLiteral("创建该项目")));
}

TEST_F(ProjectCardFixture, ItemLoadsItsCoverThroughTheCache)
{
    // Without a cover in the record the wait below could only run out, which would look like a
    // loading fault.
    ASSERT_FALSE(project.cover.isEmpty());
    // Has no parent and is not shown. The cover has to load all the same, as loading does not wait
    // for the card to appear on screen.
    ProjectItem item(project, 260);
    EXPECT_TRUE(waitFor([&] { return !item.images().cover.isNull(); }, 5000));
    const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots");
    QDir().mkpath(dir);
    QImage shot(item.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Theme::pageBackground());
    item.render(&shot);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/project-item-standin.png")));
}

// Draws seven cards, saves each as its own picture and puts them side by side on one sheet. The
// test fails only if a picture cannot be saved; how the cards look is for the eye to judge.
TEST_F(ProjectCardFixture, ShotsOfCards)
{
    // Covers are painted here, so the pictures do not depend on the network.
    QPixmap cover(900, 600);
    {
        // The block ends the painter before the pixmap is used below; a pixmap should not be
        // copied while it is still being painted on.
        QPainter p(&cover);
        QLinearGradient g(0, 0, 900, 600);
        g.setColorAt(0, QColor(0x3A, 0x6E, 0x8F));
        g.setColorAt(1, QColor(0xD9, 0x9A, 0x6C));
        p.fillRect(cover.rect(), g);
    }
    Project standard = cardProject(3);
    standard.draftPhotoCount = 3;
    standard.finalPhotoCount = 2;
    standard.trailerPhotoCount = 1;
    Project fast = cardProject(1);
    fast.type = 3;
    fast.title = QStringLiteral("极速项目");
    Project member = cardMember(QStringLiteral("2024 春季毕业季全班合影与个人写真"));
    Project locked = cardProject(2);
    locked.statusLocked = 1;
    Project removed = cardProject(6);
    removed.statusRemoved = 1;
    // Longer than the card is wide, so the picture shows how a title is cut off.
    removed.title = QStringLiteral("一个非常非常长的项目名称会被省略号截断显示");
    StaffSimple staff;
    staff.nickname = QStringLiteral("演示员工");
    removed.staff = staff;
    struct Shot
    {
        const char *name;
        Project project;
        ProjectCardLook look;
        bool withCover;
    };
    ProjectCardLook hovered;
    hovered.hovered = true;
    hovered.hoveredPart = ProjectCardPart::More;
    ProjectCardLook lockHovered;
    lockHovered.hovered = true;
    lockHovered.hoveredPart = ProjectCardPart::Lock;
    const QList<Shot> shots{
        {"standard", standard, {}, true},        {"fast", fast, {}, false},
        {"member", member, {}, true},            {"locked", locked, {}, true},
        {"removed", removed, {}, false},         {"hovered", standard, hovered, true},
        {"locked-hovered", locked, lockHovered, true},
    };
    const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots");
    QDir().mkpath(dir);
    const QSizeF size(260, 260 / ProjectItem::kAspectRatio);
    // Seven cards of 260 with 20 beside each and 20 at the start make 20 + 7 * 280 = 1980 wide.
    // The extra 40 in height leave 20 above and 20 below.
    QImage all(int(20 + shots.size() * (size.width() + 20)), int(size.height() + 40), QImage::Format_ARGB32_Premultiplied);
    all.fill(Theme::pageBackground());
    QPainter sheet(&all);
    for (int i = 0; i < shots.size(); ++i) {
        const Shot &shot = shots[i];
        ProjectCardImages images;
        if (shot.withCover)
            images.cover = cover;
        QImage one(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        one.fill(Theme::pageBackground());
        QPainter p(&one);
        ProjectCardPainter::paint(p, QRectF(QPointF(0, 0), size), shot.project, images, shot.look);
        // The painter has to finish before the picture is saved and drawn on the sheet.
        p.end();
        EXPECT_TRUE(one.save(dir + QStringLiteral("/project-card-%1.png").arg(QLatin1String(shot.name))));
        // Card i starts at 20 + 280 * i, so the last one covers 1700 to 1960 and leaves the margin
        // of 20 on the right.
        sheet.drawImage(QPointF(20 + i * (size.width() + 20), 20), one);
    }
    sheet.end();
    EXPECT_TRUE(all.save(dir + QStringLiteral("/project-cards.png")));
}

namespace {

// A write on a card whose answer is lost after the backend carried it out:
// the warning says the outcome is not known, what the write touched is read
// again, and the card's dialog closes only once the fresh read holds it.
TEST_F(ProjectCardFixture, WritesWhoseAnswerIsLostReadAgainAndMakeNoTwin)
{
    const auto titled = [this](const QString &title) {
        return standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM projects WHERE title = ?"), {title})
            ->toLongLong();
    };
    const auto removed = [this] {
        return standIn().database().scalar(QStringLiteral("SELECT status_removed FROM projects WHERE id = ?"), {project.id})
            ->toLongLong();
    };
    struct Row
    {
        const char *name;
        QString path;
        std::function<void()> press;
        // Asks the store whether the write took effect, independent of what the card has read or
        // announced.
        std::function<bool()> holds;
        QString event;
    };
    const Row rows[] = {
        {"rename", QStringLiteral("/project/rename"),
         [&] {
             actions->rename(project);
             confirmName(QStringLiteral("改过的名字"));
         },
         [&] { return titled(QStringLiteral("改过的名字")) == 1; }, "projectUpdated value " + idText()},
        {"copy", QStringLiteral("/project/copy"),
         [&] {
             actions->copy(project);
             confirmName(QStringLiteral("副本之一"));
         },
         [&] { return titled(QStringLiteral("副本之一")) == 1; }, QStringLiteral("projectCreated")},
        {"delete", QStringLiteral("/project/remove"),
         [&] {
             actions->remove(project);
             confirmDialog(QStringLiteral("确定删除该项目吗?"));
         },
         [&] { return removed() == 1; }, "projectUnDeleted value " + idText()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, since the warning about a settled write is the same text for all
        // three and one left from the row before would end the wait too early.
        events.clear();
        warnings.clear();
        takeInfoBars();
        // Applied first and cut off afterwards, so the project has changed while the card got no
        // answer.
        faults().add(row.path, Fault::afterApplying(Fault::closeConnection()));
        row.press();
        ASSERT_TRUE(waitFor([&] { return warnings.contains(WriteRunner::settledMessage()); })) << warnings.join(' ').toStdString();
        // Looks for the one event that matters to the row. The fresh read may announce others, and
        // their number is left open.
        ASSERT_TRUE(waitFor([&] { return events.contains(row.event); })) << events.join(' ').toStdString();
        settleRequests();
        EXPECT_TRUE(row.holds());
        // Found in the fresh read: the dialog stays closed, no success is
        // claimed and no failure either.
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_EQ(openLoadingDialogs(), 0);
        // The outcome was settled by reading. A repeated request would show here as a second
        // entry.
        EXPECT_EQ(requestLog().forPath(row.path).size(), 1);
        requestLog().clear();
        for (const QString &bar : takeInfoBars())
            EXPECT_FALSE(bar.startsWith(QStringLiteral("失败"))) << bar.toStdString();
    }
    // The copy was made once.
    EXPECT_EQ(titled(QStringLiteral("副本之一")), 1);
}

TEST_F(ProjectCardFixture, ANameThatDidNotArriveOpensTheDialogAgainAsTyped)
{
    const struct
    {
        const char *name;
        std::function<void()> open;
        QString path;
    } rows[] = {{"rename", [&] { actions->rename(project); }, QStringLiteral("/project/rename")},
                {"copy", [&] { actions->copy(project); }, QStringLiteral("/project/copy")}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The connection closes without the write being carried out. The fresh read finds nothing
        // of the new name, which is what opens the dialog again.
        faults().add(row.path, Fault::closeConnection());
        row.open();
        // Both rows can use the same name, because neither write reaches the store; the count of 0
        // below confirms it.
        confirmName(QStringLiteral("新名字甲"));
        ASSERT_TRUE(waitFor([&] { return openDialog() != nullptr; })) << "the typed name is lost";
        EXPECT_EQ(openDialog()->findChild<QLineEdit *>()->text(), QStringLiteral("新名字甲"));
        EXPECT_EQ(standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM projects WHERE title = ?"),
                                              {QStringLiteral("新名字甲")})->toLongLong(),
                  0);
        openDialog()->cancel();
        ASSERT_TRUE(waitFor([&] { return openDialog() == nullptr && openLoadingDialogs() == 0; }));
    }
}

// A member takes no name another member of its group holds, in the words a
// create of that name gets; its own name (blanks aside) is free for it, and
// a failed read of the names sends nothing. The dialog opens again as typed.
TEST_F(ProjectCardFixture, AMemberIsRenamedOnlyToANameNoOtherMemberHolds)
{
    ProjectGroupDetailController *group = openDemoGroupPage();
    ASSERT_GE(group->projects().size(), 2);
    const Project member = memberOf(group);
    Project other = group->projects().value(0);
    // If the two titles were equal, the first row would test the member's own name and not a taken
    // one.
    ASSERT_NE(other.title.trimmed(), member.title.trimmed());
    // The page was opened only to get two members. It is closed before the renames, so the names
    // they are compared with have to be read from the backend.
    closeGroupPage(group);
    takeInfoBars();
    const struct
    {
        const char *name;
        QString typed;
        // Empty when the names can be read; otherwise the fault put on that read.
        std::optional<Fault> namesRead;
        bool sent;
        QString told;
    } rows[] = {
        {"another member's name, blanks around it", QStringLiteral(" ") + other.title + QStringLiteral(" "), std::nullopt,
         false, QStringLiteral("重命名失败：|分组内已有同名子项目：“") + other.title.trimmed() + QStringLiteral("”")},
        {"the names cannot be read", QStringLiteral("新名字乙"), Fault::httpStatus(503), false, QString()},
        {"its own name", member.title + QStringLiteral(" "), std::nullopt, true, QString()},
        {"a free name", QStringLiteral("新名字乙"), std::nullopt, true, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Takes away a fault left over from the row before. Without this, the failing read of the
        // names would spoil the rows after it.
        faults().clear();
        if (row.namesRead)
            faults().add(QStringLiteral("/project/group/project/list"), *row.namesRead, 10);
        requestLog().clear();
        actions->rename(member);
        confirmName(row.typed);
        // What to wait for depends on the row: after a sent rename the dialog is closed, after a
        // refused one it is open again. In both cases the loading dialog has to be gone.
        ASSERT_TRUE(waitFor([&] { return openLoadingDialogs() == 0 && (row.sent ? openDialog() == nullptr : openDialog() != nullptr); }));
        settleRequests();
        EXPECT_EQ(postedPaths().contains(QStringLiteral("/project/rename")), row.sent) << postedPaths().join(' ').toStdString();
        const QStringList told = takeInfoBars();
        if (!row.sent) {
            ASSERT_NE(openDialog(), nullptr);
            EXPECT_EQ(openDialog()->findChild<QLineEdit *>()->text(), row.typed) << "what was typed is kept";
            // One bar in both refused rows. Its words are compared only where the row gives them,
            // so the failed read just has to be told once.
            ASSERT_EQ(told.size(), 1) << told.join(';').toStdString();
            if (!row.told.isEmpty()) {
                EXPECT_EQ(told.first(), row.told);
            }
            openDialog()->cancel();
            ASSERT_TRUE(waitFor([&] { return openDialog() == nullptr; }));
        }
    }
    faults().clear();
    // The title the last row sent, so the order of the rows matters: the row with the member's own
    // name runs before it, and the refused rows have changed nothing.
    EXPECT_EQ(standIn().database().scalar(QStringLiteral("SELECT title FROM projects WHERE id = ?"), {member.id})->toString(),
              QStringLiteral("新名字乙"));
}

} // namespace
} // namespace vantrel::standin
