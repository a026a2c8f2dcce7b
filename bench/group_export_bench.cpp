// The group spreadsheet of 2,000 members, 3,000 orders and 10,000 tagged
// picks: built from the data in memory and written by our writer, then the
// same cells, formats and widths (a JSON dump of the sheet) written in the
// same run by Debian's python3-xlsxwriter, each timed to the closed file.
// The last line is "group export vs xlsxwriter: R" (ours / theirs).
#include "controller/project_group/project_group_util.h"
#include "service/project_group_export_data.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace vantrel;

namespace {

// Every value follows from the loop index alone, so each run of the bench builds the same data and
// its figures can be compared with those of other runs.
ProjectGroupExportData groupBenchData()
{
    ProjectGroupExportData data;
    for (int i = 0; i < 2000; ++i) {
        ProjectOptional m;
        m.id = i + 1;
        m.title = QStringLiteral("三年二班 学生%1").arg(i);
        m.draftPhotoCount = 40 + i % 30;
        m.finalPhotoCount = i % 12;
        m.status = 3 + i % 4;
        // Members 0, 3, 6 and so on get a staff entry, 667 of the 2,000; the others leave the
        // field unset, so the sheet is built from both cases.
        if (i % 3 == 0) {
            StaffSimple s;
            s.nickname = QStringLiteral("摄影师小王");
            m.staff = s;
        }
        data.projectList.append(m);
    }
    for (int i = 0; i < 3000; ++i) {
        ProjectOrderOptional o;
        o.id = QStringLiteral("VT%1").arg(i);
        // 7 and 2000 share no factor, so the first 2,000 orders reach each member once and the
        // last 1,000 give half of them a second order. Order 1 goes to member 8, and order 2000 is
        // back at member 1. The ids stay within 1 to 2000, the range given to the members above.
        o.projectId = 1 + (i * 7) % 2000;
        // The remainder is taken before the multiplication, so amounts run from 9900 to 14800 in
        // steps of 100.
        o.amount = 9900 + i % 50 * 100;
        o.status = 1; // paid: every order goes into the sheet's money columns
        if (i % 2 == 0)
            o.addServicePrice = QStringLiteral("10-0-9900-精修十张-12000-1-#送相册#,20-2-16800-超值二十张-22000-0-##");
        data.orderList.append(o);
    }
    static const char *const tags[] = {"精修,放大", "相册", "精修", "摆台,相册", "放大"};
    for (int i = 0; i < 10000; ++i) {
        PhotoDraftHasTags p;
        p.id = i + 1;
        // Each member gets five picks. 2000 is a multiple of 5, so all five carry the same tag
        // text: member 1 has picks 0, 2000, 4000, 6000 and 8000, each with the first entry of the
        // table.
        p.projectId = 1 + i % 2000;
        p.tags = QString::fromUtf8(tags[i % 5]);
        data.selectedSimpleHasTagList.append(p);
    }
    return data;
}

// Turns the sheet into the JSON that the Python script reads. A cell is an array of six values
// whose order must match the script's unpacking: row, column, text, number, formula, format index.
// A cell without a number gets null, which keeps it apart from one holding 0.
QByteArray groupBenchDump(const XlsxSheet &sheet)
{
    QJsonArray formats;
    for (const XlsxFormat &f : sheet.formats)
        formats.append(QJsonObject{{"title", f.title}, {"bold", f.bold}});
    QJsonArray cells;
    for (const XlsxCell &cell : sheet.cells)
        cells.append(QJsonArray{cell.row, cell.column, cell.text, cell.number ? QJsonValue(*cell.number) : QJsonValue(),
                                cell.formula, cell.format});
    QJsonArray widths;
    for (const auto &[column, width] : sheet.columnWidths)
        widths.append(QJsonArray{column, width});
    return QJsonDocument(QJsonObject{{"formats", formats}, {"cells", cells}, {"widths", widths}})
        .toJson(QJsonDocument::Compact);
}

// Argument 1 is the dump, argument 2 the workbook to write. The clock starts after the import and
// the JSON parsing and stops after close(), which finishes the file; the elapsed seconds are the
// only output. In constant_memory mode xlsxwriter flushes each row once a later one begins, so the
// cells must arrive in row order. The formula is tested first because such a cell may also hold a
// number, passed on as its cached result.
const char *const kGroupBenchPython = R"(
import json, sys, time, xlsxwriter
data = json.load(open(sys.argv[1], encoding='utf-8'))
start = time.monotonic()
book = xlsxwriter.Workbook(sys.argv[2], {'constant_memory': True})
sheet = book.add_worksheet()
formats = []
for f in data['formats']:
    spec = {}
    if f['title']:
        spec.update(font_name='Calibri Light', font_scheme='major', font_size=18, font_color='#44546A')
    if f['bold']:
        spec.update(bold=True)
    formats.append(book.add_format(spec) if spec else None)
for column, width in data['widths']:
    sheet.set_column(column, column, width)
for row, column, text, number, formula, fmt in data['cells']:
    style = formats[fmt] if fmt >= 0 else None
    if formula:
        sheet.write_formula(row, column, formula, style, number)
    elif number is not None:
        sheet.write_number(row, column, number, style)
    elif text:
        sheet.write_string(row, column, text, style)
    elif style is not None:
        sheet.write_blank(row, column, None, style)
book.close()
print(time.monotonic() - start)
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const ProjectGroupExportData data = groupBenchData();
    const auto start = std::chrono::steady_clock::now();
    // Our time covers building the sheet from the data as well as writing it, while the script
    // starts from finished cells.
    const XlsxWriter::Outcome outcome =
        XlsxWriter::write({ProjectGroupUtil::buildSheet(QStringLiteral("影楼"), data)}, dir.filePath("ours.xlsx"));
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.ok) {
        std::fprintf(stderr, "our writer failed: %s\n", qPrintable(outcome.error));
        return 1;
    }
    // The dump is made after our clock has stopped, from a second build of the sheet out of the
    // same data, so its cost falls on neither side.
    const QString dump = dir.filePath(QStringLiteral("cells.json"));
    QFile json(dump);
    if (!json.open(QIODevice::WriteOnly)
        || json.write(groupBenchDump(ProjectGroupUtil::buildSheet(QStringLiteral("影楼"), data))) < 0)
        return 1;
    json.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kGroupBenchPython), dump, dir.filePath("theirs.xlsx")});
    python.waitForFinished(600000);
    const double theirs = python.readAllStandardOutput().trimmed().toDouble();
    if (python.exitCode() != 0 || theirs <= 0) {
        std::fprintf(stderr, "python3-xlsxwriter failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    std::printf("ours (data to file): %.3f s\n", ours);
    std::printf("xlsxwriter (cells to file): %.3f s\n", theirs);
    // Below 1 means ours took less time.
    std::printf("group export vs xlsxwriter: %.3f\n", ours / theirs);
    return 0;
}
