// The picks exports and the picks tab with 10,000 picks of Chinese names,
// tags and remarks of realistic lengths. Our sheet is timed from the
// records to the renamed file; in the same run Debian's python3-xlsxwriter
// writes the same cells (a JSON dump) and is timed in its own script; both
// files are read back and compared cell by cell. Also the text list, and
// the picks tab with 9,999 picks: the answer parsed, the tally and filter,
// and the first screen of the grid painted. `--keep DIR` leaves the files
// in DIR. The last line is "pick export vs xlsxwriter: R", R = ours / theirs.
#include "controller/photo/pick_export.h"
#include "controller/photo/selected_controller.h"
#include "model/json.h"
#include "page/photo/photo_grid_view.h"
#include "utils/xlsx/xlsx_reader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

using namespace vantrel;

namespace {

// Only the exports use this count; the tab part below takes its own from
// SelectedController::kPickLimit.
constexpr int kPicks = 10000;

// The steady clock never steps backwards, so a change of the system time during a run can't
// distort a figure.
double benchSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The picks as the backend answers them, as JSON text.
std::string benchAnswer(int count)
{
    // The samples cover the cases a sheet writer can get wrong: no value, separators inside a
    // value, quotes, a line break, and a text starting with "=" that must stay text instead of
    // becoming a formula.
    static const char *const tags[] = {"", "精修", "精修,放大", "调色,精修,放大", "放大", "精修,精修"};
    static const char *const remarks[] = {"", "背景调亮一点，皮肤柔和些，眼袋去掉",
                                          "去掉路人, 脸部修瘦一点, 腿拉长一些；注意保留头纱的透明感",
                                          "客户说\"要自然\"，别磨太狠", "第一行\n第二行：裙摆拉长", "=SUM(A1:A9)"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json d{{"id", i + 1},
               {"projectId", 7},
               {"url", "https://cdn.example/draft/7/img-1600x1067-.jpg"},
               {"originalName", (QStringLiteral("婚纱外景_海边日落_%1.JPG").arg(i, 5, 10, QLatin1Char('0'))).toStdString()},
               {"size", 3400000 + i},
               {"uploadTime", 1765800000000LL + i},
               {"exif", "{}"},
               {"isRecommend", 0},
               {"dnCheck", 0},
               {"dnStatus", 0},
               {"status", 1},
               {"lockStatus", i % 20 == 0 ? 1 : 0},
               {"score", i % 6}};
        // An empty sample leaves the key out of the object, so the answer also holds picks that
        // lack the field.
        if (*tags[i % 6])
            d["tags"] = tags[i % 6];
        // Remarks repeat every 7 picks and tags every 6, so the pairs shift and each tag sample
        // meets each remark sample within 42 picks. The outer % 6 keeps the index in range: pick 6
        // gives 6 % 7 % 6 = 0, no remark, while pick 13 pairs tag 1 with remark 0.
        if (*remarks[i % 7 % 6])
            d["remark"] = remarks[i % 7 % 6];
        list.push_back(d);
    }
    return list.dump();
}

// Goes from text to records through PhotoDraft::fromJson. The export part calls it before its
// clock starts, while the tab part counts it as the parse.
PhotoRecords benchRecords(const std::string &answer)
{
    PhotoRecords records;
    const Json list = Json::parse(answer);
    records.reserve(qsizetype(list.size()));
    for (const Json &item : list)
        records.append(makePhotoRecord(PhotoDraft::fromJson(item)));
    return records;
}

// Reads the first sheet back as rows of exactly three strings, so the files of both writers can be
// compared with !=. A file that can't be opened or has no sheet gives an empty list.
QList<QStringList> benchCells(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    XlsxReader::Limits limits;
    // 64 MiB for the file and 512 MiB once inflated.
    limits.maxFileBytes = 64 << 20;
    limits.maxInflatedBytes = 512LL << 20;
    const XlsxReader::Book book = XlsxReader::read(file.readAll(), limits);
    QList<QStringList> rows;
    if (book.sheets.isEmpty())
        return rows;
    for (const XlsxReader::Row &row : book.sheets.first().rows) {
        // Starts with three empty strings, so a cell that was never written equals an empty one.
        // The Python script skips empty texts and relies on this.
        QStringList cells(3);
        // A cell that isn't text gets a "!" in front, which makes it differ from the same value
        // stored as text and lets main find it. No sample text starts with "!".
        for (const XlsxReader::Cell &cell : row.cells)
            if (cell.column < 3)
                cells[cell.column] = (cell.kind == XlsxReader::Kind::text ? QString() : QStringLiteral("!")) + cell.value;
        rows.append(cells);
    }
    return rows;
}

// The clock starts after the JSON is loaded, so neither the interpreter's start nor the parsing
// counts. With constant_memory the rows must be written in ascending order. write_string keeps
// "=SUM(A1:A9)" a text. The seconds are the only output, as main parses all of stdout as one
// number.
const char *const kBenchPython = R"(
import json, sys, time, xlsxwriter
rows = json.load(open(sys.argv[1], encoding='utf-8'))
start = time.monotonic()
book = xlsxwriter.Workbook(sys.argv[2], {'constant_memory': True})
sheet = book.add_worksheet()
for r, row in enumerate(rows):
    for c, text in enumerate(row):
        if text:
            sheet.write_string(r, c, text)
book.close()
print(time.monotonic() - start)
)";

// The picks tab's controller, filled without the network.
class BenchPicks : public SelectedController
{
public:
    BenchPicks() : SelectedController(7) {}
    void show(PhotoRecords records) { replacePhotos(std::move(records)); }
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, whose constructor picks the platform plug-in.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString keep;
    const QStringList args = app.arguments();
    // Stops one short of the end because the folder is the next argument: a trailing --keep
    // without one is ignored.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--keep"))
            keep = args.at(i + 1);
    // Deletes its folder when main returns, so the files outlive the run only with --keep.
    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(dir);
    const QString ours = dir + QStringLiteral("/ours.xlsx");
    const QString theirs = dir + QStringLiteral("/xlsxwriter.xlsx");

    const PhotoRecords picks = benchRecords(benchAnswer(kPicks));
    auto start = std::chrono::steady_clock::now();
    const PickExport::Outcome written = PickExport::write(PickExport::Kind::excel, picks, ours);
    const double oursSeconds = benchSeconds(start);
    if (!written.ok) {
        std::fprintf(stderr, "our export failed: %s\n", qPrintable(written.error));
        return 1;
    }
    start = std::chrono::steady_clock::now();
    const PickExport::Outcome text = PickExport::write(PickExport::Kind::txt, picks, dir + QStringLiteral("/ours.txt"));
    const double textSeconds = benchSeconds(start);
    if (!text.ok)
        return 1;

    // The same cells for the other writer.
    QJsonArray rows;
    // The header row goes first, as the comparison is by position and includes it.
    rows.append(QJsonArray{QStringLiteral("文件名"), QStringLiteral("标记"), QStringLiteral("备注")});
    for (const PhotoRecordPtr &r : picks) {
        const PhotoDraft *d = draftOf(*r);
        rows.append(QJsonArray{d->originalName, d->tags.value_or(QString()), d->remark.value_or(QString())});
    }
    const QString dump = dir + QStringLiteral("/cells.json");
    QFile json(dump);
    if (!json.open(QIODevice::WriteOnly) || json.write(QJsonDocument(rows).toJson(QJsonDocument::Compact)) < 0)
        return 1;
    // Closed before Python starts, so everything buffered is in the file the script opens.
    json.close();
    QProcess python;
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                   : QStringLiteral("python3");
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(kBenchPython), dump, theirs});
    python.waitForFinished(600000);
    const double theirSeconds = python.readAllStandardOutput().trimmed().toDouble();
    if (python.exitCode() != 0 || theirSeconds <= 0) {
        std::fprintf(stderr, "python3-xlsxwriter failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }

    const QList<QStringList> a = benchCells(ours);
    const QList<QStringList> b = benchCells(theirs);
    // A different number of rows counts as one difference; the loop then compares only the rows
    // both files have.
    int differing = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        differing += a.at(i) != b.at(i);
    const bool allText = std::none_of(a.cbegin(), a.cend(), [](const QStringList &row) {
        return std::any_of(row.cbegin(), row.cend(), [](const QString &cell) { return cell.startsWith(QLatin1Char('!')); });
    });

    // The picks tab: parse, tally and filter, first screen.
    const std::string answer = benchAnswer(SelectedController::kPickLimit);
    // This clock isn't restarted before the grid: tabSeconds includes parseSeconds.
    start = std::chrono::steady_clock::now();
    const PhotoRecords tabPicks = benchRecords(answer);
    const QList<SelectedProjectSettingTag> tally = SelectedController::tally(tabPicks);
    PhotoRecords shown = SelectedController::filter(tabPicks, SelectedController::allTag());
    const double parseSeconds = benchSeconds(start);
    BenchPicks controller;
    PhotoGridView grid(PhotoCardKind::draft);
    grid.resize(1318 - 210 - 230, 720);
    // The controller is attached while still empty, so the picks reach the grid through
    // replacePhotos().
    grid.setController(&controller);
    controller.show(std::move(shown));
    grid.show();
    QImage frame(grid.size(), QImage::Format_ARGB32_Premultiplied);
    // render() paints synchronously into the image, so the time includes the painting without
    // running an event loop.
    grid.render(&frame);
    const double tabSeconds = benchSeconds(start);

    std::printf("picks: %d, rows compared: %lld, differing rows: %d, every cell text: %s\n", kPicks,
                static_cast<long long>(a.size()), differing, allText ? "yes" : "no");
    std::printf("ours (records to renamed file): %.3f s\n", oursSeconds);
    std::printf("xlsxwriter (cells to closed file): %.3f s\n", theirSeconds);
    std::printf("txt export: %.4f s\n", textSeconds);
    std::printf("picks tab, %d picks: parse+tally %.3f s, first screen %.3f s (tags %lld)\n", SelectedController::kPickLimit,
                parseSeconds, tabSeconds, static_cast<long long>(tally.size()));
    std::printf("pick export vs xlsxwriter: %.3f\n", oursSeconds / theirSeconds);
    // The exit code reports only whether the cells match and are text; a slow export doesn't fail
    // the run.
    return differing == 0 && allText ? 0 : 1;
}
