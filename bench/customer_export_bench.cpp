// The customer export of 10,000 full customers: the sheet made and written
// by our writer, then the same cells and formats (a JSON dump of the sheet)
// written in the same run by Debian's python3-xlsxwriter. Each side is
// timed from the cells in memory to the closed file; its peak memory is its
// own process's maximum resident size. `--keep DIR` leaves both files in
// DIR. The last line is "customer export vs xlsxwriter: R" with R the ratio
// of the times (ours / theirs).
#include "controller/customer/customer_util.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

using namespace vantrel;

namespace {

// Both sides work from this count, so a change keeps the ratio comparable but makes times unlike
// those of earlier runs.
constexpr int kCustomers = 10000;

// Every field is derived from the index alone, with no clock or random source, so each run and
// both writers get the same cells.
QList<Customer> benchCustomers()
{
    QList<Customer> customers;
    customers.reserve(kCustomers);
    for (int i = 0; i < kCustomers; ++i) {
        Customer c;
        c.id = i + 1;
        c.nickname = QStringLiteral("客户%1号").arg(i);
        c.gender = i % 4;
        // Adding i to an eight-digit base keeps the number at eleven digits: i = 0 gives
        // 13810000000 and i = 9999 gives 13810009999, with no duplicates.
        c.mobileNum = QStringLiteral("138%1").arg(10000000 + i);
        // Milliseconds since the epoch, one day further per customer: i = 0 is 1990-01-01 and i =
        // 9999 is 2017-05-18, both UTC. The product must be 64-bit, since a 32-bit int would
        // already overflow at i = 25.
        c.birthday = 631152000000LL + qint64(i) * 86400000LL;
        c.countSummary = i % 17;
        c.amountSummary = 29900 + i * 13;
        c.sourceChannelName = QStringLiteral("小红书");
        // Colour strings of six and of eight hex digits alternate, so the sheet is made from both
        // lengths.
        c.colorMarkColor = i % 2 ? QStringLiteral("FF5050") : QStringLiteral("CC51BEFF");
        c.vipLevelName = QStringLiteral("金卡会员");
        CustomerDataDic tag;
        tag.name = QStringLiteral("回头客");
        CustomerDataDic other;
        other.name = QStringLiteral("爱拍照");
        c.tags = QList<CustomerDataDic>{tag, other};
        CustomerDataDic address;
        address.name = QStringLiteral("地址");
        address.form = QStringLiteral("address");
        address.value = QStringLiteral("440000:广东省,440100:广州市,440106:天河区");
        CustomerDataDic wechat;
        wechat.name = QStringLiteral("微信号");
        wechat.form = QStringLiteral("string");
        wechat.value = QStringLiteral("wx_%1").arg(i);
        c.extFields = QList<CustomerDataDic>{address, wechat};
        customers.append(c);
    }
    return customers;
}

// The sheet as the other writer reads it: formats by index, cells in order.
QByteArray benchDump(const XlsxSheet &sheet)
{
    QJsonArray formats;
    // A fill is written as six zero-padded hex digits, so 0x00FF50 becomes "#00ff50". Without a
    // fill the string is empty, which Python takes as false, so that format gets no background.
    for (const XlsxFormat &f : sheet.formats)
        formats.append(QJsonObject{{"title", f.title},
                                   {"fill", f.fill ? QStringLiteral("#%1").arg(*f.fill, 6, 16, QLatin1Char('0'))
                                                   : QString()}});
    QJsonArray cells;
    // The order row, column, text, format is what the Python loop unpacks; change both together. A
    // negative format index stands for an unformatted cell there.
    for (const XlsxCell &cell : sheet.cells)
        cells.append(QJsonArray{cell.row, cell.column, cell.text, cell.format});
    return QJsonDocument(QJsonObject{{"formats", formats}, {"cells", cells}}).toJson(QJsonDocument::Compact);
}

// The clock starts after the JSON is parsed and stops after close(), which is where xlsxwriter
// writes the file. The peak covers the whole process, parsed JSON included. An empty cell is
// written only if it has a format, and write_string keeps digits as text instead of guessing a
// type.
const char *const kBenchPython = R"(
import json, sys, time, resource, xlsxwriter
data = json.load(open(sys.argv[1], encoding='utf-8'))
start = time.monotonic()
book = xlsxwriter.Workbook(sys.argv[2])
sheet = book.add_worksheet()
formats = []
for f in data['formats']:
    spec = {}
    if f['title']:
        spec.update(font_name='Calibri Light', font_scheme='major', font_size=18, font_color='#44546A')
    if f['fill']:
        spec.update(pattern=1, bg_color=f['fill'])
    formats.append(book.add_format(spec) if spec else None)
for row, column, text, fmt in data['cells']:
    style = formats[fmt] if fmt >= 0 else None
    if text:
        sheet.write_string(row, column, text, style)
    elif style is not None:
        sheet.write_blank(row, column, None, style)
book.close()
print(time.monotonic() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString keep;
    const QStringList args = app.arguments();
    // Stopping one short of the end means a trailing --keep without a folder is ignored; if the
    // option is repeated, the last one wins.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--keep"))
            keep = args.at(i + 1);
    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(dir);
    const QString ours = dir + QStringLiteral("/ours.xlsx");
    const QString theirs = dir + QStringLiteral("/xlsxwriter.xlsx");

    // Built before the fork, so the child inherits the list and making it is not timed.
    const QList<Customer> customers = benchCustomers();
    // Ours runs in a child, so its peak memory is its own.
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // The sheet is made before the clock starts, so the time covers the writing alone, as on
        // the Python side.
        const XlsxSheet sheet = CustomerUtil::enterCustomerSheet(customers);
        const auto start = std::chrono::steady_clock::now();
        const XlsxWriter::Outcome outcome = XlsxWriter::write({sheet}, ours);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The child answers with one line, "seconds peak", and puts -1 for the seconds when the
        // writer failed.
        const QByteArray line = QByteArray::number(outcome.ok ? seconds : -1.0) + ' ' + QByteArray::number(usage.ru_maxrss);
        (void)!write(pipeFds[1], line.constData(), size_t(line.size()));
        // _exit skips destructors; a normal return would let the child's copy of the QTemporaryDir
        // delete the folder that the parent still needs.
        _exit(outcome.ok ? 0 : 1);
    }
    // With the parent's own write end open, the read below would never see the end of the pipe if
    // the child died without answering.
    close(pipeFds[1]);
    QByteArray answer(64, '\0');
    // One read is enough, because the child sends its short line in a single write.
    const ssize_t got = read(pipeFds[0], answer.data(), size_t(answer.size()));
    answer.resize(got > 0 ? got : 0);
    int status = 0;
    waitpid(child, &status, 0);
    const QList<QByteArray> oursParts = answer.trimmed().split(' ');
    const double oursSeconds = oursParts.value(0).toDouble();
    // An empty answer parses as 0 and a failed write as -1, so this one test catches both a dead
    // child and a failed writer.
    if (oursSeconds <= 0) {
        std::fprintf(stderr, "our writer failed\n");
        return 1;
    }

    const QString dump = dir + QStringLiteral("/cells.json");
    QFile json(dump);
    // The child's sheet went with its process, so the parent makes it again from the same
    // customers.
    if (!json.open(QIODevice::WriteOnly) || json.write(benchDump(CustomerUtil::enterCustomerSheet(customers))) < 0)
        return 1;
    // Closing flushes the file before Python opens it.
    json.close();
    QProcess python;
    // Debian's interpreter, which python3-xlsxwriter is installed for.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                   : QStringLiteral("python3");
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(kBenchPython), dump, theirs});
    python.waitForFinished(600000);
    const QList<QByteArray> theirParts = python.readAllStandardOutput().trimmed().split(' ');
    const double theirSeconds = theirParts.value(0).toDouble();
    // The exit code alone does not settle it: if the interpreter never started or is still running
    // after ten minutes, there is no output and the seconds are 0.
    if (python.exitCode() != 0 || theirSeconds <= 0) {
        std::fprintf(stderr, "python3-xlsxwriter failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    std::printf("ours:       %.3f s, peak %s KiB\n", oursSeconds, oursParts.value(1).constData());
    std::printf("xlsxwriter: %.3f s, peak %s KiB\n", theirSeconds, theirParts.value(1).constData());
    // Below 1 means ours is faster: 0.5 s against 2.0 s prints 0.250.
    std::printf("customer export vs xlsxwriter: %.3f\n", oursSeconds / theirSeconds);
    return 0;
}
