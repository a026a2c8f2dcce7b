// The customer import's reading: a workbook of 20 sheets of 500 customers
// (under 1 MiB, written at run time by Debian's python3-xlsxwriter) read by
// ours (XlsxReader and the rows of the import, as the worker does) and, in
// the same run, by python3-openpyxl (the same seven columns of rows 2 to
// 501). Then a 1 MiB archive whose sheet inflates to about 1 GB, which ours
// must refuse in under 1 s and 100 MB (peak resident size of a child that
// only reads it). Files named on the command line are read instead and
// printed as one JSON row per customer, or their refusal.
// The last line is "customer import read vs openpyxl: R" (ours / theirs).
#include "controller/customer/customer_import_read.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace vantrel;

namespace {

// Given to the Python side as well, so both report the best of the same number of runs.
constexpr int kImportRuns = 7;

// The customer index i runs from 0 to 9999 over the sheets, below one heading row each. Every
// third phone is a number cell and the others are text, so the reader meets both kinds. Birthdays
// are text, and days stop at 28 so that each month has them: i = 45 gives 1995/10/18. The second
// archive is streamed as 1000 chunks of 1 MiB of spaces, so the script never holds the inflated
// sheet in memory.
const char *const kImportMake = R"(
import sys, zipfile, zlib, xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1])
surnames = '林陈王张刘赵黄周吴徐孙马朱胡郭何高罗郑梁'
for s in range(20):
    sheet = book.add_worksheet('客户%d' % (s + 1))
    sheet.write_row(0, 0, ['姓名', '性别', '电话', '生日', '渠道', '等级', '标记'])
    for r in range(500):
        i = s * 500 + r
        sheet.write_string(r + 1, 0, surnames[i % 20] + '客户%d' % i)
        sheet.write_string(r + 1, 1, '男女'[i % 2])
        if i % 3 == 0:
            sheet.write_number(r + 1, 2, 13800000000 + i)
        else:
            sheet.write_string(r + 1, 2, str(13900000000 + i))
        sheet.write_string(r + 1, 3, '%d/%d/%d' % (1980 + i % 30, i % 12 + 1, i % 28 + 1))
        sheet.write_string(r + 1, 4, ['小红书', '抖音', '朋友介绍'][i % 3])
        sheet.write_string(r + 1, 5, ['普通会员', '金卡会员'][i % 2])
        sheet.write_string(r + 1, 6, ['FF5050', 'CC51BEFF'][i % 2])
book.close()
# The bomb: a valid workbook whose one sheet inflates to about 1 GB.
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    z.writestr('_rels/.rels', '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr('xl/workbook.xml', '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="a" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as part:
        part.write(b'<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
        chunk = b' ' * (1 << 20)
        for _ in range(1000):
            part.write(chunk)
)";

// In read-only mode openpyxl parses rows as they are iterated, so the loop has to walk them all
// for the time to mean anything. Each run opens and closes the workbook anew. It prints the best
// time, the rows of the last run (10000 for the generated book) and the peak of the whole process.
const char *const kImportOpenpyxl = R"(
import sys, time, resource, openpyxl
best = None
for run in range(int(sys.argv[2])):
    start = time.monotonic()
    book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=False)
    count = 0
    for sheet in book.worksheets:
        for row in sheet.iter_rows(min_row=2, max_row=501, max_col=7, values_only=True):
            count += 1
    book.close()
    took = time.monotonic() - start
    best = took if best is None else min(best, took)
print(best, count, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

// A file that can't be opened gives empty bytes, the same as an empty file; callers pass them on
// without telling the two apart.
QByteArray importReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `work` in a child; its seconds and its peak resident KiB.
std::pair<double, long> importInChild(const std::function<bool()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {-1, 0};
    // The child works on a copy of this process's memory, so `work` can read what it captured, but
    // nothing it changes comes back; the pipe carries the two numbers only.
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // False from `work` is sent as -1, so a positive time also means that the work succeeded.
        const QByteArray line = QByteArray::number(ok ? seconds : -1.0) + ' ' + QByteArray::number(usage.ru_maxrss);
        (void)!write(fds[1], line.constData(), size_t(line.size()));
        // The result is in the line, not in the exit code. Leaving through _exit keeps the child
        // from running destructors, among them that of the caller's temporary folder.
        _exit(0);
    }
    // Must come before the read: otherwise a child that ends without writing would leave the
    // parent waiting on its own open write end.
    close(fds[1]);
    QByteArray answer(64, '\0');
    const ssize_t got = read(fds[0], answer.data(), size_t(answer.size()));
    answer.resize(got > 0 ? got : 0);
    int status = 0;
    waitpid(child, &status, 0);
    const QList<QByteArray> parts = answer.trimmed().split(' ');
    // With no answer the missing parts read as 0, so callers must take any time that is not
    // positive as a failure.
    return {parts.value(0).toDouble(), parts.value(1).toLong()};
}

int importPrintFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QByteArray bytes = importReadFile(path);
        // The size is checked before anything is parsed; a file of exactly the maximum still goes
        // through.
        if (bytes.size() > CustomerImportRead::maxFileBytes) {
            std::printf("%s: 文件不能大于1MB\n", qPrintable(path));
            continue;
        }
        const CustomerImportRead read = CustomerImportRead::fromBytes(bytes);
        // A refused file prints its reason in place of rows, and the loop goes on to the next one,
        // so one bad file does not stop the others.
        if (!read.failure.isEmpty()) {
            std::printf("%s: %s\n", qPrintable(path), qPrintable(read.failure));
            continue;
        }
        for (const CustomerExt &row : read.rows)
            std::printf("%s\n", row.toJson().dump().c_str());
        if (read.ignoredRows > 0)
            std::printf("%s: %s\n", qPrintable(path), qPrintable(read.ignoredNote()));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList named = app.arguments().mid(1);
    // Named files bypass the benchmark altogether, so this mode needs no Python.
    if (!named.isEmpty())
        return importPrintFiles(named);

    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                   : QStringLiteral("python3");
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("customers.xlsx"));
    const QString bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    QProcess make;
    make.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(kImportMake), book, bomb});
    // Up to ten minutes, since the script also compresses about 1 GB at the highest level.
    make.waitForFinished(600000);
    if (make.exitCode() != 0) {
        std::fprintf(stderr, "python3-xlsxwriter failed: %s\n", make.readAllStandardError().constData());
        return 1;
    }
    // Both archives are loaded once, before any clock starts, so our timed reads do not include
    // the disk.
    const QByteArray bytes = importReadFile(book);
    const QByteArray bombBytes = importReadFile(bomb);
    std::printf("workbook: %lld bytes, 20 sheets of 500 rows; bomb: %lld bytes\n", qlonglong(bytes.size()),
                qlonglong(bombBytes.size()));
    // Only a warning: the run goes on, and if the reader refuses the bytes the loop below ends the
    // program.
    if (bytes.size() > CustomerImportRead::maxFileBytes)
        std::printf("warning: the workbook is over 1 MiB\n");

    // Higher than any real run, so the first one always replaces it. The fastest run is kept
    // because other load on the machine can only add time.
    double best = 1e9;
    qsizetype rows = 0;
    for (int run = 0; run < kImportRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const CustomerImportRead read = CustomerImportRead::fromBytes(bytes);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        rows = read.rows.size();
        if (!read.failure.isEmpty()) {
            std::fprintf(stderr, "ours refused the workbook: %s\n", qPrintable(read.failure));
            return 1;
        }
    }
    // A separate single read, made for its peak memory. The count must be 20 x 500 = 10000; any
    // other result comes back as -1 seconds.
    const auto [oursSeconds, oursPeak] = importInChild([&bytes] {
        return CustomerImportRead::fromBytes(bytes).rows.size() == 10000;
    });
    QString refusal;
    // Here success means a refusal: a reader that accepts the archive gives -1, which is printed
    // below as NOT refused.
    const auto [bombSeconds, bombPeak] = importInChild([&bombBytes] {
        return !CustomerImportRead::fromBytes(bombBytes).failure.isEmpty();
    });
    // The child can't hand its message back, so the same bytes are read again here for the text.
    // This comes after the measurement, so it adds nothing to the child's peak.
    refusal = CustomerImportRead::fromBytes(bombBytes).failure;

    QProcess python;
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(kImportOpenpyxl), book,
                               QString::number(kImportRuns)});
    python.waitForFinished(600000);
    // Three fields in the order the script prints them: seconds, rows, peak KiB.
    const QList<QByteArray> theirs = python.readAllStandardOutput().trimmed().split(' ');
    const double theirSeconds = theirs.value(0).toDouble();
    // The seconds are tested too, because an interpreter that did not start or finish leaves no
    // output, which parses as 0.
    if (python.exitCode() != 0 || theirSeconds <= 0) {
        std::fprintf(stderr, "python3-openpyxl failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    std::printf("ours:     %.4f s best of %d, %lld rows (one read in a child: %.4f s, peak %ld KiB)\n", best,
                kImportRuns, qlonglong(rows), oursSeconds, oursPeak);
    std::printf("openpyxl: %.4f s best of %d, %s rows, peak %s KiB\n", theirSeconds, kImportRuns,
                theirs.value(1).constData(), theirs.value(2).constData());
    // The string behind qPrintable is a temporary that lives until the whole printf call ends, so
    // its pointer must not be moved into a variable before the call.
    std::printf("bomb: %s in %.4f s, peak %ld KiB (goal: under 1 s and 100 MB)\n",
                bombSeconds > 0 ? qPrintable(QStringLiteral("refused \"") + refusal + QStringLiteral("\"")) : "NOT refused",
                bombSeconds, bombPeak);
    // Best run against best run; the single read in the child does not enter the ratio. 0.05 s
    // against 0.50 s prints 0.100.
    std::printf("customer import read vs openpyxl: %.3f\n", best / theirSeconds);
    return 0;
}
