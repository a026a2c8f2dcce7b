// The workbook writer and the register's export, read back from the
// written file: the cells, their kinds, the title and fill formats, the
// period checks, and a failed write that leaves an existing file alone.
#include "support/fake_file_dialogs.h"
#include "support/service_fixture.h"
#include "support/xlsx_read_back.h"

#include "controller/customer/customer_util.h"
#include "page/customer/customer_dialogs.h"
#include "platform/platform_services.h"
#include "utils/xlsx/xlsx_writer.h"
#include "widget/read_failed_view.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

using ExportBook = XlsxBook;

// Raw bytes of one named part inside the workbook. The tests use it for checks on the XML itself,
// such as a sheet name or the absence of named styles, where the parsed book is not enough.
QByteArray exportPart(const QString &path, const char *name)
{
    return XlsxReadBack::part(path, name);
}

ExportBook readExportBook(const QString &path)
{
    return XlsxReadBack::read(path);
}

// Passing std::nullopt leaves the field without a value, which is not the same as an empty string.
// The export still prints such a field by name: the last line expected in K2 is "备注：" with nothing
// after the colon.
CustomerDataDic exportField(const QString &name, const QString &form, std::optional<QString> value)
{
    CustomerDataDic field;
    field.name = name;
    field.form = form;
    field.value = value;
    return field;
}

// The order matters to the cell checks: the titles take row 1, so full lands in row 2, bare in row
// 3 and noMark in row 4. bare leaves out nearly everything, to show which columns stay without a
// cell and which fall back to a value.
QList<Customer> exportCustomers()
{
    Customer full;
    full.nickname = QStringLiteral("林小雨");
    full.gender = 5;
    full.mobileNum = QStringLiteral("13800138000");
    // Local midnight in milliseconds. Both the date here and the day expected in D2 are meant in
    // local time, so the check does not depend on one particular time zone.
    full.birthday = QDateTime(QDate(1990, 5, 6), QTime(0, 0)).toMSecsSinceEpoch();
    full.countSummary = 3;
    // The amount is held in hundredths: 1050 must read back as "10.5" in F2, divided by 100 and
    // without a trailing zero.
    full.amountSummary = 1050;
    full.sourceChannelName = QStringLiteral("小红书");
    // Eight hex digits with the alpha first. The fill expected in H2 is FF51BEFF, so the leading
    // CC is dropped and a full alpha put in its place. bare has the six-digit form, FF5050, which
    // only gains the FF.
    full.colorMarkColor = QStringLiteral("CC51BEFF");
    full.vipLevelName = QStringLiteral("金卡会员");
    CustomerDataDic tagA;
    tagA.name = QStringLiteral("回头客");
    CustomerDataDic tagB;
    tagB.name = QStringLiteral("爱拍照");
    full.tags = QList<CustomerDataDic>{tagA, tagB};
    // An address value is a comma-separated list of code:name pieces, and the names alone are
    // joined with dots. The third field starts with a piece that has no code, "上海市", which must be
    // kept whole: 上海市.市辖区.
    full.extFields = QList<CustomerDataDic>{
        exportField(QStringLiteral("地址"), QStringLiteral("address"),
                    QStringLiteral("440000:广东省,440100:广州市,440106:天河区")),
        exportField(QStringLiteral("微信号"), QStringLiteral("string"), QStringLiteral("wx_1001")),
        exportField(QStringLiteral("住址"), QStringLiteral("address"), QStringLiteral("上海市,310100:市辖区")),
        exportField(QStringLiteral("备注"), QStringLiteral("text"), std::nullopt)};
    Customer bare;
    // A name that looks like a formula. It has to come back as the literal text "=1+1" with the
    // text kind, not as a computed 2.
    bare.nickname = QStringLiteral("=1+1");
    bare.colorMarkColor = QStringLiteral("FF5050");
    Customer noMark;
    noMark.nickname = QStringLiteral("赵子墨");
    noMark.gender = 2;
    noMark.colorMarkColor = QStringLiteral("");
    return {full, bare, noMark};
}

TEST(ExportWorkbook, CustomerCellsReadBackAsTextWithTheTitleAndFillFormats)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("登记客户导出.xlsx"));
    const XlsxWriter::Outcome outcome = XlsxWriter::write({CustomerUtil::enterCustomerSheet(exportCustomers())}, path);
    // Fatal on failure, because the checks below would otherwise read a workbook that was not
    // written.
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    const ExportBook book = readExportBook(path);

    const QStringList heads = {"客户名称", "性别", "电话", "生日", "累计消费次数", "累计消费金额",
                               "渠道", "标记", "客户等级", "标签", "更多信息"};
    for (int i = 0; i < heads.size(); ++i) {
        // One letter is enough for the column here: i runs from 0 to 10, which gives A1 to K1. A
        // list of more than 26 titles would need two-letter references.
        const QString ref = QString(QChar('A' + i)) + QLatin1Char('1');
        EXPECT_EQ(book.cells.value(ref).text, heads.at(i)) << ref.toStdString();
        EXPECT_EQ(book.fontSize(ref), 18) << "the title look";
        EXPECT_EQ(book.fontColor(ref), "FF44546A");
    }
    // Column H is left out because a mark is a fill without text and is checked separately below.
    // F3 shows that a customer with no amount still gets "0", while a missing gender leaves B3
    // without a cell.
    const struct
    {
        const char *ref;
        const char *text;
    } cells[] = {
        {"A2", "林小雨"},
        {"B2", "其他"},
        {"C2", "13800138000"},
        {"D2", "1990-05-06"},
        {"E2", "3"},
        {"F2", "10.5"},
        {"G2", "小红书"},
        {"I2", "金卡会员"},
        {"J2", "回头客,爱拍照"},
        {"K2", "地址：广东省.广州市.天河区\n\n微信号：wx_1001\n\n住址：上海市.市辖区\n\n备注："},
        {"A3", "=1+1"},
        {"F3", "0"},
        {"B4", "女"},
    };
    for (const auto &c : cells) {
        EXPECT_EQ(book.cells.value(c.ref).text, QString::fromUtf8(c.text)) << c.ref;
        // The text kind is expected even for the count in E2 and the amount in F2. A phone number
        // such as C2 written as a number could be shown in scientific notation by a spreadsheet
        // program.
        EXPECT_EQ(book.cells.value(c.ref).kind, "s") << c.ref << " is written as text";
    }
    EXPECT_FALSE(book.cells.contains("B3")) << "no gender, no cell";
    EXPECT_EQ(book.fill("H2"), "FF51BEFF") << "eight digits lose their alpha";
    EXPECT_EQ(book.fill("H3"), "FFFF5050");
    EXPECT_FALSE(book.cells.contains("H4")) << "an empty mark fills nothing";
    EXPECT_TRUE(book.cells.value("H2").text.isEmpty());
    // Font 0 is the workbook's default, so an equal size means that the title's 18 did not spread
    // to the customer rows.
    EXPECT_EQ(book.fontSize("A2"), book.fontSizes.value(0)) << "the rows carry no style";
    EXPECT_FALSE(book.hasColumnWidths);
    EXPECT_FALSE(exportPart(path, "xl/styles.xml").contains("name=\"Title\"")) << "no named styles";
}

TEST(ExportWorkbook, GeneralSheetsWriteNumbersWidthsAndFills)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.xlsx"));
    XlsxSheet sheet(QStringLiteral("计划"));
    XlsxFormat bold;
    bold.bold = true;
    sheet.setText(0, 0, QStringLiteral("金额"), sheet.format(bold));
    // Rows and columns count from 0, so (1, 0) is the cell read back as A2 below.
    sheet.setNumber(1, 0, 12.5);
    sheet.setColumnWidth(0, 24);
    // Formats are known by their index in the sheet. The first one got 0, and asking for an equal
    // one must return that same 0 instead of adding a second entry.
    EXPECT_EQ(sheet.format(bold), 0) << "an equal format is shared";
    ASSERT_TRUE(XlsxWriter::write({sheet}, path).ok);
    const ExportBook book = readExportBook(path);
    EXPECT_EQ(book.cells.value("A2").kind, "n");
    EXPECT_EQ(book.cells.value("A2").text, "12.5");
    EXPECT_TRUE(book.hasColumnWidths);
    EXPECT_TRUE(exportPart(path, "xl/workbook.xml").contains("name=\"计划\""));
}

// Rows are written to disk one after the other: cells set column by column,
// or a row revisited, must all arrive.
TEST(ExportWorkbook, CellsSetOutOfRowOrderAllArrive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("columns.xlsx"));
    XlsxSheet sheet;
    // Columns outside and rows from 2 down to 0 inside is the reverse of the order a row-by-row
    // writer wants. Each cell holds its own reference, so row 2 of column 1 gets "B3" and a
    // misplaced cell shows at once.
    for (int column = 0; column < 3; ++column)
        for (int row = 2; row >= 0; --row)
            sheet.setText(row, column, QStringLiteral("%1%2").arg(QChar('A' + column)).arg(row + 1));
    sheet.setNumber(0, 3, 7);
    ASSERT_TRUE(XlsxWriter::write({sheet}, path).ok);
    const ExportBook book = readExportBook(path);
    for (int column = 0; column < 3; ++column)
        for (int row = 1; row <= 3; ++row) {
            const QString ref = QString(QChar('A' + column)) + QString::number(row);
            EXPECT_EQ(book.cells.value(ref).text, ref) << ref.toStdString();
        }
    EXPECT_EQ(book.cells.value("D1").text, "7");
}

TEST(ExportWorkbook, AFailedWriteLeavesTheExistingFileAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    {
        // The inner scope closes the file, which flushes its text to disk before the writer is
        // pointed at the same path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier export");
    }
    // A sheet name the format forbids makes the library refuse the workbook.
    XlsxSheet bad(QStringLiteral("bad[name]"));
    bad.setText(0, 0, QStringLiteral("x"));
    const XlsxWriter::Outcome outcome = XlsxWriter::write({bad}, path);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, QStringLiteral("表格内容超出限制")) << "the reason in the user's words";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier export");
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also fail
    // the comparison.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.xlsx"});

    // A folder that does not exist is reported through ok like any other failure. The empty
    // customer list keeps the sheet itself from being the reason.
    const XlsxWriter::Outcome missing =
        XlsxWriter::write({CustomerUtil::enterCustomerSheet({})}, dir.filePath(QStringLiteral("no/such/dir/x.xlsx")));
    EXPECT_FALSE(missing.ok);
}

TEST(ExportWorkbook, PeriodChecksInOrder)
{
    // The current time is passed in, so the cases hold on whatever day they run.
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    const auto day = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
    const auto endOf = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(23, 59, 59)); };
    // Rows with two things wrong fix the order of the checks: "start tomorrow" also lacks an end,
    // yet the start is what gets refused. "same day" ends at 23:59:59, after the 10:00 taken as
    // now, and passes, so the end is not held against the current time. The year limit counts
    // whole days: 365 days and 86399 seconds pass, 366 days do not.
    const struct
    {
        const char *name;
        std::optional<QDateTime> start, end;
        std::optional<QString> refusal;
    } cases[] = {
        {"no start", std::nullopt, endOf(2026, 12, 1), QStringLiteral("请选择开始时间")},
        {"start tomorrow", day(2026, 12, 17), std::nullopt, QStringLiteral("开始时间不能大于当前时间")},
        {"no end", day(2026, 12, 16), std::nullopt, QStringLiteral("请选择结束时间")},
        {"end before start", day(2026, 12, 10), day(2026, 12, 10), QStringLiteral("开始时间不能大于或等于结束时间")},
        {"same day", day(2026, 12, 16), endOf(2026, 12, 16), std::nullopt},
        {"365 days", day(2023, 1, 1), day(2024, 1, 1), std::nullopt},
        {"366 days in a leap year", day(2024, 1, 1), day(2025, 1, 1), QStringLiteral("时间范围不能超过一年")},
        {"a year less a second", day(2024, 1, 1), endOf(2024, 12, 31), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomerUtil::checkExportPeriod(c.start, c.end, now), c.refusal) << c.name;
    EXPECT_EQ(CustomerUtil::exportFileName(1765800000000), "登记客户导出-1765800000000.xlsx");
}

class ExportFlow : public vantrel::standin::ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        auto dialogs = std::make_unique<FakeFileDialogs>();
        // The plain pointer is taken before the next line moves ownership into services. It stays
        // usable because services is a member and outlives the test body.
        fake = dialogs.get();
        services.registerFileDialogs(std::move(dialogs));
        previous = PlatformServices::shared();
        PlatformServices::setShared(&services);
    }
    void TearDown() override
    {
        // The earlier services go back first: the shared pointer must not be left on this
        // fixture's member, which dies with the fixture.
        PlatformServices::setShared(previous);
        ServiceFixture::TearDown();
    }
    PlatformServices services;
    PlatformServices *previous = nullptr;
    FakeFileDialogs *fake = nullptr;
};

TEST_F(ExportFlow, ThePeriodsCustomersAreWrittenWhereTheUserChose)
{
    signInAsMain();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chosen.xlsx"));
    fake->addSaveAnswer(QString()); // the first time the user cancels
    fake->addSaveAnswer(path);
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    // The LL is needed: 30 days are 2,592,000,000 milliseconds, more than a 32-bit int can hold.
    const qint64 start = end - 30LL * 86400000;
    // Empty means no answer yet, so the wait can tell a call still running from one that ended
    // with false.
    std::optional<bool> written;
    CustomerUtil::exportEnterPeriod(start, end, context(), [&written](bool ok) { written = ok; });
    ASSERT_TRUE(waitFor([&written] { return written.has_value(); }, 20000));
    EXPECT_EQ(written, false);
    EXPECT_FALSE(QFile::exists(path));
    // The request is there although the user cancelled: the customers are read before the save
    // dialog is shown, and cancelling only stops the writing.
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/customer/export/enter/list"))),
              QStringLiteral("enterTimeBegin=%1&enterTimeEnd=%2").arg(start).arg(end).toUtf8());

    // Without the reset the next wait would be satisfied at once by the answer of the cancelled
    // run.
    written.reset();
    CustomerUtil::exportEnterPeriod(start, end, context(), [&written](bool ok) { written = ok; });
    ASSERT_TRUE(waitFor([&written] { return written.has_value(); }, 20000));
    ASSERT_EQ(written, true);
    ASSERT_EQ(fake->saveLocationCalls().size(), 2);
    EXPECT_TRUE(fake->saveLocationCalls().last().suggestedName.startsWith(QStringLiteral("登记客户导出-")));
    const ExportBook book = readExportBook(path);
    EXPECT_EQ(book.cells.value("A1").text, "客户名称");
    EXPECT_TRUE(book.cells.contains("A2")) << "the seed registered customers in the last month";
}

// A read that failed, or carried a customer that does not read, writes no
// workbook: the bar tells why and no save dialog is offered.
TEST_F(ExportFlow, AFailedReadWritesNothingAndSaysWhy)
{
    signInAsMain();
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    const qint64 start = end - 30LL * 86400000;
    // Three ways for a read to fail: a status error, a body that is not JSON, and a success whose
    // single customer has an array where the nickname belongs.
    const struct
    {
        const char *name;
        vantrel::standin::Fault fault;
    } reads[] = {{"503", vantrel::standin::Fault::httpStatus(503)},
                 {"not json", vantrel::standin::Fault::notJson()},
                 {"one bad customer", vantrel::standin::Fault::successWith(R"([{"id":"x","nickname":[]}])")}};
    for (const auto &r : reads) {
        SCOPED_TRACE(r.name);
        // Cleared in each round, so that the bar found at the end belongs to this failure and not
        // to the one before.
        bars.clear();
        faults().add(QStringLiteral("/customer/export/enter/list"), r.fault, 1);
        std::optional<bool> written;
        CustomerUtil::exportEnterPeriod(start, end, context(), [&written](bool ok) { written = ok; });
        ASSERT_TRUE(waitFor([&written] { return written.has_value(); }, 20000));
        EXPECT_EQ(written, false);
        EXPECT_TRUE(fake->saveLocationCalls().isEmpty()) << "no save dialog for a failed read";
        EXPECT_FALSE(bars.isEmpty()) << "the failure is told";
    }
}

// The birthday list that could not be read shows its failed state, never an
// empty list; "重新加载" then reads it.
TEST_F(ExportFlow, TheBirthdayListThatDoesNotReadShowsItsFailure)
{
    signInAsMain();
    const auto ids = get(QStringLiteral("/customer/list?offset=0&limit=3"), &mainSession()).json()["data"];
    QList<qint64> wanted;
    for (const auto &customer : ids)
        wanted << customer["id"].get<qint64>();
    // With no ids the size comparison after the retry would hold for an empty list and prove
    // nothing.
    ASSERT_FALSE(wanted.isEmpty());
    for (const vantrel::standin::Fault &fault :
         {vantrel::standin::Fault::httpStatus(503), vantrel::standin::Fault::successWith(R"([{"id":"x","nickname":[]}])")}) {
        faults().add(QStringLiteral("/customer/list"), fault, 1);
        // Built after the fault is set, so the dialog's first read is the one that meets it. The
        // fault is good for one request, which lets the retry below succeed.
        CustomerBirthdayDialog dialog(wanted);
        dialog.resize(900, 500);
        dialog.show();
        ASSERT_TRUE(waitFor([&] { return dialog.showsFailed(); }));
        auto *failed = dialog.findChild<ReadFailedView *>();
        ASSERT_TRUE(failed && failed->isVisible());
        EXPECT_FALSE(failed->reason().isEmpty());
        failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
        ASSERT_TRUE(waitFor([&] { return dialog.customers().size() == wanted.size(); }));
        EXPECT_FALSE(failed->isVisible());
    }
}

} // namespace
