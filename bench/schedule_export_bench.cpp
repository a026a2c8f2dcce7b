// The schedule's spreadsheets: 1,000 plans and 20,000 bookings with CJK
// text written by our writer, and the same cells, formats and widths
// written in the same run by Debian's python3-xlsxwriter from a JSON dump;
// both timed from data in memory to a closed file. Also the pending list's
// first paint with 1,000 plans (cards built as they scroll in).
// The last line is "schedule export vs xlsxwriter: R" (ours / theirs).

#include "controller/schedule/schedule_util.h"
#include "page/schedule/plan_detail_item.h"
#include "page/schedule/plan_list_dialogs.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace vantrel;

namespace {

const char *const kScheduleBenchNames[] = {"林小雨", "陈思远", "王梓涵", "张一诺", "刘嘉怡", "赵子墨", "黄诗琪", "周予安"};

// Each field follows from the index alone, so repeated runs write the same plans; ids run from 1
// to n.
QList<Plan> scheduleBenchPlans(int n)
{
    QList<Plan> plans;
    const qint64 base = QDateTime(QDate(2026, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < n; ++i) {
        Plan p;
        p.id = i + 1;
        p.name = QString::fromUtf8(kScheduleBenchNames[i % 8]) + QString::number(i);
        p.mobile = QStringLiteral("1380013%1").arg(4000 + i);
        // Every fifth plan, starting with the first, keeps its time unset, so the sheet also gets
        // rows without one. The others lie an hour apart: plan i = 26 falls 26 hours after the
        // base, at 11:00 the next day.
        if (i % 5)
            p.time = base + qint64(i) * 3600000;
        p.price = 29900 + (i % 7) * 1000;
        p.payStatus = i % 3;
        p.payAmount = 10000;
        p.address = QStringLiteral("本店摄影棚 %1 号厅").arg(i % 4);
        p.remark = QStringLiteral("想拍汉服主题，带两套服装");
        p.createTime = base - qint64(i) * 60000;
        ComboSimple combo;
        combo.title = QStringLiteral("亲子全家福套系");
        combo.price = 59900;
        p.combo = combo;
        plans << p;
    }
    return plans;
}

// The index modulo 4 decides which times a booking has: remainder 0 has neither day nor slot, 2
// has a day without a slot, and 1 and 3 have both.
QList<Reservation> scheduleBenchReservations(int n)
{
    QList<Reservation> list;
    const qint64 base = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    for (int i = 0; i < n; ++i) {
        Reservation r;
        r.id = i + 1;
        r.name = QString::fromUtf8(kScheduleBenchNames[i % 8]) + QString::number(i);
        r.mobile = QStringLiteral("1360013%1").arg(2000 + i);
        // Days wrap after a year, so bookings 1 and 366 share 2 January and many bookings fall on
        // the same day.
        if (i % 4)
            r.time = base + qint64(i % 365) * 86400000;
        OpenTime slot;
        slot.startTime = QDateTime(QDate(1971, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
        slot.endTime = QDateTime(QDate(1971, 1, 1), QTime(10, 30)).toMSecsSinceEpoch();
        if (i % 2)
            r.openTime = slot;
        // Runs from -1 to 2, and -1 lands on exactly the bookings without a day. The pay status
        // below cycles through five values, -1 to 3, so the two pair up differently from row to
        // row.
        r.status = i % 4 - 1;
        r.payStatus = i % 5 - 1;
        r.amount = 1250 + i;
        r.remark = QStringLiteral("带宠物一起拍，可以吗？");
        r.createTime = base - qint64(i) * 60000;
        ComboSimple combo;
        combo.title = QStringLiteral("婚纱照精选套系");
        combo.price = 599900;
        combo.priceDiscuss = i % 2;
        r.combo = combo;
        list << r;
    }
    return list;
}

// Turns the sheets into the JSON the Python script reads. A cell is an array of row, column, text
// and format, which the script unpacks by position, so a change of order or length here must be
// made there too.
QByteArray scheduleBenchDump(const QList<XlsxSheet> &sheets)
{
    QJsonArray out;
    for (const XlsxSheet &sheet : sheets) {
        QJsonArray cells;
        for (const XlsxCell &cell : sheet.cells)
            cells.append(QJsonArray{cell.row, cell.column, cell.text, cell.format});
        QJsonArray widths;
        for (const auto &[column, width] : sheet.columnWidths)
            widths.append(QJsonArray{column, width});
        out.append(QJsonObject{{"cells", cells}, {"widths", widths}});
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// One workbook per sheet, as the application writes them.
const char *const kScheduleBenchPython = R"(
import json, sys, time, xlsxwriter
data = json.load(open(sys.argv[1], encoding='utf-8'))
start = time.monotonic()
for n, sheet_data in enumerate(data):
    book = xlsxwriter.Workbook(sys.argv[2] + str(n) + '.xlsx', {'constant_memory': True})
    sheet = book.add_worksheet()
    title = book.add_format(dict(font_name='Calibri Light', font_scheme='major', font_size=18, font_color='#44546A'))
    for column, width in sheet_data['widths']:
        sheet.set_column(column, column, width)
    for row, column, text, fmt in sheet_data['cells']:
        sheet.write_string(row, column, text, title if fmt >= 0 else None)
    book.close()
print(time.monotonic() - start)
)";

// A pending list whose pages are at hand.
class ScheduleBenchList : public PlanListBody
{
public:
    QList<Plan> all;

protected:
    // Hands over the whole list at offset 0 and an empty page at any other offset. The callback
    // runs before the fetch returns, so no event loop turn is needed. The returned function holds
    // this object's pointer and must not outlive it.
    Fetch fetch() const override
    {
        return [this](qint64 offset, QObject *, Done<QList<Plan>> done) {
            done(offset == 0 ? all : QList<Plan>{}, CallStatus::done());
        };
    }
    QString emptyWhenNone() const override { return QStringLiteral("暂无待定的计划"); }
    QWidget *buildItem(const Plan &plan) override { return new PlanDetailItem(plan, this); }
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which chooses its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QList<Plan> plans = scheduleBenchPlans(1000);
    const QList<Reservation> reservations = scheduleBenchReservations(20000);

    // The plans and bookings already exist here, so the clock covers making the sheets and writing
    // the files, but not generating the data.
    const auto start = std::chrono::steady_clock::now();
    const QList<XlsxSheet> sheets{ScheduleUtil::planSheet(plans), ScheduleUtil::reservationSheet(reservations)};
    const double made = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // One workbook per sheet, as the Python script does, so both sides open and close the same
    // number of files.
    for (int n = 0; n < sheets.size(); ++n) {
        const XlsxWriter::Outcome outcome = XlsxWriter::write({sheets[n]}, dir.filePath(QStringLiteral("ours%1.xlsx").arg(n)));
        if (!outcome.ok) {
            std::fprintf(stderr, "our writer failed: %s\n", qPrintable(outcome.error));
            return 1;
        }
    }
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("ours (1,000 plans + 20,000 bookings to files): %.3f s (sheets made %.3f s, written %.3f s)\n", ours,
                made, ours - made);

    {
        ScheduleBenchList list;
        list.all = scheduleBenchPlans(1000);
        list.resize(740, 600);
        list.show();
        const auto paintStart = std::chrono::steady_clock::now();
        list.loadData();
        QPixmap frame(list.size());
        // Paints into the pixmap at once, without waiting for a paint event, so the time read next
        // includes the drawing.
        list.render(&frame);
        const double paint = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - paintStart).count();
        std::printf("pending list first paint, 1,000 plans (%d cards built): %.1f ms\n", list.builtCount(), paint);
    }

    const QString dump = dir.filePath(QStringLiteral("cells.json"));
    QFile json(dump);
    if (!json.open(QIODevice::WriteOnly) || json.write(scheduleBenchDump(sheets)) < 0)
        return 1;
    // Closing flushes the buffered text, so Python finds the complete file.
    json.close();
    QProcess python;
    // With -c, the dump path becomes sys.argv[1] and the output prefix sys.argv[2]; the first
    // workbook is thus theirs0.xlsx.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kScheduleBenchPython), dump, dir.filePath(QStringLiteral("theirs"))});
    // Waits up to ten minutes, since the default limit is 30 seconds.
    python.waitForFinished(600000);
    // The script prints only its own elapsed time, started after the JSON is loaded, so
    // interpreter start and parsing don't count. Output that is no number converts to 0, which the
    // next check treats as a failure.
    const double theirs = python.readAllStandardOutput().trimmed().toDouble();
    if (python.exitCode() != 0 || theirs <= 0) {
        std::fprintf(stderr, "python3-xlsxwriter failed: %s\n", python.readAllStandardError().constData());
        std::printf("schedule export vs xlsxwriter: n/a (python3-xlsxwriter not available)\n");
        return 1;
    }
    std::printf("xlsxwriter (cells to files): %.3f s\n", theirs);
    // Below 1 means our writer was faster. Our time includes making the sheets, while the script
    // starts from finished cells.
    std::printf("schedule export vs xlsxwriter: %.3f\n", ours / theirs);
    return 0;
}
