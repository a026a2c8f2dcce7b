/*
 * Checks the picked photos of a project at three levels: pure rules over lists of picks, files
 * written to a temporary folder and read back, and the picks tab driven inside a project page. The
 * small helpers turn tallies, picks and sheets into plain strings, so one comparison covers
 * content and order together. The tab tests open the page through a shared fixture, wait for the
 * read to end, then act on the controller and compare its state, the request log and the notices
 * shown. Notices and logged requests pile up between steps, so a test empties them before the step
 * it measures.
 */
#include "project/project_page_fixture.h"

#include "controller/photo/pick_export.h"
#include "controller/photo/selected_controller.h"
#include "page/photo/photo_grid_view.h"
#include "page/photo/selected_pane.h"
#include "page/photo/user_photos_dialog.h"
#include "platform/platform_services.h"
#include "support/fake_file_dialogs.h"
#include "support/shown_bars.h"
#include "utils/xlsx/xlsx_reader.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// Builds a pick from the few fields that tallies and exports read. Tags and remark are optional so
// that a test can tell a missing value from an empty string; both forms occur below and have to
// behave alike.
PhotoRecordPtr picksRecord(qint64 id, const QString &name, std::optional<QString> tags, std::optional<QString> remark = {})
{
    PhotoDraft d;
    d.id = id;
    d.originalName = name;
    d.status = 1;
    d.tags = std::move(tags);
    d.remark = std::move(remark);
    return makePhotoRecord(std::move(d));
}

// Gives "name:count" pairs in list order, so comparing the text also checks the order of the
// tally.
QString picksTallyText(const QList<SelectedProjectSettingTag> &tally)
{
    QStringList parts;
    for (const SelectedProjectSettingTag &t : tally)
        parts << t.name + QLatin1Char(':') + QString::number(t.selectedCount);
    return parts.join(QLatin1Char(' '));
}

// Keeps the order of the records. An empty list gives an empty string, which compares equal to the
// default QString() of the rows that expect no pick.
QString picksIds(const PhotoRecords &records)
{
    QStringList ids;
    for (const PhotoRecordPtr &r : records)
        ids << QString::number(photoOf(*r).id);
    return ids.join(QLatin1Char(','));
}

// The cells of the first sheet as "A1=text" (a non-text cell is marked "!").
QStringList picksCells(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker in place of cells, so the caller's comparison
    // fails and prints the cause.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    const XlsxReader::Book book = XlsxReader::read(file.readAll(), {});
    if (book.sheets.isEmpty())
        return {QStringLiteral("<no sheet>")};
    QStringList cells;
    // Only cells present in the sheet are listed, so a blank cell shows as a gap in the names.
    // Column 0 becomes A and column 2 becomes C; the sum on the letter holds for the first 26
    // columns only, while the row number is used as the reader gives it.
    for (const XlsxReader::Row &row : book.sheets.first().rows)
        for (const XlsxReader::Cell &cell : row.cells)
            cells << QString(QChar('A' + cell.column)) + QString::number(row.number)
                         + (cell.kind == XlsxReader::Kind::text ? QStringLiteral("=") : QStringLiteral("!=")) + cell.value;
    return cells;
}

// The first pick names its tag twice and adds 2, the third adds 1 more, which makes 3. The second
// and fourth picks, with missing and empty tags, add nothing. The names come out in the order they
// are first met, not sorted.
TEST(PicksTally, CountsEveryNamingInFirstOrderAndFiltersEachPickOnce)
{
    const PhotoRecords picks{picksRecord(1, "a", QStringLiteral("精修,精修")), picksRecord(2, "b", std::nullopt),
                             picksRecord(3, "c", QStringLiteral("放大,精修")), picksRecord(4, "d", QString()),
                             picksRecord(5, "e", QStringLiteral("调色"))};
    EXPECT_EQ(picksTallyText(SelectedController::tally(picks)), QStringLiteral("精修:3 放大:1 调色:1"));
    struct Row
    {
        QString tag;
        QString ids;
    };
    // The first row lets every pick through, those without tags included. The other rows compare
    // whole names, and a pick comes out once however often it carries the tag.
    const Row rows[] = {
        {QStringLiteral("全部"), QStringLiteral("1,2,3,4,5")},
        {QStringLiteral("精修"), QStringLiteral("1,3")}, // named twice on 1, shown once
        {QStringLiteral("放大"), QStringLiteral("3")},
        {QStringLiteral("精"), QString()}, // whole names only
        {QStringLiteral("无此标签"), QString()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(picksIds(SelectedController::filter(picks, row.tag)), row.ids) << row.tag.toStdString();
}

// The space, the slash and the colon are dropped from the title, while the underscore, the hyphen
// and the dot stay. The time follows after an underscore, and the kind decides the extension.
TEST(PickExportFiles, NamesCarryTheCleanedTitleAndTheTime)
{
    EXPECT_EQ(PickExport::fileName(QStringLiteral("周小姐 婚纱/照:2026"), 1765000000123, PickExport::Kind::excel),
              QStringLiteral("周小姐婚纱照2026_1765000000123.xlsx"));
    EXPECT_EQ(PickExport::fileName(QStringLiteral("a_b-c.d"), 5, PickExport::Kind::txt), QStringLiteral("a_b-c.d_5.txt"));
}

TEST(PickExportFiles, SheetAndTextReadBackExactly)
{
    QTemporaryDir dir;
    const PhotoRecords picks{picksRecord(1, QStringLiteral("婚纱_01.jpg"), QStringLiteral("精修,放大"),
                                         QStringLiteral("去掉路人, \"自然\"\n第二行")),
                             picksRecord(2, QStringLiteral("IMG_2.JPG"), std::nullopt, std::nullopt),
                             picksRecord(3, QStringLiteral("3,4.jpg"), QString(), QStringLiteral("=SUM(A1:A9)"))};
    const QString sheet = dir.filePath(QStringLiteral("picks.xlsx"));
    ASSERT_TRUE(PickExport::write(PickExport::Kind::excel, picks, sheet).ok);
    // Missing and empty tags both leave no cell: there is neither a B3 nor a B4. In
    // "C4==SUM(A1:A9)" the first equals sign is the separator of picksCells and the second belongs
    // to the remark, which shows that text looking like a formula is stored as text.
    EXPECT_EQ(picksCells(sheet),
              (QStringList{"A1=文件名", "B1=标记", "C1=备注", "A2=婚纱_01.jpg", "B2=精修,放大", "C2=去掉路人, \"自然\"\n第二行",
                           "A3=IMG_2.JPG", "A4=3,4.jpg", "C4==SUM(A1:A9)"}));
    const QString text = dir.filePath(QStringLiteral("picks.txt"));
    ASSERT_TRUE(PickExport::write(PickExport::Kind::txt, picks, text).ok);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The names are joined by bare commas as UTF-8, without quotes, a header or a line end. A name
    // that holds a comma itself goes in unchanged.
    EXPECT_EQ(file.readAll(), QStringLiteral("婚纱_01.jpg,IMG_2.JPG,3,4.jpg").toUtf8());
    // No pick: the header row alone, an empty list.
    ASSERT_TRUE(PickExport::write(PickExport::Kind::excel, {}, sheet).ok);
    // The same path was written before with three picks, so finding the header alone also shows
    // that a write replaces the earlier file instead of adding to it.
    EXPECT_EQ(picksCells(sheet), (QStringList{"A1=文件名", "B1=标记", "C1=备注"}));
}

TEST(PickExportFiles, AFailedWriteReportsAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    const PhotoRecords picks{picksRecord(1, QStringLiteral("a.jpg"), std::nullopt)};
    // A folder that is not there, and a target that is a folder.
    const QString missing = dir.filePath(QStringLiteral("gone/picks"));
    // The targets exist as folders under the very names the writer is given, so opening them as
    // files has to fail for both kinds.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.txt")));
    for (PickExport::Kind kind : {PickExport::Kind::excel, PickExport::Kind::txt}) {
        // The parent folder does not exist. The write has to report this with a text, and the
        // listing at the end shows that it did not create the folder on its own.
        const PickExport::Outcome lost = PickExport::write(kind, picks, missing);
        EXPECT_FALSE(lost.ok);
        EXPECT_FALSE(lost.error.isEmpty());
        const QString taken = dir.filePath(kind == PickExport::Kind::excel ? "taken.xlsx" : "taken.txt");
        EXPECT_FALSE(PickExport::write(kind, picks, taken).ok);
        EXPECT_TRUE(QFileInfo(taken).isDir());
    }
    // Hidden entries are listed as well, so a temporary file left by one of the four failed writes
    // would show up here. The default order of the listing is by name, which puts the txt entry
    // first.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"taken.txt", "taken.xlsx"}));
}

// The project page of the seeded project of 120 picks, the picks tab on view.
class PicksTabTest : public ProjectPageFixture
{
protected:
    // A fatal failure in the base set-up only leaves that function, so it is checked here before
    // going on.
    void SetUp() override
    {
        ProjectPageFixture::SetUp();
        if (HasFatalFailure())
            return;
        install = std::make_unique<FakeFileDialogsInstall>();
    }
    // Runs in the reverse order of SetUp: the base fixture is torn down while the fake file
    // dialogs are still installed, and they are removed last.
    void TearDown() override
    {
        ProjectPageFixture::TearDown();
        install.reset();
    }

    // Opens the page, switches to the picks tab and waits until its read has ended. The result is
    // null when the page did not open or holds no such pane, so callers assert on it first. The
    // pane may also be in a failed state, since the wait only asks that loading is over.
    SelectedPane *openPicks(const Project &project)
    {
        ProjectPage *page = openAllowedPage(project);
        if (!page)
            return nullptr;
        page->controller()->changeIndex(1);
        settle();
        auto *pane = page->findChild<SelectedPane *>();
        // A loaded machine can take longer than the quiet spell to answer.
        if (pane) {
            EXPECT_TRUE(waitFor([pane] { return pane->state() != QStringLiteral("loading"); }, 10000));
        }
        // The test reads the list of refused keys at each call through the fixture, so a test can
        // change that list after the pane is open and the next check follows it.
        if (pane && pane->controller())
            pane->controller()->setPermissionTest([this](PermissionKey key) { return !refused.contains(key.toString()); });
        return pane;
    }
    Project picked() { return seededProject(QStringLiteral("周小姐 婚纱照（120张已选）")); }

    // Stands in for the system's file dialogs from SetUp to TearDown. A test queues the answer
    // here before the export that will ask for it.
    std::unique_ptr<FakeFileDialogsInstall> install;
    // Permission keys to refuse, by their text. An empty list permits everything, which is the
    // state each test starts in.
    QStringList refused;
};

TEST_F(PicksTabTest, ReadsEveryPickAtOnceTalliesAndFiltersByTag)
{
    SelectedPane *pane = openPicks(picked());
    ASSERT_TRUE(pane);
    SelectedController *c = pane->controller();
    const QList<LoggedRequest> lists = requestLog().forPath(QStringLiteral("/photo/draft/list/select"));
    // One request with a limit of 9999 brings all 120 picks, so the tally and the filter work on
    // the full list and need no further read.
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(fieldOf(lists.first(), QStringLiteral("limit")), QStringLiteral("9999"));
    EXPECT_EQ(fieldOf(lists.first(), QStringLiteral("offset")), QStringLiteral("0"));
    EXPECT_EQ(c->count(), 120);
    EXPECT_EQ(pane->state(), QStringLiteral("grid"));
    // "精修,精修" on the first pick counts twice.
    ASSERT_FALSE(c->tagCounts().isEmpty());
    EXPECT_EQ(c->tagCounts().first().name, QStringLiteral("精修"));
    // The counts add up to 122 for 120 picks because they count namings, not photos.
    EXPECT_EQ(picksTallyText(c->tagCounts()), QStringLiteral("精修:50 放大:48 调色:24"));
    // One item more than the three names in the tally.
    EXPECT_EQ(pane->findChildren<ProjectSettingTagItem *>().size(), 4);

    c->select(0);
    // Kept to compare with later: position 0 of the filtered list has to be a different photo from
    // position 0 of the full list.
    const qint64 first = c->selectedIds().first();
    c->changeTag(QStringLiteral("调色"));
    EXPECT_EQ(c->count(), 24);
    EXPECT_TRUE(c->selectedIds().isEmpty());
    EXPECT_EQ(c->drawerIndex(), 0);
    // A pick read again stays selected.
    c->select(0);
    const qint64 id = c->selectedIds().first();
    // The event makes the tab read this pick again. The selection is compared by id afterwards, so
    // it has to survive the record being replaced.
    bus().emitEvent(Events::itemUpdated, id);
    settle();
    EXPECT_EQ(c->selectedIds(), QList<qint64>{id});
    EXPECT_NE(first, id);
    savePng(pane->window(), QStringLiteral("picks_tab"));
}

// Three exports run in turn on the same pane: one that succeeds, one that is cancelled and one
// that fails. Each needs its own queued answer, added before the call.
TEST_F(PicksTabTest, ExportsTheShownPicksAndSaysSavedAfterTheDialogCloses)
{
    SelectedPane *pane = openPicks(picked());
    ASSERT_TRUE(pane);
    SelectedController *c = pane->controller();
    // The filter is set before the export, so the sheet must hold the 24 picks on view and not all
    // 120.
    c->changeTag(QStringLiteral("调色"));
    QTemporaryDir dir;
    const QString sheet = dir.filePath(QStringLiteral("out.xlsx"));
    install->dialogs()->addSaveAnswer(sheet);
    takeInfoBars();
    c->exportExcel(pane);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(sheet); }));
    QStringList saved;
    // Taking the notices empties them, so each poll adds what it took to the list; otherwise the
    // text that ended the wait would be lost to the comparison below.
    ASSERT_TRUE(waitFor([&] { return !(saved += takeInfoBars()).isEmpty(); }));
    EXPECT_EQ(saved, QStringList{QStringLiteral("|已保存")});
    const QStringList cells = picksCells(sheet);
    EXPECT_EQ(cells.mid(0, 3), (QStringList{"A1=文件名", "B1=标记", "C1=备注"}));
    // The 24 picks tagged "调色", each as stored, every cell a string.
    EXPECT_EQ(cells.filter(QRegularExpression(QStringLiteral("^B\\d+=调色$"))).size(), 24);
    EXPECT_TRUE(cells.filter(QStringLiteral("!=")).isEmpty());
    EXPECT_TRUE(cells.contains(QStringLiteral("C2=第一行\n第二行：裙摆拉长")));
    // Read before the next export, while the last recorded call is still the one for the sheet.
    // The suggested name begins with the project title without its space and its brackets.
    const SaveLocationOptions asked = install->dialogs()->saveLocationCalls().last();
    EXPECT_TRUE(asked.suggestedName.startsWith(QStringLiteral("周小姐婚纱照120张已选_")));
    EXPECT_TRUE(asked.suggestedName.endsWith(QStringLiteral(".xlsx")));

    // Cancelled: nothing written, nothing said.
    install->dialogs()->addSaveAnswer(QString());
    c->exportTxt(pane);
    // A cancelled export gives no signal to wait for, so a fixed time passes before the test
    // checks that nothing happened.
    test::letTimersPass(500);
    EXPECT_TRUE(takeInfoBars().isEmpty());
    EXPECT_FALSE(topDialog(pane));

    // A place that cannot be written: the loading dialog goes, "失败：" shows.
    install->dialogs()->addSaveAnswer(dir.filePath(QStringLiteral("missing/out.txt")));
    c->exportTxt(pane);
    QStringList failed;
    ASSERT_TRUE(waitFor([&] { return !(failed += takeInfoBars()).isEmpty(); }));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith(QStringLiteral("失败：|")));
    EXPECT_FALSE(topDialog(pane));
}

// Each row may break several conditions at once, and the single notice tells which one is tested
// first: the permission, then the status, then the count. The first row breaks all three and shows
// only the refusal; the second breaks two and shows the one about the status. Statuses 3 and 4 get
// past the status check.
TEST_F(PicksTabTest, ToolBarChecksInOrder)
{
    SelectedPane *pane = openPicks(picked());
    ASSERT_TRUE(pane);
    SelectedController *c = pane->controller();
    // The tab's checks read status and count from the project held by this controller, so setting
    // a changed copy here is enough to steer them without a request.
    ProjectDetailController *detail = controllerOf(c->pid());
    const Project original = detail->project();
    struct Row
    {
        bool permitted;
        qint64 status;
        qint64 count;
        SelectedController::Tool tool;
        QString bar; // empty: the tool runs
    };
    const QString refusal = QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员");
    const Row rows[] = {
        {false, 2, 0, SelectedController::Tool::exportTxt, refusal},
        {true, 2, 0, SelectedController::Tool::exportExcel, QStringLiteral("客户尚未提交选片，请待客户提交再进行导出|")},
        {true, 1, 5, SelectedController::Tool::extract, QStringLiteral("客户尚未提交选片，请待客户提交再进行分片|")},
        {true, 3, 0, SelectedController::Tool::extract, QStringLiteral("没有需要分片的照片|")},
        {true, 4, 0, SelectedController::Tool::exportTxt, QStringLiteral("没有需要分片的照片|")},
        {true, 3, 1, SelectedController::Tool::exportExcel, QString()},
    };
    for (const Row &row : rows) {
        refused = row.permitted ? QStringList() : QStringList{QStringLiteral("filterPhoto")};
        // Each row starts from the untouched copy, so no value leaks from one row into the next.
        Project p = original;
        p.status = row.status;
        p.draftPhotoSelectCount = row.count;
        detail->setProject(p);
        takeInfoBars();
        EXPECT_EQ(c->checkTool(row.tool), row.bar.isEmpty());
        EXPECT_EQ(takeInfoBars(), row.bar.isEmpty() ? QStringList() : QStringList{row.bar}) << row.status;
    }
}

TEST_F(PicksTabTest, MustPickNeedsThePermissionAndKeepsTheGridAsItWas)
{
    SelectedPane *pane = openPicks(picked());
    ASSERT_TRUE(pane);
    SelectedController *c = pane->controller();
    c->select(1);
    ASSERT_EQ(c->selectedIds().size(), 1);
    refused = QStringList{QStringLiteral("manageDraft")};
    takeInfoBars();
    // From here on the log holds only what this test causes. The refused calls must add nothing,
    // so the read counted after the permitted lock can be expected to be exactly one.
    requestLog().clear();
    EXPECT_FALSE(c->allowed(PermissionKeys::manageDraft));
    EXPECT_EQ(takeInfoBars().size(), 1);
    c->lockPhotos();
    c->setCover();
    settle();
    // Refused: nothing sent (the same refusal bar is not shown twice at once).
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/draft/lock")) + requestsTo(QStringLiteral("/project/cover/set")), 0);

    refused.clear();
    const qint64 id = c->selectedIds().first();
    // The position is noted before the write, to show that reading the picks again does not move
    // the photo.
    const int at = c->indexOfId(id);
    c->lockPhotos();
    settle();
    EXPECT_EQ(fieldOf(lastRequest(QStringLiteral("/photo/draft/lock")), QStringLiteral("ids")), QString::number(id));
    // The grid keeps its order and its selection; the picks and the counts
    // beside them are read again once the write has ended.
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/draft/list/select")), 1);
    EXPECT_GE(requestsTo(QStringLiteral("/project/info")), 1);
    EXPECT_EQ(c->selectedIds(), QList<qint64>{id});
    EXPECT_EQ(c->indexOfId(id), at);
    EXPECT_EQ(draftOf(*c->photos().at(at))->lockStatus, 1);
}

} // namespace
} // namespace vantrel::standin

namespace vantrel::standin {
namespace {

// The 1200 picks arrive as 1000 and then 200, so the second request starts at offset 1000 and no
// third one follows.
TEST_F(PicksTabTest, OneCustomersPicksAreReadPageByPageAndAllShown)
{
    const Project project = seededProject(QStringLiteral("许小姐 毕业照（1200张已选）"));
    UserProject customer;
    customer.user.id = 30503;
    customer.user.nickname = QStringLiteral("许小姐");
    requestLog().clear();
    UserPhotosDialog::open(window.get(), project, customer);
    auto *dialog = window->findChild<UserPhotosDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->state(), QStringLiteral("loading"));
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }, 10000));
    EXPECT_EQ(dialog->photos().size(), 1200);
    const QList<LoggedRequest> pages = requestLog().forPath(QStringLiteral("/photo/draft/list/user"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(fieldOf(pages.at(1), QStringLiteral("offset")), QStringLiteral("1000"));
    EXPECT_EQ(dialog->state(), QStringLiteral("grid"));
    EXPECT_TRUE(dialog->extractButton()->isVisibleTo(dialog));
    EXPECT_EQ(UserPhotosDialog::title(customer), QStringLiteral("「许小姐」选择的照片"));
    settlePictures();
    savePng(window.get(), QStringLiteral("user_photos_dialog"));
    // The dialog is closed where the user has it: on the page on top.
    EXPECT_TRUE(test::seenByUser(dialog));
    OverlayHost *host = OverlayHost::of(dialog);
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->closeDialog(dialog));

    // A customer of the project who picked nothing.
    customer.user.id = 30599;
    UserPhotosDialog::open(window.get(), project, customer);
    // The newest dialog is the last child found; the closed one may still be among the window's
    // children at this point.
    auto *none = window->findChildren<UserPhotosDialog *>().last();
    ASSERT_TRUE(waitFor([&] { return !none->isLoading(); }));
    EXPECT_EQ(none->state(), QStringLiteral("empty"));
    EXPECT_FALSE(none->extractButton()->isVisibleTo(none));
}

} // namespace
} // namespace vantrel::standin
