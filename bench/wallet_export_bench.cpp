// The withdrawal export of 20,000 project orders: the list answer parsed,
// the sheet made and the workbook written by ours, then the same cells (a
// JSON dump of the sheet) written in the same run by Debian's
// python3-xlsxwriter, in its constant-memory mode: both write every text in
// its cell, with no shared string table. Ours is timed from the answer's
// text, theirs from the cells already read. While ours runs, a 5 ms timer
// on the event loop measures the longest stall the UI thread would see: the
// body is read as every call reads it (a large one parsed on a worker), then
// the sheet is made and written in a worker from the answer in place, as
// the pane does. The last line is "withdrawal export vs xlsxwriter: R",
// R = ours / theirs.
#include "controller/wallet/wallet_export.h"
#include "service/base_service.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kOrders = 20000;

// The body of a "/project/order/list" answer with 20,000 orders.
QByteArray benchAnswer()
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < kOrders; ++i) {
        nlohmann::ordered_json order = {{"id", "WX17650000" + std::to_string(100000 + i)},
                                        {"projectId", 1000 + i % 50},
                                        {"amount", 990 + (i % 40) * 125},
                                        {"payWay", 1 + i % 2},
                                        {"payChannel", 1},
                                        {"subMchid", i % 3 ? nlohmann::ordered_json("1900000109") : nlohmann::ordered_json()},
                                        {"status", 1 + (i % 9 == 0) * 3},
                                        {"payTime", std::to_string(1765000000000LL + qint64(i) * 60000)},
                                        {"statusWithdraw", i % 2},
                                        {"type", std::to_string(1 + i % 3)},
                                        {"addServicePrice", i % 3 == 0 ? nlohmann::ordered_json("10-0-9900-加10张-0-0-##")
                                                                       : nlohmann::ordered_json()},
                                        {"project", {{"id", 1000 + i % 50}, {"title", "客户项目" + std::to_string(i % 50)},
                                                     {"cover", ""}, {"statusRemoved", 0}}}};
        if (i % 4 == 1)
            order["staff"] = {{"id", 20001}, {"nickname", "摄影师小王"}, {"mobileNum", "13900000000"}, {"avatar", ""}};
        list.push_back(std::move(order));
    }
    return QByteArray::fromStdString(
        nlohmann::ordered_json{{"code", "0000"}, {"message", ""}, {"data", {{"total", 1}, {"list", list}}}}.dump());
}

QByteArray benchDump(const XlsxSheet &sheet)
{
    QJsonArray cells;
    for (const XlsxCell &cell : sheet.cells)
        cells.append(QJsonArray{cell.row, cell.column, cell.text});
    return QJsonDocument(QJsonObject{{"cells", cells}}).toJson(QJsonDocument::Compact);
}

const char *const kBenchPython = R"(
import json, sys, time, resource, xlsxwriter
data = json.load(open(sys.argv[1], encoding='utf-8'))
start = time.monotonic()
book = xlsxwriter.Workbook(sys.argv[2], {'constant_memory': True})
sheet = book.add_worksheet()
for row, column, text in data['cells']:
    sheet.write_string(row, column, text)
book.close()
print(time.monotonic() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString theirs = dir.filePath(QStringLiteral("xlsxwriter.xlsx"));
    const QByteArray body = benchAnswer();
    const QString studio = QStringLiteral("演示影楼（13800000000）");

    // Ours: the body read as the calls read it, sheet and workbook in a
    // worker; the loop's longest gap between two 5 ms ticks is the stall.
    qint64 stallMs = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        stallMs = qMax(stallMs, sinceTick.restart());
    });
    XlsxWriter::Outcome outcome;
    double oursSeconds = 0;
    double parseSeconds = 0;
    QTimer::singleShot(20, [&] {
        const auto start = std::chrono::steady_clock::now();
        BaseService::readAnswer(body, &app, [&, start](BaseService::SharedAnswer answer) {
            parseSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!answer) {
                app.quit();
                return;
            }
            auto *watcher = new QFutureWatcher<XlsxWriter::Outcome>(&app);
            QObject::connect(watcher, &QFutureWatcherBase::finished, [&, watcher, start] {
                outcome = watcher->result();
                oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                app.quit();
            });
            watcher->setFuture(QtConcurrent::run([answer = std::move(answer), ours, studio]() mutable {
                const XlsxWriter::Outcome written = WalletExport::writeProjectOrders(*answer, studio, ours);
                answer.reset();
                return written;
            }));
        });
    });
    sinceTick.start();
    tick.start();
    app.exec();
    if (!outcome.ok) {
        std::fprintf(stderr, "our writer failed: %s\n", outcome.error.toUtf8().constData());
        return 1;
    }

    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd());
    const QString dump = dir.filePath(QStringLiteral("cells.json"));
    const XlsxSheet sheet = WalletExport::projectOrderSheet(parsed["data"]["list"], studio);
    // Every order makes a row: a sheet of titles alone would time nothing.
    if (sheet.cells.size() < qsizetype(kOrders) * 9) {
        std::fprintf(stderr, "the orders did not read: %lld cells\n", static_cast<long long>(sheet.cells.size()));
        return 1;
    }
    QFile json(dump);
    if (!json.open(QIODevice::WriteOnly) || json.write(benchDump(sheet)) < 0)
        return 1;
    json.close();
    QProcess python;
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                   : QStringLiteral("python3");
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(kBenchPython), dump, theirs});
    python.waitForFinished(600000);
    const QList<QByteArray> theirParts = python.readAllStandardOutput().trimmed().split(' ');
    const double theirSeconds = theirParts.value(0).toDouble();
    if (python.exitCode() != 0 || theirSeconds <= 0) {
        std::fprintf(stderr, "python3-xlsxwriter failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    std::printf("ours:       %.3f s (answer parsed %.3f s, then sheet made and workbook written)\n", oursSeconds,
                parseSeconds);
    std::printf("xlsxwriter: %.3f s (cells written)\n", theirSeconds);
    std::printf("longest UI stall: %lld ms\n", static_cast<long long>(stallMs));
    std::printf("withdrawal export vs xlsxwriter: %.3f\n", oursSeconds / theirSeconds);
    return 0;
}
