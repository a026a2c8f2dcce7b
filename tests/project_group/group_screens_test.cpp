// The group projects' screens and the group spreadsheet: the pane's grid,
// the card's covers and rename, the title bar's free count, the tag bar's
// lists, the workbook read back from the written file, and pictures of
// every screen (build/shots/).

#include "support/fake_file_dialogs.h"
#include "support/layout_checks.h"
#include "support/service_fixture.h"
#include "support/shown_bars.h"
#include "support/tag_bar_reads.h"
#include "support/xlsx_read_back.h"

#include "controller/project_group/project_group_detail_controller.h"
#include "controller/project_group/project_group_util.h"
#include "page/project/group_tag_dialog.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "page/project/project_create_dialog.h"
#include "widget/flyout/flyout.h"
#include "page/project_group/group_title_bar.h"
#include "page/project_group/project_group_item.h"
#include "page/project_group/project_group_pane.h"
#include "page/project_group/project_group_page.h"
#include "widget/project_group_tag_item.h"
#include "platform/overlay_host.h"
#include "platform/router.h"
#include "platform/stored_keys.h"
#include "platform/registry.h"
#include "service/write_runner.h"
#include "routes/project_records.h"
#include "model/record_error.h"
#include "service/project_group_export_data.h"
#include "service/project_group_service.h"
#include "utils/xlsx/xlsx_writer.h"
#include "widget/theme.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"
#include "page/project/project_item.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSet>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantrel::standin {
namespace {

// The two adjacent literals join at compile time, so the macro must expand to a string literal.
// The folder sits beside the test output directory and is created in the screen fixture's SetUp
// before a picture is saved.
const QString kGroupShots = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots");

// Only the id and a title derived from it are set, which is enough for tests that compare tags by
// id.
ProjectGroupTag gscrTag(qint64 id)
{
    ProjectGroupTag tag;
    tag.id = id;
    tag.title = QStringLiteral("栏目%1").arg(id);
    return tag;
}

// Keeps the order of the input, so comparing the result with an expected list checks the order of
// the tags as well as which ones are there.
QList<qint64> gscrIds(const QList<ProjectGroupTag> &tags)
{
    QList<qint64> ids;
    for (const ProjectGroupTag &t : tags)
        ids.append(t.id);
    return ids;
}

// Calls static helpers on plain values, so no fixture, no sign-in and no widget is needed.
TEST(GroupScreenRules, ColumnsCoversAndFreeCount)
{
    EXPECT_EQ(ProjectGroupPane::getCrossCount(1318), 2);
    EXPECT_EQ(ProjectGroupPane::getCrossCount(1920), 4);
    EXPECT_EQ(ProjectGroupPage::columnsFor(1318), 5);

    // The member count limits the slots to three, and the rest becomes the "+n" text: four covers
    // for 5 members give 3 images and "+2" (5 - 3). A slot within the count whose cover is missing
    // or empty gets the default picture, so "a" for 3 members gives two defaults and "a,,c" gives
    // one. A group with no cover at all shows no images but still counts its members as "+2".
    const struct
    {
        std::optional<QString> cover;
        qint64 members;
        int images;
        QString more;
        int defaults;
    } covers[] = {{std::nullopt, 5, 0, "+2", 0},
                  {QStringLiteral("a,b,c"), 2, 2, "", 0},
                  {QStringLiteral("a,b,c,d"), 5, 3, "+2", 0},
                  {QStringLiteral("a"), 3, 3, "", 2},
                  {QStringLiteral("a,,c"), 3, 3, "", 1}};
    for (const auto &row : covers) {
        ProjectGroup group;
        group.cover = row.cover;
        group.projectCount = row.members;
        const QStringList shown = ProjectGroupItem::coverSlots(group);
        EXPECT_EQ(shown.size(), row.images);
        EXPECT_EQ(ProjectGroupItem::moreText(group), row.more);
        // Matches on the file name as a substring, so the folder or scheme in front of it does not
        // matter to the count.
        EXPECT_EQ(shown.filter(QStringLiteral("default_project_cover.png")).size(), row.defaults);
    }

    // A count of 0 is ambiguous: without an add-service type it is reported as not known, while
    // with type 1 it is a real 0. A count above 0, such as 12, is known with or without a type.
    const struct
    {
        std::optional<qint64> count;
        std::optional<qint64> addType;
        std::optional<qint64> known;
    } counts[] = {{std::nullopt, std::nullopt, std::nullopt}, {0, std::nullopt, std::nullopt},
                  {0, 1, 0}, {12, std::nullopt, 12}, {12, 3, 12}};
    for (const auto &row : counts) {
        ProjectGroup group;
        group.basicServiceNum = row.count;
        group.addServiceType = row.addType;
        EXPECT_EQ(GroupTitleBar::knownFreeCount(group), row.known);
    }
}

TEST(GroupScreenRules, TagBarListsFrequentAndOthers)
{
    QList<ProjectGroupTag> eight;
    for (int i = 1; i <= 8; ++i)
        eight.append(gscrTag(i));
    // The attached tag 2 is dropped first, and the next four in list order become the frequent
    // ones: 1, 3, 4, 5. What remains after them, 6 to 8, goes to the others, so no tag is offered
    // in both lists.
    EXPECT_EQ(gscrIds(GroupTagsBuilder::frequentOf(eight, {2})), (QList<qint64>{1, 3, 4, 5}));
    EXPECT_EQ(gscrIds(GroupTagsBuilder::othersOf(eight, {2})), (QList<qint64>{6, 7, 8}));
    // With both tags of a two-tag list attached there is nothing left to offer, and the result is
    // an empty list rather than the attached tags again.
    EXPECT_TRUE(GroupTagsBuilder::frequentOf(eight.mid(0, 2), {1, 2}).isEmpty());
    EXPECT_EQ(GroupTagsBuilder::stripCap(1318), 539);
}

// ---- the spreadsheet -------------------------------------------------------

ProjectOptional gscrMember(qint64 id, const QString &title, std::optional<QString> staff = std::nullopt)
{
    // The photo counts are derived from the id so that totals can be worked out by hand: members
    // 1, 2 and 3 have 10 + 20 + 30 = 60 drafts and 1 + 2 + 3 = 6 final photos.
    ProjectOptional m;
    m.id = id;
    m.title = title;
    m.draftPhotoCount = id * 10;
    m.finalPhotoCount = id;
    // This status is what the sheet's state column shows as "已选片".
    m.status = 3;
    // Without a staff member the creator column falls back to the nickname handed to the sheet
    // builder, so leaving this out is a case of its own and not just a shorter call.
    if (staff) {
        StaffSimple s;
        s.nickname = *staff;
        m.staff = s;
    }
    return m;
}

ProjectOrderOptional gscrOrder(qint64 member, qint64 cents, std::optional<QString> packs)
{
    // The amount is in cents, so 15000 appears in the sheet as 150. No refund amount is set, and a
    // null pack string stands for an order that bought no package.
    ProjectOrderOptional o;
    o.projectId = member;
    o.amount = cents;
    o.status = 1; // paid
    o.addServicePrice = packs;
    return o;
}

PhotoDraftHasTags gscrPick(qint64 member, const QString &tags)
{
    // One entry is one picked photo. Its tags are separated by commas, and the sheet tallies them
    // per member over the member's photos.
    PhotoDraftHasTags p;
    p.projectId = member;
    p.tags = tags;
    return p;
}

// Sends export data through the real sheet builder and writer and reads the finished file again,
// so the tests check what is in the workbook and not the structures it was built from. It does not
// sign in; tests that talk to the backend do that themselves first.
class GroupExportFixture : public ServiceFixture
{
protected:
    // Uses EXPECT for the outcome because the ASSERT macros return without a value and cannot be
    // used in a function that returns one. A failed write is therefore reported here while the
    // test goes on with whatever can be read back. Each call writes to the same file name,
    // replacing the previous book.
    XlsxBook writeAndRead(const ProjectGroupExportData &data, const QString &nickname = QStringLiteral("影楼"))
    {
        const QString path = dir.filePath(QStringLiteral("group.xlsx"));
        const XlsxWriter::Outcome outcome = XlsxWriter::write({ProjectGroupUtil::buildSheet(nickname, data)}, path);
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        return XlsxReadBack::read(path);
    }
    // Each test gets a fixture object of its own and so a fresh directory, which is removed again
    // with the fixture.
    QTemporaryDir dir;
};

TEST_F(GroupExportFixture, RowsTotalsAndTextCells)
{
    ProjectGroupExportData data;
    // Row 1 is the header, so members 1, 2 and 3 land on rows 2, 3 and 4, row 5 stays empty and
    // the totals go on row 6. The second title looks like a formula and must stay text. Only the
    // second member has a creator of its own.
    data.projectList = {gscrMember(1, QStringLiteral("李同学")), gscrMember(2, QStringLiteral("=1+1"), QStringLiteral("小王")),
                        gscrMember(3, QStringLiteral("王同学"))};
    // Member 1 has two picked photos, tagged "A,B" and "A", which makes the tally A twice and B
    // once. Member 2 has none.
    data.selectedSimpleHasTagList = {gscrPick(1, "A,B"), gscrPick(1, "A"), gscrPick(3, "精修")};
    // In the pack string the third field is the price in cents and the fourth the name. Member 1
    // paid 150 and 200 for packs priced 100 and 180, so (150 - 100) + (200 - 180) = 70 is left for
    // single extra photos. Member 2 paid 50 against a pack of 100, which must give 0 and not -50.
    // Member 3 paid 30 without a pack, which also gives 0 there.
    data.orderList = {gscrOrder(1, 15000, QStringLiteral("10-0-10000-加10张-0-0-##")),
                      gscrOrder(1, 20000, QStringLiteral("20-0-18000-加20张-0-0-##")),
                      gscrOrder(2, 5000, QStringLiteral("10-0-10000-加10张-0-0-##")), gscrOrder(3, 3000, std::nullopt)};
    const XlsxBook book = writeAndRead(data);
    const QStringList headers{"子项目名称", "底片数量（张）", "精修片数量（张）", "标签", "选择套餐",
                              "单张加片（元）", "实付款（元）", "状态", "创建者"};
    for (int c = 0; c < headers.size(); ++c) {
        // Works for single-letter columns only, which is enough for the nine headers A to I.
        const QString ref = QString(QChar('A' + c)) + QStringLiteral("1");
        EXPECT_EQ(book.cells.value(ref).text, headers.at(c));
        EXPECT_EQ(book.fontSize(ref), 18);
    }
    // The kind tells apart cells that would show the same text: "s" for text, "n" for a number,
    // "f" for a formula. It proves that "=1+1" was stored as text and that amounts can be summed.
    // For E4 the lookup of an absent cell gives empty text and an empty kind, so an empty
    // expectation means that nothing is shown there.
    const struct
    {
        const char *ref;
        QString text;
        QString kind;
    } cells[] = {
        {"D2", "Ax2、Bx1", "s"},          {"E2", "加10张（￥100），加20张（￥180）", "s"},
        {"F2", "70", "n"},                {"G2", "350", "n"},
        {"A3", "=1+1", "s"},              {"F3", "0", "n"},
        {"I3", "小王", "s"},              {"I2", "影楼", "s"},
        {"E4", "", ""},                   {"F4", "0", "n"},
        {"G4", "30", "n"},                {"H4", "已选片", "s"},
        {"A6", "合计", "s"},              {"B6", "60", "f"},
        {"F6", "70", "f"},                {"G6", "430", "f"},
    };
    for (const auto &cell : cells) {
        // Adds the cell reference to a failure message, since the expectations share the same two
        // lines for the whole table.
        SCOPED_TRACE(cell.ref);
        EXPECT_EQ(book.cells.value(cell.ref).text, cell.text);
        EXPECT_EQ(book.cells.value(cell.ref).kind, cell.kind);
    }
    // The text above is the stored result and this is the formula behind it. The range ends at the
    // last member row and leaves out the empty row 5.
    EXPECT_EQ(book.cells.value("B6").formula, QStringLiteral("SUM(B2:B4)"));
    EXPECT_FALSE(book.cells.contains("A5")) << "one empty row before the totals";
    // D6 and I6 carry no total that is checked here, yet they must be bold too: the style belongs
    // to the whole row and not only to the cells with sums.
    for (const char *ref : {"A6", "B6", "D6", "G6", "I6"})
        EXPECT_TRUE(book.bold(ref)) << ref;
    EXPECT_FALSE(book.bold("A2"));
    // Wide characters count twice in the estimated widths.
    EXPECT_GT(book.columnWidths.value(4), book.columnWidths.value(1));
    // Looks into the raw styles part of the package, since a named cell style is not visible in
    // the cell values.
    EXPECT_FALSE(XlsxReadBack::part(dir.filePath("group.xlsx"), "xl/styles.xml").contains("name=\"Title\""));
}

TEST_F(GroupExportFixture, TenMembersTotalOnRowThirteen)
{
    // Ten members fill rows 2 to 11, row 12 stays empty and the totals move to row 13. This shows
    // that the ranges follow the member count instead of being fixed.
    ProjectGroupExportData data;
    for (int i = 1; i <= 10; ++i)
        data.projectList.append(gscrMember(i, QStringLiteral("成员%1").arg(i)));
    const XlsxBook book = writeAndRead(data);
    EXPECT_EQ(book.cells.value("A13").text, QStringLiteral("合计"));
    // The four numeric columns must each sum rows 2 to 11 of their own column.
    for (const char *column : {"B", "C", "F", "G"})
        EXPECT_EQ(book.cells.value(QString::fromLatin1(column) + "13").formula,
                  QStringLiteral("SUM(%1:%2)").arg(QString::fromLatin1(column) + "2", QString::fromLatin1(column) + "11"));
    // The draft counts are 10, 20 and so on up to 100, which add up to 550.
    EXPECT_EQ(book.cells.value("B13").text, QStringLiteral("550"));
    EXPECT_FALSE(book.cells.contains("A12"));
    // The slash and the backslash are dropped from the title because they would act as path
    // separators in a file name. The second argument is appended as it is.
    EXPECT_EQ(ProjectGroupDetailController::suggestedExportName(QStringLiteral("毕业/季\\"), 42),
              QStringLiteral("【团体选片】毕业季-42.xlsx"));
}

// 实付款 holds what was paid and not refunded, whatever orders the backend
// sends: the stand-in's group where 陈一鸣 paid ¥150 and had a ¥200 order
// refunded, and 吴思远 has an order of every state (an unpaid ¥12, a refunded
// ¥30, half of ¥50 refunded, a refund asked of ¥15).
TEST_F(GroupExportFixture, PaidColumnCountsWhatWasPaidAndNotRefunded)
{
    // The session has to exist before the refund is posted and the export data is read.
    signInAsMain();
    auto &db = standIn().database();
    // A missing row falls through to 0 and an unconvertible value does too, so the assertion below
    // stops the test before a wrong group id is used.
    const qint64 groupId = db.scalar(QStringLiteral("SELECT id FROM project_groups WHERE title = ?"),
                                     {QStringLiteral("华章中学 2026届毕业照")})
                               .value_or(QVariant())
                               .toLongLong();
    ASSERT_GT(groupId, 0);
    // The order is found by its amount, 20000 cents, because its id is not fixed in the test. An
    // empty result means that the demo data no longer holds such an order.
    const QString refunded = db.scalar(QStringLiteral("SELECT o.id FROM project_orders o JOIN projects p ON p.id = o.project_id"
                                                      " WHERE p.group_id = ? AND p.title = ? AND o.amount = 20000"),
                                       {groupId, QStringLiteral("陈一鸣")})
                                 .value_or(QVariant())
                                 .toString();
    ASSERT_FALSE(refunded.isEmpty());
    // The refund goes through the real route instead of an update of the table, so the order ends
    // up in the state the backend itself gives a refunded one. It must come before the read, or
    // the first member would still count the 200.
    ASSERT_EQ(postForm(QStringLiteral("/project/order/refund"), {{QStringLiteral("orderId"), refunded}}, &mainSession())
                  .code(),
              QStringLiteral("0000"));

    // Turns the callback style of the service into a returned status and value. The group id is
    // captured by value, and the context object and the callback are passed on to the service.
    const auto read = call<std::optional<ProjectGroupExportData>>(
        [groupId](QObject *c, auto done) { ProjectGroupService().getExportData(groupId, c, done); });
    ASSERT_TRUE(read.status.ok()) << read.status.message.toStdString();
    // There are two levels to check: whether the call delivered a value, and whether that value
    // holds export data.
    ASSERT_TRUE(read.value && *read.value);
    const XlsxBook book = writeAndRead(**read.value);
    // The first member paid 150 for a pack of 100, leaving 50 for single photos; the pack of the
    // refunded order is gone from column E along with its money. Five members fill rows 2 to 6 and
    // the totals stand on row 8: 150 + 50 + 30 + 187.7 + 0 = 417.7.
    const struct
    {
        const char *ref;
        QString text;
    } cells[] = {
        {"A2", "陈一鸣"}, {"E2", "加10张（￥100）"}, {"F2", "50"},  {"G2", "150"},
        {"A3", "林小雨"}, {"G3", "50"},              {"A4", "周子涵"}, {"G4", "30"},
        // 19.90 + 20 + 99 + 15 (refund asked) + 25 (half of 50 kept) + 8.80
        {"A5", "吴思远"}, {"E5", ""},                {"F5", "0"},   {"G5", "187.7"},
        {"A6", "郑可欣"}, {"G6", "0"},               {"G8", "417.7"},
    };
    for (const auto &cell : cells) {
        SCOPED_TRACE(cell.ref);
        EXPECT_EQ(book.cells.value(cell.ref).text, cell.text);
    }
    EXPECT_EQ(book.cells.value("G8").formula, QStringLiteral("SUM(G2:G6)"));
}

// An order row that does not tell what was paid fails the read: a paid
// order without its amount, a partly refunded one without what was
// refunded, a refund above the amount, a row without its state.
TEST(GroupExportRows, RowsThatDoNotTellWhatWasPaidFailTheRead)
{
    // The state decides what counts as paid: 1 and 2 count the full amount, 3 counts the amount
    // less the refund (5000 - 2500 = 2500), and 0, 4 and the unknown 9 count nothing. An unpaid
    // order may therefore lack its amount while a paid one may not. A state sent as the text "1"
    // is refused and not converted, and a negative amount fails as well. The paid value in failing
    // rows is not looked at.
    const struct
    {
        const char *json;
        bool reads;
        qint64 paid;
    } rows[] = {
        {R"({"id": "a", "projectId": 1, "amount": 1990, "status": 1})", true, 1990},
        {R"({"id": "a", "projectId": 1, "amount": 1200, "status": 0})", true, 0},
        {R"({"id": "a", "projectId": 1, "status": 0})", true, 0},
        {R"({"id": "a", "projectId": 1, "amount": 3000, "refundAmount": 3000, "status": 4})", true, 0},
        {R"({"id": "a", "projectId": 1, "amount": 5000, "refundAmount": 2500, "status": 3})", true, 2500},
        {R"({"id": "a", "projectId": 1, "amount": 1500, "status": 2})", true, 1500},
        {R"({"id": "a", "projectId": 1, "amount": 1500, "status": 9})", true, 0},
        {R"({"id": "a", "projectId": 1, "status": 1})", false, 0},
        {R"({"id": "a", "projectId": 1, "amount": 5000, "status": 3})", false, 0},
        {R"({"id": "a", "projectId": 1, "amount": 5000, "refundAmount": 6000, "status": 3})", false, 0},
        {R"({"id": "a", "projectId": 1, "amount": -100, "status": 1})", false, 0},
        {R"({"id": "a", "projectId": 1, "amount": 1990})", false, 0},
        {R"({"id": "a", "projectId": 1, "amount": 1990, "status": "1"})", false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.json);
        // Both ways out are checked. A row that should fail but reads trips the first expectation,
        // and one that should read but throws trips the one in the handler.
        try {
            const ProjectOrderOptional order = ProjectOrderOptional::fromJson(Json::parse(row.json));
            EXPECT_TRUE(row.reads);
            EXPECT_EQ(order.paidCents(), row.paid);
        } catch (const RecordError &) {
            EXPECT_FALSE(row.reads);
        }
    }
}

TEST_F(GroupExportFixture, PageExportWritesOrFailsWithoutHarm)
{
    signInAsMain();
    // Declared before the controller and the dialogs, so it is destroyed after them and the place
    // where messages are shown outlives the code that reports to it.
    auto page = std::make_unique<QWidget>();
    page->resize(1318, 720);
    OverlayHost::install(page.get());
    page->show();
    // Messages are shown on the global context. It is a borrowed pointer, so it is cleared at the
    // end of the test before the page goes away.
    ViewUtil::setGlobalContext(page.get());
    auto &db = standIn().database();
    // The group is inserted directly so that its contents are known exactly. A failed insert gives
    // the id 0.
    const qint64 groupId = db.insert(QStringLiteral("INSERT INTO project_groups (gid, title, settings, create_time,"
                                                    " last_update_time) VALUES (?, ?, ?, 1, 1)"),
                                     {mainSession().gid, QStringLiteral("毕业季"),
                                      QString::fromStdString(ProjectRecords::defaultSettings().dump())})
                               .value_or(0);
    db.exec(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status, settings, create_time,"
                           " last_update_time) VALUES (?, 1, ?, ?, 3, '{}', 1, 1)"),
            {mainSession().gid, groupId, QStringLiteral("李同学")});
    // The controller gets only the id and the title. The members reach the export from the
    // backend, which is why the rows were inserted above.
    ProjectGroup group;
    group.id = groupId;
    group.title = QStringLiteral("毕业季");
    ProjectGroupDetailController c(group);
    // Grants this one permission and denies the others, so the export cannot come to depend on a
    // further permission without this test noticing.
    c.setPermissionTest([](PermissionKey key) { return key == PermissionKeys::exportExcel; });
    // Replaces the file dialogs while it is in scope. Each export that gets as far as asking for a
    // place takes the answer queued just before it.
    FakeFileDialogsInstall dialogs;
    const QString target = dir.filePath(QStringLiteral("out.xlsx"));
    // Runs one export to its end. The callback has to come on failure and refusal as well, with an
    // empty path, or the wait runs out. The ASSERT leaves only this lambda and not the test around
    // it.
    const auto run = [&c](QString &written) {
        bool done = false;
        c.exportExcel([&](const QString &path) {
            written = path;
            done = true;
        });
        ASSERT_TRUE(waitFor([&done] { return done; }));
    };
    dialogs.dialogs()->addSaveAnswer(target);
    QString written;
    run(written);
    EXPECT_EQ(written, target);
    // Only the beginning is compared because the part after the dash is not fixed in this test.
    EXPECT_TRUE(dialogs.dialogs()->saveLocationCalls().value(0).suggestedName.startsWith(QStringLiteral("【团体选片】毕业季-")));
    const XlsxBook book = XlsxReadBack::read(target);
    EXPECT_EQ(book.cells.value("A2").text, QStringLiteral("李同学"));
    EXPECT_FALSE(book.cells.value("I2").text.isEmpty()) << "the studio's nickname";

    // A writer that fails over a good file leaves the file as it was.
    QFile good(target);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray before = good.readAll();
    good.close();
    // A tag tally longer than a cell holds (32,767 characters) makes the
    // writer fail.
    const qint64 member = db.scalar(QStringLiteral("SELECT id FROM projects WHERE group_id = ?"), {groupId})
                              .value_or(QVariant())
                              .toLongLong();
    // The single tag has 40,000 characters, above the 32,767 a cell can hold, and it goes into the
    // tag column of the one member.
    db.exec(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size, exif, upload_time,"
                           " status, tags) VALUES (?, ?, 1, 'k', 'IMG_1.JPG', 1, '{}', 1, 1, ?)"),
            {mainSession().gid, member, QString(40000, QChar('x'))});
    dialogs.dialogs()->addSaveAnswer(target);
    // Drops the messages of the successful export so that the check below sees only those of the
    // failing one.
    takeInfoBars(page.get());
    run(written);
    EXPECT_TRUE(written.isEmpty());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // Compares the bytes and not only the existence of the file: the earlier export must survive a
    // failed one over the same path.
    EXPECT_EQ(good.readAll(), before);
    good.close();
    EXPECT_TRUE(takeInfoBars(page.get()).join("\n").contains(QStringLiteral("导出失败：")));
    // Hidden files are included so that a leftover temporary file with a leading dot would be
    // counted. The one file expected is the export from the first run.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";

    // A folder that cannot be written.
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    // Creating a file needs write permission on its folder. Read and execute alone let the folder
    // be entered and listed but not changed.
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    dialogs.dialogs()->addSaveAnswer(dir.filePath(QStringLiteral("locked/out.xlsx")));
    run(written);
    EXPECT_TRUE(written.isEmpty());
    // Gives the write permission back before the temporary directory is cleaned up.
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Without the permission nothing is read.
    c.setPermissionTest([](PermissionKey) { return false; });
    // The earlier exports did send requests, so the log has to be emptied for the next check to
    // mean anything. No save answer is queued either, since a refused export should not get that
    // far.
    requestLog().clear();
    run(written);
    EXPECT_TRUE(requestLog().all().isEmpty());
    // This fixture has no teardown that clears the context, and the page is destroyed when the
    // test returns.
    ViewUtil::setGlobalContext(nullptr);
}

// ---- the screens -----------------------------------------------------------

class GroupScreenFixture : public ServiceFixture
{
protected:
    // Prepares what the screens need before a widget exists: the application's look, a signed-in
    // user and the folder for the pictures.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the code below would go on with a backend that may not have started.
        if (HasFatalFailure())
            return;
        useApplicationLook();
        signInAsMain();
        QDir().mkpath(kGroupShots);
    }

    // Builds the window that the screens are placed in as children. Opening a second time destroys
    // the earlier page and its children through the assignment, so pointers into the old page must
    // not be used afterwards.
    void open(int width, int height)
    {
        page = std::make_unique<QWidget>();
        page->setStyleSheet(QString());
        page->resize(width, height);
        OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
    }

    // The order matters. The context is cleared while the page still exists, the page then takes
    // its child screens with it, and pending events run before the base class ends what the
    // screens were talking to.
    void TearDown() override
    {
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    // Saves the whole page and not just one screen, so dialogs and messages lying over it are in
    // the picture too.
    void shot(const QString &name)
    {
        settlePictures(); // covers arrive
        saveShot(page.get(), kGroupShots + QLatin1Char('/') + name);
    }

    // The demo's graduation group on a page of its own, its members shown.
    ProjectGroupPage *openDemoGroup()
    {
        // The group is found by its title because its id is not fixed. As the function returns a
        // pointer it cannot use ASSERT; a missing row is reported by the EXPECT, and id 0 keeps
        // the code going until the wait for the grid fails.
        const auto row = standIn().database().scalar(QStringLiteral("SELECT id FROM project_groups WHERE title = ?"),
                                                     {QStringLiteral("华章中学 2026届毕业照")});
        EXPECT_TRUE(row);
        ProjectGroup group;
        group.id = row ? row->toLongLong() : 0;
        group.title = QStringLiteral("华章中学 2026届毕业照");
        // The window owns the new page. A test may delete it earlier, since a deleted child takes
        // itself off its parent.
        auto *groupPage = new ProjectGroupPage(group, page.get());
        groupPage->setGeometry(0, 0, page->width(), page->height());
        groupPage->show();
        EXPECT_TRUE(waitFor([groupPage] { return groupPage->content() == ProjectGroupPage::Content::grid; }, 8000));
        settleRequests(300, 8000);
        return groupPage;
    }

    // Owns the window of the current test. Panes, group pages and dialogs are created as its
    // children, so it has to outlive any use of them.
    std::unique_ptr<QWidget> page;
};

TEST_F(GroupScreenFixture, PaneAtBothWidths)
{
    store().setValue(StoredKeys::hasShowGroupTips, true); // the tips have their own picture
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        open(size.width(), size.height());
        auto *pane = new ProjectGroupPane(page.get());
        pane->setGeometry(0, 0, size.width(), size.height());
        pane->show();
        ASSERT_TRUE(waitFor([pane] { return pane->content() == ProjectGroupPane::Content::list; }, 8000));
        settleRequests(300, 8000);
        ASSERT_FALSE(pane->cards().isEmpty());
        // The first card must have exactly the width computed for the pane, which ties the pure
        // calculation to what is really laid out.
        EXPECT_EQ(pane->cards().first()->width(), ProjectGroupPane::cardWidth(size.width()));
        shot(QStringLiteral("group-pane-%1.png").arg(size.width()));
        // Goes before the window it sits in, so the next width starts with a new pane and a new
        // window.
        delete pane;
        page.reset();
    }
}

// A new group project made by the backend whose answer is lost: the pane
// waits, looks, and lists it once; "新建" again with the same name while a
// first one's outcome is still unknown looks first and makes no twin.
TEST_F(GroupScreenFixture, ANewGroupWhoseAnswerWasLostIsListedOnce)
{
    using namespace std::chrono_literals;
    store().setValue(StoredKeys::hasShowGroupTips, true);
    open(1318, 720);
    auto *pane = new ProjectGroupPane(page.get());
    pane->setGeometry(0, 0, 1318, 720);
    pane->show();
    ASSERT_TRUE(waitFor([pane] { return pane->content() == ProjectGroupPane::Content::list; }, 8000));
    settleRequests(300, 8000);
    // Creating a group is subject to a permission. Granting it here keeps the test about the lost
    // answer.
    pane->controller()->setPermissionTest([](PermissionKey) { return true; });
    // Counts rows in the backend's own database. A twin would show up here even if the pane listed
    // only one of them.
    const auto made = [this](const QString &title) {
        return standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM project_groups WHERE title = ?"), {title})
            ->toInt();
    };
    // Counts cards and does not stop at the first match, so a group listed twice gives 2.
    // Visibility is asked relative to the pane, which leaves out cards hidden within it; the
    // boolean adds 0 or 1.
    const auto listed = [pane](const QString &title) {
        int n = 0;
        for (ProjectGroupItem *card : pane->cards())
            n += card->isVisibleTo(pane) && card->group().title == title;
        return n;
    };
    // Goes through the dialog as a user would. It waits until a preset is chosen and not merely
    // until the dialog is there, so that the confirm has what it needs. If no dialog comes, the
    // EXPECT has already recorded it and the return avoids using a null pointer.
    const auto create = [&](const QString &title) {
        pane->showContentDialog();
        OverlayHost *host = OverlayHost::of(page.get());
        ProjectCreateDialog *dialog = nullptr;
        EXPECT_TRUE(waitFor([&] {
            QWidget *top = host ? host->dialog(host->topmost()) : nullptr;
            dialog = top ? top->findChild<ProjectCreateDialog *>() : nullptr;
            return dialog && dialog->chosenPreset().has_value();
        }, 8000));
        if (!dialog)
            return;
        dialog->nameBox()->setText(title);
        dialog->confirm();
    };
    // In both rows the backend carries out the create and then closes the connection, so the group
    // exists although the pane never gets an answer. The rows differ only in whether the look that
    // follows gets through.
    struct Row
    {
        const char *name;
        Fault fault;
        QString title;
    } rows[] = {
        {"close applied", Fault::afterApplying(Fault::closeConnection()), QStringLiteral("新建团体甲")},
        {"lost, and its look fails too", Fault::afterApplying(Fault::closeConnection()), QStringLiteral("新建团体乙")},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Requests, warnings and faults are left over from the row before and would spoil the
        // exact counts below.
        requestLog().clear();
        warnings.clear();
        faults().clear();
        faults().add(QStringLiteral("/project/group/create"), row.fault, 1);
        // Picks the second row by the start of its name. There the first search after the lost
        // answer fails with 503 as well, so the outcome stays unknown, while a later search has to
        // succeed for the group to be listed.
        const bool lookFails = QByteArray(row.name).startsWith("lost");
        if (lookFails)
            faults().add(QStringLiteral("/project/group/list/search"), Fault::httpStatus(503), 1);
        create(row.title);
        // The warning marks the point where the pane has finished its first attempt to find out
        // what happened.
        ASSERT_TRUE(waitFor([&] { return !warnings.isEmpty(); }, 8000));
        if (!lookFails) {
            EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
            ASSERT_TRUE(waitFor([&] { return listed(row.title) == 1; }, 8000)) << "the pane lists it";
        } else {
            // Still not known: a second 确定 of the name looks before it sends.
            settleRequests(300, 8000);
            // The create is remembered as unsettled. This is what makes the second confirm search
            // for the name before sending anything.
            EXPECT_EQ(WriteRunner::unsettledCreates(), 1);
            create(row.title);
            ASSERT_TRUE(waitFor([&] { return listed(row.title) == 1; }, 8000)) << "the pane lists it";
        }
        settleRequests(300, 8000);
        // In the second row the dialog was confirmed twice, and still only one create request may
        // be in the log.
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/project/group/create")).size(), 1) << "never sent twice";
        EXPECT_EQ(made(row.title), 1);
        EXPECT_EQ(listed(row.title), 1);
        EXPECT_TRUE(bars.isEmpty()) << "never told as failed";
    }
    shot(QStringLiteral("group-pane-created-once.png"));
    delete pane;
}

TEST_F(GroupScreenFixture, CardRenameFiltersAndSendsAsTyped)
{
    open(1318, 720);
    ProjectGroup group;
    // A real row is needed because the rename is sent to the backend at the end of the test.
    group.id = standIn().database()
                   .insert(QStringLiteral("INSERT INTO project_groups (gid, title, settings, create_time, last_update_time)"
                                          " VALUES (?, ?, '{}', 1, 1)"),
                           {mainSession().gid, QStringLiteral("旧名")})
                   .value_or(0);
    group.title = QStringLiteral("旧名");
    // The dialog is opened without a card, with only a parent widget and the group.
    ProjectGroupItem::showRenameDialog(page.get(), group);
    QApplication::processEvents();
    auto *box = page->findChild<QLineEdit *>(QStringLiteral("groupRenameBox"));
    ASSERT_NE(box, nullptr);
    const QList<QPushButton *> confirm =
        page->findChild<QWidget *>(QStringLiteral("groupRenameDialog"))->findChildren<QPushButton *>();
    // The button is looked up by its label among the dialog's buttons; if several matched, the
    // last would be taken.
    QPushButton *ok = nullptr;
    for (QPushButton *b : confirm)
        if (b->text() == QStringLiteral("确定"))
            ok = b;
    ASSERT_NE(ok, nullptr);
    box->setFocus();
    // Three spaces count as no name. The refused confirm leaves the dialog open, which the steps
    // below rely on when they use the same box and button again.
    QTest::keyClicks(box, QStringLiteral("   "));
    ok->click();
    EXPECT_TRUE(takeInfoBars(page.get()).join("|").contains(QStringLiteral("请填写项目名称")));
    box->clear();
    QTest::keyClicks(box, QStringLiteral(" a&b=c/d\\e?f "));
    EXPECT_EQ(box->text(), QStringLiteral(" abcdef "));
    shot(QStringLiteral("group-rename-dialog.png"));
    int updated = 0;
    // Counts only events that carry this group's id in their "value" entry, so an update of
    // another group would not make the test pass.
    const auto id = bus().on(Events::projectGroupUpdated, [&](const QVariant &v) {
        updated += v.toMap().value("value").toLongLong() == group.id;
    });
    ok->click();
    settleRequests(300, 8000);
    // The handler refers to local variables of this test and must be gone before they are.
    bus().off(id);
    // Form encoding writes a space as a plus sign, so "+abcdef+" shows that the name was sent with
    // its outer spaces and not trimmed.
    EXPECT_TRUE(wire(lastRequest(QStringLiteral("/project/group/rename"))).contains("title=+abcdef+"));
    EXPECT_EQ(updated, 1);
}

TEST_F(GroupScreenFixture, GroupPageAndItsDialogs)
{
    open(1318, 720);
    ProjectGroupPage *groupPage = nullptr;
    ASSERT_NO_FATAL_FAILURE(groupPage = openDemoGroup());
    // Taken as a copy because the id is needed again after the page and its controller have been
    // deleted.
    const ProjectGroup group = groupPage->controller()->projectGroup();
    // The controller can be found by others under a tag made from the group id, and it must be the
    // very object the page uses.
    EXPECT_EQ(Registry::shared().find<ProjectGroupDetailController>(Registry::tagFor(QString::number(group.id))),
              groupPage->controller());
    EXPECT_EQ(groupPage->cards().size(), 5);
    EXPECT_TRUE(groupPage->bottomTools()->isVisible());
    EXPECT_TRUE(groupPage->summaryLine()->text().startsWith(QStringLiteral("5个子项目，共")));
    shot(QStringLiteral("group-page-1318.png"));

    // Drops are ignored while a member's page is open.
    bus().emitEvent(Events::projectDetailPageOpen, true);
    requestLog().clear();
    // The temporary folder really exists, so the drop is ignored because of the open member page
    // and not because the path is missing.
    groupPage->dropPaths({QDir::tempPath()});
    QApplication::processEvents();
    // Adds up both ways a drop could show itself, a placeholder screen and a message, and expects
    // neither.
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("screenPlaceholder")).size()
                  + takeInfoBars(page.get()).size(),
              0);
    // The page keeps this state between events, so it is switched back before the rest of the test
    // uses the page.
    bus().emitEvent(Events::projectDetailPageOpen, false);

    const DialogHandle tips = groupPage->showNotCompleteTips(2, 2);
    shot(QStringLiteral("group-not-complete.png"));
    tips.close();
    GroupTagDialog::open(page.get(), 2);
    settleRequests(300, 8000);
    shot(QStringLiteral("group-tag-dialog.png"));
    auto *dialog = page->findChild<GroupTagDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rows().size(), dialog->controller()->tagList().size());
    groupPage->titleBar()->tagsBuilder()->tapAdd();
    settleRequests(300, 8000);
    shot(QStringLiteral("group-tag-picker.png"));
    delete groupPage;
    // The registration ends with the page; otherwise a later lookup by the group id would reach a
    // destroyed controller.
    EXPECT_EQ(Registry::shared().find<ProjectGroupDetailController>(Registry::tagFor(QString::number(group.id))), nullptr);
}

// Every filled cover slot of a group card shows its ground and the photo
// mark until its picture is there; slots past the member count stay empty.
TEST(GroupScreenRules, CoverSlotsShowTheirPlaceholderWhileThePicturesLoad)
{
    // The number of marks follows the members and not the two covers given: one member shows 1
    // mark although two addresses are there, and five members show 3, the number of slots,
    // although the third has no address.
    const struct
    {
        qint64 members;
        int marks;
    } cases[] = {{1, 1}, {2, 2}, {5, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.members);
        QWidget host;
        host.resize(500, 300);
        ProjectGroup group;
        group.id = 5;
        group.title = QStringLiteral("华章中学 毕业照");
        // Addresses nothing answers: the pictures never come.
        group.cover = QStringLiteral("http://127.0.0.1:9/a.jpg,http://127.0.0.1:9/b.jpg");
        group.projectCount = c.members;
        auto *card = new ProjectGroupItem(group, 400, &host);
        host.show();
        QApplication::processEvents();
        int marks = 0;
        // Slots and marks that exist but are hidden are skipped, so the count is what would really
        // be seen.
        for (QWidget *slot : card->findChildren<QWidget *>(QStringLiteral("groupCover"))) {
            auto *mark = slot->findChild<QLabel *>(QStringLiteral("groupCoverPlaceholder"));
            if (!slot->isVisible() || !mark || !mark->isVisible())
                continue;
            // A plain widget with a style sheet paints its background only with this attribute
            // set; without it the slot would have no ground behind the mark.
            EXPECT_TRUE(slot->testAttribute(Qt::WA_StyledBackground)) << "the slot's ground is drawn";
            EXPECT_FALSE(mark->pixmap().isNull());
            EXPECT_TRUE(QRect(QPoint(0, 0), slot->size()).contains(mark->geometry()));
            ++marks;
        }
        EXPECT_EQ(marks, c.marks);
    }
}

// The columns of member cards a person sees: the distinct left edges.
int groupShownColumns(ProjectGroupPage *groupPage)
{
    // Cards in one column share the same left edge, so the size of the set is the number of
    // columns. Positions are mapped to the group page first, because a card's own position is
    // relative to its direct parent. While the page itself is hidden no card is visible and the
    // result is 0.
    QSet<int> lefts;
    for (ProjectItem *card : groupPage->cards())
        if (card->isVisible())
            lefts.insert(card->mapTo(groupPage, QPoint(0, 0)).x());
    return int(lefts.size());
}

// A member's page covers the group page and the group is read again under
// it; back on the group page, the grid has the columns its width allows.
TEST_F(GroupScreenFixture, BackFromAMemberPageTheGridKeepsItsColumns)
{
    open(1318, 720);
    ProjectGroupPage *groupPage = nullptr;
    ASSERT_NO_FATAL_FAILURE(groupPage = openDemoGroup());
    // The pages of the window's stack, as the router holds them.
    auto *stack = new QStackedWidget(page.get());
    stack->setGeometry(0, 0, page->width(), page->height());
    // Adding the page to the stack makes the stack its parent and leaves the size of the page to
    // the stack.
    stack->addWidget(groupPage);
    auto *memberPage = new QWidget;
    stack->addWidget(memberPage);
    stack->show();
    ASSERT_GE(groupPage->cards().size(), 5);
    // The same number that columnsFor gives for a width of 1318. At least five cards are needed to
    // fill that many columns, hence the check above.
    const int expected = 5;
    ASSERT_TRUE(waitFor([&] { return groupShownColumns(groupPage) == expected; }))
        << groupShownColumns(groupPage) << " columns at first";

    bus().emitEvent(Events::projectDetailPageOpen, true);
    stack->setCurrentWidget(memberPage);
    // The members are read again while the group page is hidden behind the other one, so the grid
    // is rebuilt at a moment when it is not on screen.
    groupPage->controller()->loadProjects();
    settleRequests(300, 8000);
    bus().emitEvent(Events::projectDetailPageOpen, false);
    stack->setCurrentWidget(groupPage);
    // Waits instead of checking at once, because the layout may settle only after the page is
    // shown again.
    ASSERT_TRUE(waitFor([&] { return groupShownColumns(groupPage) == expected; }))
        << groupShownColumns(groupPage) << " columns after the member page";
    shot(QStringLiteral("group-page-after-member.png"));
    delete groupPage;
}

// The first read of the members failing, or carrying one member that cannot
// be read, shows the failure with "重新加载", never the empty group with its
// import tile; "栏目管理" never says "尚未创建栏目" over a failed read.
TEST_F(GroupScreenFixture, ReadsThatFailAreNoEmptyGroupAndNoEmptyColumns)
{
    open(1318, 720);
    const auto id = standIn().database().scalar(QStringLiteral("SELECT id FROM project_groups WHERE title = ?"),
                                                {QStringLiteral("华章中学 2026届毕业照")});
    ASSERT_TRUE(id);
    ProjectGroup group;
    group.id = id->toLongLong();
    // The second fault answers with success but carries a member whose id is text and not a
    // number. The readable member beside it must not be shown alone, since the list would then
    // look complete with one member missing.
    const struct
    {
        const char *name;
        Fault fault;
    } rows[] = {{"503", Fault::httpStatus(503)},
                {"one bad member", Fault::successWith(R"([{"id":1,"title":"甲","status":2},{"id":"x"}])")}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        faults().add(QStringLiteral("/project/group/project/list"), row.fault);
        // Built by hand because openDemoGroup waits for the grid, which must not appear here.
        auto *groupPage = new ProjectGroupPage(group, page.get());
        groupPage->setGeometry(0, 0, page->width(), page->height());
        groupPage->show();
        // Waits for loading to end in whatever state, so that a wrong one is reported by the
        // comparison below and not as a timeout.
        ASSERT_TRUE(waitFor([groupPage] { return groupPage->content() != ProjectGroupPage::Content::loading; }, 8000));
        settleRequests(300, 8000);
        EXPECT_EQ(groupPage->content(), ProjectGroupPage::Content::failed);
        auto *failed = groupPage->findChild<ReadFailedView *>(QStringLiteral("groupMembersFailed"));
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(failed->isVisible());
        EXPECT_EQ(failed->text(), QStringLiteral("子项目加载失败"));
        EXPECT_FALSE(failed->reason().isEmpty());
        EXPECT_FALSE(groupPage->summaryLine()->isVisible()) << "no \"0个子项目\"";
        EXPECT_FALSE(groupPage->findChild<QWidget *>(QStringLiteral("groupEmptyTile"))->isVisible());
        shot(QStringLiteral("group-members-failed.png"));
        failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
        ASSERT_TRUE(waitFor([groupPage] { return groupPage->content() == ProjectGroupPage::Content::grid; }, 8000));
        // Five cards after the retry show that the list comes wholly from the new answer, with
        // nothing kept from the failed one.
        EXPECT_EQ(groupPage->cards().size(), 5);
        delete groupPage;
    }

    faults().add(QStringLiteral("/project/group/tag/list"), Fault::httpStatus(503));
    GroupTagDialog::open(page.get(), 2);
    settleRequests(300, 8000);
    auto *dialog = page->findChild<GroupTagDialog *>();
    ASSERT_NE(dialog, nullptr);
    auto *failed = dialog->findChild<ReadFailedView *>(QStringLiteral("groupTagFailed"));
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->isVisible());
    EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("groupTagState"))->isVisible()) << "no \"尚未创建栏目\"";
    shot(QStringLiteral("group-tag-dialog-failed.png"));
    failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
    settleRequests(300, 8000);
    // The same view is asked again, so it has to be hidden after the retry and not deleted.
    EXPECT_FALSE(failed->isVisible());
    EXPECT_EQ(dialog->rows().size(), dialog->controller()->tagList().size());
    // Keeps the comparison above from passing with 0 rows against 0 tags.
    EXPECT_FALSE(dialog->controller()->tagList().isEmpty());
}

// The group pane's column chips as the project pane's: a failed read keeps
// "全部" and the chips read before, and the row says the read failed with
// "重新加载".
TEST_F(GroupScreenFixture, AFailedReadOfTheColumnsKeepsTheChipsAndSaysSo)
{
    store().setValue(StoredKeys::hasShowGroupTips, true);
    open(1318, 720);
    const auto chips = [](QWidget *pane) { return test::shownChipTitles(pane, QStringLiteral("groupTagChip")); };
    const auto note = [](QWidget *pane) { return test::shownTagReadNote(pane); };
    const QString path = QStringLiteral("/project/group/tag/list");
    // Set before the pane is created, so that its first read of the columns is the one that fails.
    faults().add(path, Fault::notJson());
    auto *pane = new ProjectGroupPane(page.get());
    pane->setGeometry(0, 0, page->width(), page->height());
    pane->show();
    ASSERT_TRUE(waitFor([&] { return note(pane) != nullptr; }, 8000));
    // Nothing was read before, so the only chip is the fixed "全部" one.
    EXPECT_EQ(chips(pane), QStringList{QStringLiteral("全部")});
    EXPECT_EQ(note(pane)->text(), QStringLiteral("栏目读取失败：") + CallStatus::malformedMessage());
    auto *again = pane->findChild<QPushButton *>(QStringLiteral("tagBarRetry"));
    ASSERT_TRUE(again && again->isVisible());
    again->click();
    // Both conditions are needed: the note must be gone and there must be chips besides "全部",
    // otherwise an empty answer would pass as well.
    ASSERT_TRUE(waitFor([&] { return note(pane) == nullptr && chips(pane).size() > 1; }, 8000));
    const QStringList shown = chips(pane);
    EXPECT_EQ(shown.first(), QStringLiteral("全部"));

    // This time the read fails after a good one. The chips remembered above must stay exactly as
    // they were, in the same order, with only the note added.
    faults().add(path, Fault::httpStatus(503));
    pane->controller()->loadProjectGroupTagList();
    ASSERT_TRUE(waitFor([&] { return note(pane) != nullptr; }, 8000));
    EXPECT_EQ(chips(pane), shown);
    EXPECT_EQ(note(pane)->text(), QStringLiteral("栏目读取失败：系统繁忙"));
    delete pane;
}

// A group's 添加 under its columns opens no new-column editor while the
// columns could not be read: the failure is told and they are read again;
// once they answer, the picker opens.
TEST_F(GroupScreenFixture, AFailedReadOfTheGroupsColumnsOpensNoEditor)
{
    open(1318, 720);
    const QString path = QStringLiteral("/project/group/tag/list/use");
    faults().add(path, Fault::httpStatus(503));
    // The page still reaches its grid although the read of its columns fails; the two reads do not
    // depend on each other.
    ProjectGroupPage *groupPage = openDemoGroup();
    auto *tags = groupPage->findChild<GroupTagsBuilder *>();
    ASSERT_NE(tags, nullptr);
    EXPECT_TRUE(tags->tagsForUse().isEmpty());
    EXPECT_EQ(test::seenInfoBarTexts(page.get()), QStringList{QStringLiteral("失败：|系统繁忙")});

    // Valid JSON but an object where the list is expected. It has to count as a malformed answer
    // and not as a group without columns, which would invite the user to create one.
    faults().add(path, Fault::successWith(R"({"list": []})"));
    tags->tapAdd();
    settleRequests(300, 8000);
    EXPECT_FALSE(tags->flyout());
    EXPECT_TRUE(page->findChildren<ProjectGroupTagEditDialog *>().isEmpty());
    EXPECT_TRUE(test::seenInfoBarTexts(page.get()).contains(QStringLiteral("失败：|") + CallStatus::malformedMessage()));

    // No fault is left, so this press reads the columns successfully and opens the picker at the
    // same go.
    tags->tapAdd();
    ASSERT_TRUE(waitFor([&] { return tags->flyout() != nullptr; }, 8000));
    EXPECT_FALSE(tags->tagsForUse().isEmpty());
    EXPECT_TRUE(page->findChildren<ProjectGroupTagEditDialog *>().isEmpty());
    delete groupPage;
}

// A member who may only look (13700000000's role: no "manageProject") opens
// no column editor from the group's bar, attaches and removes no column:
// each press is refused as on the project page, and nothing is sent.
TEST_F(GroupScreenFixture, AMemberWhoMayOnlyLookOpensNoColumnEditor)
{
    open(1318, 720);
    ProjectGroupPage *groupPage = openDemoGroup();
    auto *tags = groupPage->findChild<GroupTagsBuilder *>();
    ASSERT_NE(tags, nullptr);
    // The columns must have been read before permissions are taken away, or the picker might stay
    // closed because of the read and not because of the missing right.
    ASSERT_TRUE(waitFor([&] { return !tags->tagsForUse().isEmpty(); }, 8000));
    groupPage->controller()->setPermissionTest([](PermissionKey) { return false; });
    const QString refused = QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员");

    tags->tapAdd();
    // The picker itself still opens; only the actions inside it are refused.
    ASSERT_TRUE(waitFor([&] { return tags->flyout() != nullptr; }, 8000));
    auto *create = tags->flyout()->findChild<QPushButton *>(QStringLiteral("groupTagCreateLink"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(test::seenByUser(create));
    takeInfoBars(page.get());
    // Emptied once here and not again, so the check at the end covers both the press on the create
    // link and the attempt to attach a column.
    requestLog().clear();
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return test::seenInfoBarTexts(page.get()).contains(refused); }, 8000));
    EXPECT_TRUE(page->findChildren<ProjectGroupTagEditDialog *>().isEmpty());

    const QList<qint64> before = tags->selectedTagIds();
    // Both lists leave out the attached tags, so the first entry is one that is not attached yet.
    const QList<ProjectGroupTag> offered = tags->frequent() + tags->others();
    ASSERT_FALSE(offered.isEmpty());
    tags->selectTag(offered.first());
    settleRequests(300, 8000);
    EXPECT_EQ(tags->selectedTagIds(), before) << "the chip is not shown as attached";
    // The shown selection and the controller's group are checked separately, since a refused
    // change could remain in either of them.
    EXPECT_EQ(groupPage->controller()->projectGroup().groupTags.size(), before.size());
    EXPECT_TRUE(requestLog().all().isEmpty());
    delete groupPage;
}

// "直接创建": the member's name box drops what no member name holds, and
// its common-name list never covers "确定".
TEST_F(GroupScreenFixture, MemberCreateDialogKeepsNamesClean)
{
    open(1318, 720);
    // Setting the project group makes the dialog create a member of that group. No row with this
    // id is needed because nothing is confirmed.
    ProjectCreateOptions options;
    options.type = 1;
    ProjectGroup group;
    group.id = 1;
    options.projectGroup = group;
    // The names are stored as one string separated by commas. The five of them share their first
    // character, so typing it must suggest them all.
    store().setValue(StoredKeys::commonProjectTitles, std::string("张三,张三丰,张三李,张三王,张三赵"));
    ProjectCreateDialog::open(page.get(), options, {});
    QApplication::processEvents();
    auto *body = page->findChild<ProjectCreateDialog *>();
    ASSERT_NE(body, nullptr);
    QLineEdit *box = body->nameBox();
    box->setFocus();
    // The comma is dropped along with & / and ?, which matches a store where commas separate the
    // names.
    QTest::keyClicks(box, QStringLiteral("a,b&c/d?e"));
    EXPECT_EQ(box->text(), QStringLiteral("abcde"));
    box->clear();
    // The event is built by hand because the character has no key code of its own. The text it
    // carries is what the line edit inserts.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("张")); // no ASCII key
    QApplication::sendEvent(box, &typed);
    QApplication::processEvents();
    auto *list = body->findChild<QWidget *>(QStringLiteral("suggestionList"));
    auto *confirm = body->findChild<QPushButton *>(QStringLiteral("projectCreateConfirm"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(list->isVisible());
    // Both rectangles are mapped to the dialog body, since positions relative to different parents
    // could not be compared.
    const QRect shown(list->mapTo(body, QPoint(0, 0)), list->size());
    const QRect button(confirm->mapTo(body, QPoint(0, 0)), confirm->size());
    // Five rows of 34 pixels make 170, so a lower list would cut off at least part of a name.
    EXPECT_GE(shown.height(), 5 * 34) << "all five names in view";
    EXPECT_FALSE(shown.intersects(button)) << "the list covers 确定";
    EXPECT_TRUE(confirm->isVisible());
    shot(QStringLiteral("member-create-suggestions.png"));
}

TEST_F(GroupScreenFixture, RefusalsOnTheGroupPageShowOnIt)
{
    // The group page is pushed over the home page, as in the application:
    // a refusal of one of its tools must show on it, not on the home page
    // behind it.
    open(1318, 720);
    auto *stack = new QStackedWidget(page.get());
    stack->setGeometry(0, 0, 1318, 720);
    stack->show();
    // Lives on the stack of this test while a pointer to it is shared, so the pointer has to be
    // cleared before the test returns.
    Router router(stack);
    router.addRoute(QStringLiteral("home"), QStringLiteral("/home"), [](const QVariantMap &) { return new QWidget; });
    // The group travels to the page inside the arguments as a variant, and the page is built from
    // what is taken out again.
    router.addRoute(ProjectGroupPage::routeName(), QStringLiteral("/group"), [](const QVariantMap &arguments) {
        return new ProjectGroupPage(arguments.value(ProjectGroupPage::groupArgument()).value<ProjectGroup>());
    });
    Router::setShared(&router);
    router.push(QStringLiteral("home"));
    QWidget *home = router.currentPage();
    // The context deliberately stays on the home page after the push. A refusal that used it
    // blindly would appear on the page behind and be caught below.
    ViewUtil::setGlobalContext(home);
    const auto id = standIn().database().scalar(QStringLiteral("SELECT id FROM project_groups WHERE title = ?"),
                                                {QStringLiteral("华章中学 2026届毕业照")});
    ASSERT_TRUE(id);
    ProjectGroup group;
    group.id = id->toLongLong();
    group.title = QStringLiteral("华章中学 2026届毕业照");
    ASSERT_TRUE(ProjectGroupPage::open(group));
    auto *groupPage = qobject_cast<ProjectGroupPage *>(router.currentPage());
    ASSERT_NE(groupPage, nullptr);
    ASSERT_TRUE(waitFor([groupPage] { return groupPage->content() == ProjectGroupPage::Content::grid; }, 8000));
    groupPage->controller()->setPermissionTest([](PermissionKey) { return false; });
    // Clears earlier messages from the whole window, so that the single one expected afterwards
    // comes from the press on the export button.
    takeInfoBars(page.get());
    groupPage->findChild<QPushButton *>(QStringLiteral("groupExcelButton"))->click();
    QApplication::processEvents();
    const QStringList shown = takeInfoBars(groupPage);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("抱歉：|"))) << shown.first().toStdString();
    EXPECT_TRUE(takeInfoBars(home).isEmpty());
    // The pages are taken off while the router still exists and is still shared.
    while (router.canPop())
        router.pop();
    QApplication::processEvents();
    // Objects released with deleteLater are destroyed by this event, which processEvents does not
    // deliver outside a running event loop. Sending it here destroys them before the router goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Router::setShared(nullptr);
}

TEST_F(GroupScreenFixture, TipsOnceAndOnlyWhileShown)
{
    open(1318, 720);
    auto *pane = new ProjectGroupPane(page.get());
    pane->setGeometry(0, 0, 1318, 720);
    pane->show();
    // The flag is set when the pane is shown, before the dialog is waited for, so closing the
    // program early does not bring the welcome back.
    EXPECT_TRUE(store().value(StoredKeys::hasShowGroupTips).get<bool>()) << "written at once";
    ASSERT_TRUE(waitFor([this] { return page->findChild<QWidget *>(QStringLiteral("groupTipsDialog")) != nullptr; }, 2000));
    auto *dialog = page->findChild<QWidget *>(QStringLiteral("groupTipsDialog"));
    // Its picture is drawn from the pane's own illustration, inside the frame.
    auto *picture = dialog->findChild<QSvgWidget *>(QStringLiteral("groupTipsPicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->renderer()->isValid()) << "the illustration was found and read";
    // The helper answers with an empty text when the picture lies within the dialog.
    EXPECT_EQ(test::outside(picture, dialog), "");
    EXPECT_TRUE(page->rect().contains(test::rectIn(dialog, page.get()))) << "the whole welcome in the window";
    shot(QStringLiteral("group-tips.png"));
    // It belongs to its pane: another pane chosen (this one hidden) closes it.
    pane->hide();
    ASSERT_TRUE(waitFor([this] { return page->findChildren<QWidget *>(QStringLiteral("groupTipsDialog")).isEmpty(); }))
        << "the welcome stayed over another pane";
    delete pane;
    auto *again = new ProjectGroupPane(page.get());
    again->show();
    // The welcome may appear with a delay, so its absence proves something only after some time
    // has passed.
    test::letTimersPass(500);
    EXPECT_TRUE(page->findChildren<QWidget *>(QStringLiteral("groupTipsDialog")).isEmpty()) << "not a second time";
    delete again;
}

// Return answers the welcome's one button; once it is gone nothing of it
// is left over the window: the next click reaches what lies under it.
TEST_F(GroupScreenFixture, TipsCloseWithReturnAndLeaveTheNextClickToThePage)
{
    open(1318, 720);
    auto *pane = new ProjectGroupPane(page.get());
    // The pane leaves the left 200 pixels free. The button beside it covers x from 20 to 170 and
    // is not part of the pane, so only something lying over the whole window could block it.
    pane->setGeometry(200, 0, 1118, 720);
    pane->show();
    auto *beside = new QPushButton(QStringLiteral("标准选片"), page.get());
    beside->setGeometry(20, 300, 150, 36);
    beside->show();
    int clicks = 0;
    QObject::connect(beside, &QPushButton::clicked, beside, [&clicks] { ++clicks; });
    ASSERT_TRUE(waitFor([this] { return page->findChild<QWidget *>(QStringLiteral("groupTipsDialog")) != nullptr; }, 2000));
    QWidget *focused = QApplication::focusWidget();
    QWidget *tips = page->findChild<QWidget *>(QStringLiteral("groupTipsDialog"));
    // The focus may be on the dialog or on something inside it. Either way Return reaches the
    // button without a click first.
    ASSERT_TRUE(focused && (focused == tips || tips->isAncestorOf(focused))) << "the welcome has not the focus";
    QTest::keyClick(focused, Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return page->findChildren<QWidget *>(QStringLiteral("groupTipsDialog")).isEmpty(); }))
        << "Return left the welcome open";
    // Lets the deferred deletion happen now, so that a leftover layer found below is one that
    // really stayed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPoint at = beside->mapTo(page->window(), beside->rect().center());
    // Gives the deepest child at that point, which would be the covering layer if one were still
    // there. A child of the button is accepted too.
    QWidget *under = page->window()->childAt(at);
    EXPECT_TRUE(under == beside || beside->isAncestorOf(under)) << (under ? under->metaObject()->className() : "nothing");
    // The click is sent to the window and not to the button, so it goes to whatever lies on top at
    // that point. A click sent straight to the button would succeed even under a cover.
    QTest::mouseClick(page->window()->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1) << "the first click after the welcome went elsewhere";
    delete pane;
}

TEST_F(GroupScreenFixture, TitleBarShowsItsMarkAndReadableRemoveButtons)
{
    open(1318, 720);
    ProjectGroupPage *groupPage = nullptr;
    ASSERT_NO_FATAL_FAILURE(groupPage = openDemoGroup());
    GroupTitleBar *bar = groupPage->titleBar();

    // The WeChat mark on the accent button stands out from the button.
    auto *send = bar->findChild<QPushButton *>(QStringLiteral("groupSendButton"));
    ASSERT_NE(send, nullptr);
    // Drawn at the size the button uses and converted to a format with an alpha value in each
    // pixel, so that transparent parts can be told from drawn ones.
    const QImage mark = send->icon().pixmap(send->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor ground = Theme::accent();
    int seen = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x) {
            const QColor c = mark.pixelColor(x, y);
            // Adds up the differences of the three channels, from 0 to 765. For example, white on
            // a ground of 0, 120, 200 gives 255 + 135 + 55 = 445 and counts. Pixels with an alpha
            // of 200 or less, such as soft edges, are left out.
            const int contrast = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                                 + std::abs(c.blue() - ground.blue());
            seen += c.alpha() > 200 && contrast > 200;
        }
    EXPECT_GT(seen, 20) << "the mark is drawn in a colour that shows on the accent";

    // Each attached tag's remove button is whole, at its chip's top right
    // corner, and shows a light cross on its disc.
    const QList<TagRemoveButton *> removers = bar->findChildren<TagRemoveButton *>();
    ASSERT_FALSE(removers.isEmpty()) << "the demo group has a tag attached";
    for (TagRemoveButton *remove : removers) {
        EXPECT_EQ(test::outside(remove, bar), "");
        // The chip is looked up under the button's own parent, so each button is compared with the
        // chip it belongs to.
        auto *chip = remove->parentWidget()->findChild<ProjectGroupTagItem *>();
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(test::outside(chip, bar), "");
        const QRect chipAt = test::rectIn(chip, bar);
        const QRect removeAt = test::rectIn(remove, bar);
        EXPECT_TRUE(removeAt.intersects(chipAt) && removeAt.center().x() > chipAt.right() - 10
                    && removeAt.center().y() < chipAt.top() + 4)
            << "on the chip's top right corner";
        const QImage drawn = remove->grab().toImage();
        const QColor middle = drawn.pixelColor(drawn.rect().center());
        EXPECT_GT(middle.lightness(), 200) << "the cross crosses the middle";
        // Three pixels from the left edge at half height the arms of the cross do not reach, so
        // this samples the disc alone.
        const QColor disc = drawn.pixelColor(3, drawn.height() / 2);
        EXPECT_LT(disc.lightness(), 150) << "on a darker disc";
    }
    shot(QStringLiteral("group-title-bar.png"));
    delete groupPage;
}

} // namespace
} // namespace vantrel::standin
