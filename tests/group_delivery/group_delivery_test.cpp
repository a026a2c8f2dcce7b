// Delivering a group project: the retouched files matched to every
// member's picks and queued as finals, the group's order list, the group
// settings saved for all members, and the members' code cards; against the
// in-process stand-in, with pictures of every screen (build/shots/).

#include "support/fake_file_dialogs.h"
#include "support/read_failures.h"
#include "support/top_dialog.h"
#include "support/service_fixture.h"

#include "controller/photo/photo_upload_controller.h"
#include "controller/project_group/group_photo_final_upload_controller.h"
#include "controller/project_group/group_qrcode_controller.h"
#include "controller/project_group/project_group_detail_controller.h"
#include "controller/project_group/project_group_setting_controller.h"
#include "controller/upload/upload_kind.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/photo/over_limit_dialog.h"
#include "page/photo/uploading_dialog.h"
#include "page/project/project_orders_dialog.h"
#include "page/project/qr_dialog.h"
#include "page/project_group/group_qr_dialogs.h"
#include "page/project_group/group_setting_dialog.h"
#include "page/project_group/project_group_page.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "routes/project_records.h"
#include "widget/code_card_export.h"
#include "widget/message_dialog.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace vantrel::standin {
namespace {

const QString kDeliveryShots = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/group_delivery_");

// Builds a pick as a read of the picks would give it. projectId is the member the pick is filed
// under; memberOfPick, when given, adds a member record to the pick itself, with an id that may
// differ. Without it pick.project stays empty, which the upload test uses for a pick whose member
// cannot be found.
PhotoDraft deliveryPick(qint64 projectId, const QString &name, std::optional<qint64> memberOfPick = std::nullopt)
{
    PhotoDraft pick;
    pick.projectId = projectId;
    pick.originalName = name;
    if (memberOfPick) {
        ProjectSimple project;
        project.id = *memberOfPick;
        project.title = QStringLiteral("原成员%1").arg(*memberOfPick);
        pick.project = project;
    }
    return pick;
}

QString deliveryPngUrl(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// match pairs files with picks through the file name without its tags and remark. The matched
// files follow the picks' order, while the files left over keep the order they were chosen in.
TEST(GroupDeliveryRules, FinalsMatchPicksByTheirKey)
{
    // In the third row both files reduce to A.jpg and the first one gets the pick, so /g/A_『t』.jpg
    // is left over. In the fourth the picks run B, A, B: B comes out first although A was chosen
    // first, and the second B adds nothing.
    const struct
    {
        const char *name;
        QStringList files;
        QStringList picks;
        QStringList matched;
        QStringList notMatched;
    } rows[] = {
        {"tags and remark leave the key", {"/f/A_『x』_「y」.jpg"}, {"A.jpg"}, {"/f/A_『x』_「y」.jpg"}, {}},
        {"case and extension count", {"/f/a.jpg"}, {"A.JPG"}, {}, {"/f/a.jpg"}},
        {"a second file of a key is never taken", {"/f/A.jpg", "/g/A_『t』.jpg"}, {"A.jpg"}, {"/f/A.jpg"},
         {"/g/A_『t』.jpg"}},
        {"first taken first listed, once", {"/f/A.jpg", "/f/B.jpg"}, {"B.jpg", "A.jpg", "B.jpg"},
         {"/f/B.jpg", "/f/A.jpg"}, {}},
        {"no picks", {"/f/A.jpg"}, {}, {}, {"/f/A.jpg"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QList<PhotoDraft> picks;
        for (const QString &name : row.picks)
            picks << deliveryPick(1, name);
        const auto match = GroupPhotoFinalUploadController::match(row.files, picks);
        EXPECT_EQ(match.matched, row.matched);
        EXPECT_EQ(match.notMatched, row.notMatched);
    }
}

TEST(GroupDeliveryRules, CodeNamesTilesAndCodes)
{
    // Titles become file names once spaces, slashes and brackets are removed; a dot inside stays.
    // A repeated name gets a number: the second 张三 is (1) and the fourth member, the third of that
    // name, is (2). In the last row x(3) turns into x3.
    const struct
    {
        QStringList titles;
        QStringList names;
    } rows[] = {
        {{"张三", "张三", "李四", "张三"}, {"张三.png", "张三(1).png", "李四.png", "张三(2).png"}},
        {{"a b/c", "a.b", "a.b"}, {"abc.png", "a.b.png", "a.b(1).png"}},
        // Nothing of the title is left: the member's id.
        {{"///", "..", "x(3)"}, {"1.png", "2.png", "x3.png"}},
    };
    for (const auto &row : rows) {
        QStringList used;
        for (int i = 0; i < row.titles.size(); ++i) {
            Project member;
            // Ids start at 1, so the two titles with nothing left give 1.png and 2.png.
            member.id = i + 1;
            member.title = row.titles.at(i);
            used << GroupQrcodeController::fileNameFor(member, used);
        }
        EXPECT_EQ(used, row.names);
    }
    // A number already at the end is counted up: x(3).png becomes x(4).png and not x(3)(1).png.
    EXPECT_EQ(GroupQrcodeController::uniqueName(QStringLiteral("x(3).png"), {QStringLiteral("x(3).png")}),
              QStringLiteral("x(4).png"));

    // The counts sit on both sides of each step: one column up to 3 members, two from 4 to 8,
    // three from 9 on. An empty group still gets one column.
    for (const auto &[members, columns] : {std::pair{0, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {400, 3}})
        EXPECT_EQ(QrCard::tileColumnsFor(members), columns) << members;

    // The backend's code: a PNG data address, at most 2 MB of picture.
    EXPECT_TRUE(CodeCardExport::decodeMiniCode(deliveryPngUrl(QSize(8, 8))));
    // Only the media type is changed and the picture data stays a PNG, so the refusal rests on the
    // prefix.
    QString jpeg = deliveryPngUrl(QSize(8, 8));
    jpeg.replace(QStringLiteral("image/png"), QStringLiteral("image/jpeg"));
    EXPECT_FALSE(CodeCardExport::decodeMiniCode(jpeg));
    // Base64 packs 3 bytes into 4 characters: 3,145,728 characters stand for 2,359,296 bytes,
    // above the 2,097,152 of 2 MB.
    EXPECT_FALSE(CodeCardExport::decodeMiniCode(QStringLiteral("data:image/png;base64,")
                                                + QString(3 * 1024 * 1024, QLatin1Char('A'))));
    EXPECT_FALSE(GroupQrDialogs::codeOf({{QStringLiteral("mini"), QStringLiteral("https://x/y.png")}}));

    // Cards are saved at a ratio of at least 3 whatever the screen: 804 pixels wide.
    QrCard::Content content;
    content.title = QStringLiteral("张三");
    content.tileColumns = 2;
    const QImage card = QrCard::render(QrCard::plain, content, CodeCardExport::exportRatio(nullptr));
    EXPECT_EQ(card.width(), 804);
}

// ---- against the stand-in --------------------------------------------------

class GroupDeliveryFixture : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        useApplicationLook();
        page = std::make_unique<QWidget>();
        page->resize(1318, 860);
        OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        signInAsMain();
        // Emptied so that list sizes and orders depend on the test's own rows. A table name cannot
        // be bound as a parameter, so it is put into the statement text.
        for (const char *table : {"project_groups", "projects", "project_orders", "project_photos"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        group.id = addGroup(QStringLiteral("2026届 毕业照"));
        group.title = QStringLiteral("2026届 毕业照");
        // Upload items are handed to this list, where the tests can inspect them. The lambda holds
        // a pointer to the fixture, which is why TearDown replaces it.
        PhotoUploadController::setHandOver([this](const QList<UploadItemPtr> &items) { queued << items; });
        QDir().mkpath(QFileInfo(kDeliveryShots).path());
        requestLog().clear();
    }

    void TearDown() override
    {
        PhotoUploadController::setHandOver({});
        leases.clear();
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    Database &db() { return standIn().database(); }

    qint64 addGroup(const QString &title, const QString &settings = {})
    {
        return db().insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, settings, create_time,"
                                          " last_update_time) VALUES (?, ?, 3, ?, 1, 1)"),
                           {mainSession().gid, title,
                            settings.isEmpty() ? QString::fromStdString(ProjectRecords::defaultSettings().dump()) : settings})
            .value_or(0);
    }

    // Puts the member into the fixture's group, so the group has to exist. sort sets its place in
    // the list, which the upload test relies on for the order of its targets.
    qint64 addMember(const QString &title, int sort)
    {
        return db().insert(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status, settings, sort_num,"
                                          " create_time, last_update_time) VALUES (?, 1, ?, ?, 3, ?, ?, 1, 1)"),
                           {mainSession().gid, group.id, title,
                            QString::fromStdString(ProjectRecords::defaultSettings().dump()), sort})
            .value_or(0);
    }

    // The project id is part of the object key, so two members can pick the same name without
    // sharing a key; the name column is what files are matched against.
    void addPick(qint64 pid, const QString &name)
    {
        db().insert(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size, exif,"
                                   " upload_time, status) VALUES (?, ?, 1, ?, ?, 10, '{}', 1, 1)"),
                    {mainSession().gid, pid, QStringLiteral("draft/%1/%2").arg(pid).arg(name), name});
    }

    // The amount is fixed at 1990, shown as ￥19.9. own decides whether sub_mchid is filled or
    // null, which changes the withdrawal wording for an order already withdrawn.
    void addOrder(const QString &id, qint64 pid, qint64 status, qint64 withdrawn, bool own)
    {
        db().exec(QStringLiteral("INSERT INTO project_orders (id, gid, project_id, amount, pay_way, status, pay_time,"
                                 " status_withdraw, type, sub_mchid) VALUES (?, ?, ?, 1990, 1, ?, ?, ?, 1, ?)"),
                  {id, mainSession().gid, pid, status, 1765000000000LL + status, withdrawn,
                   own ? QVariant(QStringLiteral("1900000109")) : QVariant()});
    }

    // The group page's controller with its members loaded.
    ProjectGroupDetailController *openPageController()
    {
        // The lease is moved into leases, so the controller and the returned pointer stay valid
        // until TearDown. An ASSERT cannot be used in a function that returns a value, hence the
        // EXPECT on the wait.
        Lease<ProjectGroupDetailController> lease = Registry::shared().leaseTagged<ProjectGroupDetailController>(
            Registry::tagFor(QString::number(group.id)), group);
        ProjectGroupDetailController *c = lease.get();
        leases.push_back(std::move(lease));
        EXPECT_TRUE(waitFor([c] { return !c->isLoading(); }));
        return c;
    }

    QList<LoggedRequest> requestsTo(const QString &path)
    {
        QList<LoggedRequest> out;
        for (const LoggedRequest &r : requestLog().all())
            if (r.path == path)
                out.append(r);
        return out;
    }

    static QWidget *topDialog(QWidget *inside)
    {
        return test::topDialog(inside);
    }

    MessageDialog *topMessage()
    {
        QWidget *top = topDialog(page.get());
        auto *message = top ? top->findChild<MessageDialog *>() : nullptr;
        return message ? message : qobject_cast<MessageDialog *>(top);
    }

    void shot(QWidget *widget, const QString &name) { saveShot(widget, kDeliveryShots + name + QStringLiteral(".png")); }

    ProjectGroup group;
    std::unique_ptr<QWidget> page;
    std::vector<ControllerLease> leases;
    QList<UploadItemPtr> queued;
    QTemporaryDir dir;
};

TEST_F(GroupDeliveryFixture, FinalUploadGoesToEveryMemberWhoPickedTheName)
{
    const qint64 li = addMember(QStringLiteral("李同学"), 1);
    const qint64 wang = addMember(QStringLiteral("王同学"), 2);
    addPick(li, QStringLiteral("IMG_1.JPG"));
    addPick(wang, QStringLiteral("IMG_1.JPG"));
    addPick(wang, QStringLiteral("IMG_2.JPG"));
    // The upload looks its members up in the page controller's list, so this one has to be open
    // and loaded before the upload starts.
    ProjectGroupDetailController *pageController = openPageController();
    ASSERT_EQ(pageController->projects().size(), 2);

    const QDir folder(dir.path());
    const auto file = [&folder](const QString &name, qint64 bytes) {
        QFile f(folder.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.resize(bytes); // sparse: 20 MiB cost no disk
        return f.fileName();
    };
    // The 20 MiB boundary: exactly 20,971,520 bytes still goes as an original.
    const QStringList chosen{file(QStringLiteral("IMG_1_『精修』_「提亮」.JPG"), 20'971'520),
                             file(QStringLiteral("IMG_2.JPG"), 20'971'521), file(QStringLiteral("IMG_1.JPG"), 10),
                             file(QStringLiteral("IMG_9.JPG"), 10)};
    // Four files for two names: the tagged and the plain IMG_1 share a key, so only the first is
    // matched, and IMG_9 was picked by nobody. The callback fills both locals, and the wait ends
    // when match is set.
    std::optional<GroupPhotoFinalUploadController::Match> match;
    QList<PhotoDraft> picks;
    GroupPhotoFinalUploadController::fetchAndMatch(group.id, chosen, context(),
                                                   [&](const QList<PhotoDraft> &p, const auto &m, const CallStatus &) {
                                                       picks = p;
                                                       match = m;
                                                   });
    ASSERT_TRUE(waitFor([&] { return match.has_value(); }, 8000));
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/draft/list/select/group")).value(0).query,
              QByteArray("groupId=") + QByteArray::number(group.id));
    EXPECT_EQ(match->matched, (QStringList{chosen[0], chosen[1]}));
    EXPECT_EQ(match->notMatched, (QStringList{chosen[2], chosen[3]}));

    Lease<GroupPhotoFinalUploadController> lease = Registry::shared().leaseTagged<GroupPhotoFinalUploadController>(
        Registry::tagFor(QString::number(group.id)), page.get(), group, *match, picks);
    GroupPhotoFinalUploadController *c = lease.get();
    // lengthOf is negative until a file's size has been read. The number of files over the limit
    // depends on these sizes, so the test waits for the last one before asking.
    ASSERT_TRUE(waitFor([c] { return c->lengthOf(c->matchFiles().last()) >= 0; }));
    // 20 MiB is 20 x 1,048,576 = 20,971,520 bytes. IMG_1 is exactly that and passes; IMG_2 is one
    // byte more and is the one counted.
    EXPECT_EQ(c->limitCount(), 1);
    std::optional<QStringList> over;
    c->getOverList([&over](const QStringList &files) { over = files; });
    ASSERT_TRUE(waitFor([&] { return over.has_value(); }));
    EXPECT_EQ(*over, QStringList{chosen[1]});

    takeInfoBars(page.get());
    c->upload();
    ASSERT_TRUE(waitFor([this] { return !queued.isEmpty(); }));
    // One file, two members: two items, each for its member, named by the key.
    ASSERT_EQ(queued.size(), 2);
    QList<qint64> targets;
    // The items carry quality 100, the setting under which a file goes as an original and the size
    // limit applies. IMG_2 is therefore missing for 王同学 and only shows up in the bar.
    for (const UploadItemPtr &item : queued) {
        EXPECT_EQ(item->type, UploadKind::final);
        EXPECT_EQ(item->name, QStringLiteral("IMG_1.JPG"));
        EXPECT_EQ(item->file, chosen[0]);
        EXPECT_EQ(item->quality, 100);
        EXPECT_EQ(item->target.groupId, group.id);
        targets << item->target.id;
    }
    EXPECT_EQ(targets, (QList<qint64>{li, wang}));
    EXPECT_EQ(queued.first()->target.title, QStringLiteral("李同学"));
    EXPECT_TRUE(takeInfoBars(page.get()).join('\n').contains(QStringLiteral("已过滤掉1张大于20M的照片")));

    // At a lower quality the big one goes too, and its picks' members.
    queued.clear();
    // Below 100 the limit no longer filters this file: IMG_1 goes to both members and IMG_2 to
    // 王同学, which makes three items.
    c->changeQuality(95);
    c->upload();
    ASSERT_TRUE(waitFor([this] { return queued.size() == 3; }));
    EXPECT_EQ(queued.last()->target.id, wang);
    // The file has 20,971,521 bytes, but at this quality the item reports 20,000,000, so the size
    // is not simply the one on disk.
    EXPECT_EQ(queued.last()->size, 20'000'000);
}

TEST_F(GroupDeliveryFixture, FinalUploadTargetsThePageMemberElseThePicksOwnAndCountsTheRest)
{
    const qint64 li = addMember(QStringLiteral("李同学"), 1);
    openPageController();
    const QString path = dir.filePath(QStringLiteral("A.jpg"));
    QFile(path).open(QIODevice::WriteOnly);
    // The member of the page's list; one the list does not hold but the pick
    // names; one with no member at all.
    const QList<PhotoDraft> picks{deliveryPick(li, QStringLiteral("A.jpg")), deliveryPick(777, QStringLiteral("A.jpg"), 778),
                                  deliveryPick(999, QStringLiteral("A.jpg"))};
    // All three picks name A.jpg and share one file. The second is filed under 777 but names
    // member 778, and 778 is used; the third has neither a listed member nor one of its own, so it
    // is only counted in the bar.
    Lease<GroupPhotoFinalUploadController> lease = Registry::shared().leaseTagged<GroupPhotoFinalUploadController>(
        Registry::tagFor(QString::number(group.id)), page.get(), group, GroupPhotoFinalUploadController::match({path}, picks),
        picks);
    takeInfoBars(page.get());
    lease.get()->upload();
    ASSERT_TRUE(waitFor([this] { return !queued.isEmpty(); }));
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued[0]->target.id, li);
    EXPECT_EQ(queued[1]->target.id, 778);
    EXPECT_TRUE(takeInfoBars(page.get()).join('\n').contains(QStringLiteral("1张已选照片找不到所属子项目，未上传")));
}

TEST_F(GroupDeliveryFixture, PageMatchesFinalsOnlyWithTheRightAndShowsTheDialog)
{
    // One pick for three files: A goes up after its tag is removed, B and C have no match. The
    // counts 1 and 2 below come from this.
    addPick(addMember(QStringLiteral("李同学"), 1), QStringLiteral("A.jpg"));
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(QColor(0x40, 0x80, 0xC0));
    QStringList files;
    for (const char *name : {"A_『精修』.jpg", "B.jpg", "C.jpg"}) {
        files << dir.filePath(QString::fromUtf8(name));
        photo.save(files.last(), "JPEG");
    }
    auto *groupPage = new ProjectGroupPage(group, page.get());
    groupPage->resize(page->size());
    groupPage->show();
    ASSERT_TRUE(waitFor([groupPage] { return !groupPage->controller()->isLoading(); }));
    // All rights but manageFinal are granted, so the refusal can only come from that one.
    groupPage->controller()->setPermissionTest([](PermissionKey key) { return key != PermissionKeys::manageFinal; });
    requestLog().clear();
    groupPage->showUploadingDialog(files);
    QApplication::processEvents();
    EXPECT_TRUE(requestsTo(QStringLiteral("/photo/draft/list/select/group")).isEmpty()) << "refused before reading";
    EXPECT_FALSE(page->findChild<UploadingDialog *>());

    groupPage->controller()->setPermissionTest([](PermissionKey) { return true; });
    groupPage->showUploadingDialog(files);
    ASSERT_TRUE(waitFor([this] { return page->findChild<UploadingDialog *>() != nullptr; }, 8000));
    auto *dialog = page->findChild<UploadingDialog *>();
    EXPECT_TRUE(dialog->notMatchBanner()->isVisible());
    // The spaces keep the 2 from matching a digit of a larger number.
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("uploadNotMatchText"))->text().contains(QStringLiteral(" 2 ")));
    EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("1"));
    settlePictures(); // thumbnails
    shot(page.get(), QStringLiteral("final_upload"));
    dialog->showNotMatched();
    auto *list = page->findChild<NotMatchPhotosDialog *>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("2张照片将不会上传"));
    EXPECT_EQ(list->rowCount(), 2);
    // Opened from the banner the list only informs, so there is no button to go on with.
    EXPECT_FALSE(list->continueButton());
    EXPECT_EQ(OverLimitDialog::suggestedName(5, true), QStringLiteral("未匹配精修片_5.txt"));
    ASSERT_TRUE(waitFor([list] { return list->isFilled(); }));
    shot(page.get(), QStringLiteral("not_matched"));
}

// The picks are what every file is matched against: when they cannot be
// read, no file is taken as unpicked. Nothing opens, the error bar says why,
// and choosing the files again matches them.
TEST_F(GroupDeliveryFixture, AFailedReadOfThePicksMatchesNoFinals)
{
    addPick(addMember(QStringLiteral("李同学"), 1), QStringLiteral("A.jpg"));
    QStringList files;
    for (const char *name : {"A_『精修』.jpg", "B.jpg"}) {
        files << dir.filePath(QString::fromUtf8(name));
        QFile(files.last()).open(QIODevice::WriteOnly);
    }
    auto *groupPage = new ProjectGroupPage(group, page.get());
    groupPage->resize(page->size());
    groupPage->show();
    ASSERT_TRUE(waitFor([groupPage] { return !groupPage->controller()->isLoading(); }));
    groupPage->controller()->setPermissionTest([](PermissionKey) { return true; });
    // Lets the page's own loading requests finish before faults are set.
    settleRequests(200);
    // Each kind of failure hits one read and is then used up. The files stay the same throughout,
    // so the read after the loop shows that a retry alone is enough to match A.jpg.
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        // Bars are emptied in each round, or the bar of the failure before could pass for this
        // one.
        takeInfoBars(page.get());
        faults().add(QStringLiteral("/photo/draft/list/select/group"), f.fault);
        groupPage->showUploadingDialog(files);
        ASSERT_TRUE(test::awaitErrorBar([this] { return takeInfoBars(page.get()); }, f.reason));
        settleRequests(200);
        EXPECT_FALSE(page->findChild<UploadingDialog *>()) << "no upload of files matched against no picks";
        EXPECT_FALSE(topDialog(page.get())) << "the loading dialog has closed";
    }
    groupPage->showUploadingDialog(files);
    ASSERT_TRUE(waitFor([this] { return page->findChild<UploadingDialog *>() != nullptr; }, 8000));
    EXPECT_EQ(page->findChild<UploadingDialog *>()->countLabel()->text(), QStringLiteral("1"));
}

// Without the right to upload finals, "批量上传精修" says so at once: no
// member list is read and no file is chosen for an upload that would be
// refused.
TEST_F(GroupDeliveryFixture, TheFinalsRightIsAskedBeforeAnyFileIsChosen)
{
    addPick(addMember(QStringLiteral("李同学"), 1), QStringLiteral("A.jpg"));
    auto *groupPage = new ProjectGroupPage(group, page.get());
    groupPage->resize(page->size());
    groupPage->show();
    ASSERT_TRUE(waitFor([groupPage] { return !groupPage->controller()->isLoading(); }));
    // A late loading request would land in the log and break the check that it is empty, so the
    // page settles before the log is cleared.
    settleRequests(200);
    groupPage->controller()->setPermissionTest([](PermissionKey key) { return key != PermissionKeys::manageFinal; });
    takeInfoBars(page.get());
    requestLog().clear();
    // 2 is the number of 批量上传精修 among the bottom tools.
    groupPage->runBottomTool(2);
    settleRequests(200);
    EXPECT_TRUE(requestLog().all().isEmpty()) << "nothing read for a refused upload";
    EXPECT_EQ(OverlayHost::of(page.get()) ? OverlayHost::of(page.get())->count() : 0, 0) << "no choice of files offered";
    EXPECT_TRUE(takeInfoBars(page.get()).join('\n').contains(QStringLiteral("您没有该操作的权限，请联系管理员")));
    delete groupPage;
}

TEST_F(GroupDeliveryFixture, OrderListOffersMoneyOnlyForPaidOrders)
{
    const qint64 li = addMember(QStringLiteral("李同学"), 1);
    const qint64 wang = addMember(QStringLiteral("王同学是一个名字很长很长很长的成员"), 2);
    // A trailing dash marks a disabled button and an empty text a missing one. O2 and O3 differ
    // only in own: the first reads 已提现 with no refund, the second 已自动提现 and can still be refunded.
    const struct
    {
        const char *id;
        qint64 status, withdrawn;
        bool own;
        const char *refund; // "" none; "-" for a disabled one after its text
        const char *withdraw;
        const char *tip;
        const char *refundTip = ""; // a dimmed 退款 says why
    } rows[] = {
        {"O0", 0, 0, false, "退款-", "提现-", "订单尚未支付，不能提现", "订单尚未支付，不能退款"},
        {"O1", 1, 0, false, "退款", "提现", ""},
        {"O2", 1, 1, false, "", "已提现-", "已提现到临时账户"},
        {"O3", 1, 1, true, "退款", "已自动提现-", "已提现到独立账户"},
        {"O4", 2, 0, true, "退款-", "提现-", "退款申请处理中，不能提现", "退款申请处理中，不能退款"},
        {"O5", 3, 0, false, "已部分退款-", "", ""},
        {"O6", 4, 0, true, "已退款-", "", ""},
        {"O7", 1, 0, true, "退款", "提现", ""},
    };
    for (const auto &row : rows)
        addOrder(QString::fromLatin1(row.id), row.status == 2 ? wang : li, row.status, row.withdrawn, row.own);
    // Newest first: the stand-in lists by payment time.
    db().exec(QStringLiteral("UPDATE project_orders SET pay_time = 1765000000000 - CAST(SUBSTR(id, 2) AS INTEGER)"));
    // The ids now run backwards in time, O0 being the latest, so row i of the dialog belongs to
    // rows[i].
    GroupOrderListDialog::open(page.get(), group.id);
    auto *dialog = page->findChild<GroupOrderListDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([dialog] { return !dialog->isLoading(); }, 8000));
    EXPECT_EQ(wire(requestsTo(QStringLiteral("/project/order/list/group")).value(0)),
              QByteArray("pgid=") + QByteArray::number(group.id));
    ASSERT_EQ(dialog->orders().size(), 8);
    // An ASSERT leaves only this lambda, so a missing button fails its own check and the other
    // rows are still compared. The dash is cut off before the text is compared: 退款- asks for the
    // text 退款 on a disabled button.
    const auto expect = [](QAbstractButton *button, const char *spec, const char *tip) {
        const QString text = QString::fromUtf8(spec);
        if (text.isEmpty()) {
            EXPECT_FALSE(button);
            return;
        }
        ASSERT_TRUE(button);
        const bool disabled = text.endsWith('-');
        EXPECT_EQ(button->text(), disabled ? text.chopped(1) : text);
        EXPECT_EQ(button->isEnabled(), !disabled);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(tip));
    };
    for (int i = 0; i < 8; ++i) {
        const auto &row = rows[i];
        SCOPED_TRACE(row.id);
        ASSERT_EQ(dialog->orders().at(i).id, QString::fromLatin1(row.id));
        expect(dialog->refundButton(i), row.refund, row.refundTip);
        expect(dialog->withdrawButton(i), row.withdraw, row.tip);
    }
    EXPECT_EQ(dialog->rowTexts(1).value(0), QStringLiteral("李同学"));
    // 1990 is shown as ￥19.9. The time is O1's pay time 1764999999999, which is 05:46 UTC and
    // 13:46 in UTC+8.
    EXPECT_EQ(dialog->rowTexts(1).mid(1),
              (QStringList{QStringLiteral("加片"), QStringLiteral("微信"), QStringLiteral("2025-12-06 13:46"),
                           QStringLiteral("已支付"), QStringLiteral("￥19.9")}));
    settlePictures(); // the rows are shown on the next turns
    shot(page.get(), QStringLiteral("orders"));

    // Pressing a disabled label's action sends nothing.
    requestLog().clear();
    // Both are called directly, past the disabled buttons: row 4 is being refunded and row 0 is
    // unpaid. The methods have to check the order's state themselves.
    dialog->refund(4);
    dialog->withdraw(0);
    QApplication::processEvents();
    EXPECT_TRUE(requestsTo(QStringLiteral("/project/order/refund")).isEmpty());
    EXPECT_TRUE(requestsTo(QStringLiteral("/project/order/withdraw/pre")).isEmpty());
}

} // namespace
} // namespace vantrel::standin
