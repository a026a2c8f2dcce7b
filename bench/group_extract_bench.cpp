// The group extraction of 1,500 picks by 30 members out of a library of
// 5,000 camera files (0.25 to 1 MiB, 30 member folders), copied into one
// folder per member, against GNU cp copying the same sources to the same
// targets (one call per target folder); then the same as a move against
// mv. Warm cache, the median of three runs each. The last line is
// "group extraction vs cp: R" (our time / cp's).
#include "bench_frames.h"

#include "utils/file/pick_extraction.h"
#include "utils/file/safe_file_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kFiles = 5000;
constexpr int kMembers = 30;
constexpr int kPicksPerMember = 50;

// Takes a zero-based member and gives a one-based, two-digit name: 0 becomes member_01. Library
// folders and picks both use it, so the names agree.
QString memberName(int m)
{
    return QStringLiteral("member_%1").arg(m + 1, 2, 10, QLatin1Char('0'));
}

// 5,000 files: every third in a member's folder, the rest in the library itself.
bool makeLibrary(const QString &lib)
{
    // A fixed seed gives the same sizes and contents on every run. It must not be zero, since the
    // shifts and XORs below would then yield zero forever.
    quint64 state = 0x9E3779B97F4A7C15ULL;
    QByteArray buffer(1 << 20, '\0');
    for (int i = 0; i < kFiles; ++i) {
        // File 33 goes to member_04, as 33 % 30 is 3. Since 30 is itself a multiple of 3, the
        // files with i % 3 == 0 fall to members 0, 3, 6 up to 27.
        const QString folder = i % 3 == 0 ? lib + QLatin1Char('/') + memberName(i % kMembers) : lib;
        QDir().mkpath(folder);
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Sizes run from 262,144 to 1,048,575 bytes, so they stay within the 1 MiB buffer.
        const qsizetype size = (256 << 10) + qsizetype(state % (768u << 10));
        auto *words = reinterpret_cast<quint64 *>(buffer.data());
        // Only whole 8-byte words are refilled; up to 7 bytes at the end keep what the buffer held
        // before.
        for (qsizetype w = 0; w < size / 8; ++w)
            words[w] = state + quint64(w) * 0x2545F4914F6CDD1DULL;
        QFile file(folder + QStringLiteral("/IMG_%1.CR2").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(buffer.constData(), size) != size)
            return false;
    }
    return true;
}

// 50 picks a member, each of another file: a member's own files first.
QList<ExtractionPick> makePicks()
{
    QList<ExtractionPick> picks;
    // Shared by all members and never set back, so no file is picked twice; a move could take a
    // file only once. The 1,250 picks drawn from it end at file 1874, well inside the library.
    int next = 1;
    for (int m = 0; m < kMembers; ++m) {
        int taken = 0;
        // The step of 30 keeps i % 3 equal to m % 3, so members 0, 3, 6 and so on take 25 files of
        // their own here, and the others take none and get all 50 from the loop below. Member 3
        // takes files 3, 33, 63 up to 723.
        for (int i = m; i < kFiles && taken < kPicksPerMember / 2; i += kMembers)
            if (i % 3 == 0) {
                // The pick names a .JPG while the library holds .CR2 files, so the scan has to
                // match by more than the exact file name.
                picks.append({QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')), {}, {}, memberName(m), m + 1});
                ++taken;
            }
        while (taken < kPicksPerMember) {
            while (next % 3 == 0)
                ++next;
            picks.append({QStringLiteral("IMG_%1.JPG").arg(next, 5, 10, QLatin1Char('0')), {}, {}, memberName(m), m + 1});
            ++next;
            ++taken;
        }
    }
    return picks;
}

// Sorts its own copy, so the caller's list keeps the order of the rounds. Of three values it
// returns the one at index 1, and of none 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// One cp or mv call per target folder with every source of that folder.
double runTool(const QString &tool, const ExtractionPlan &plan)
{
    // Grouping happens before the clock starts; creating the target folders and starting one
    // process for each are part of the measured time.
    QMap<QString, QStringList> byFolder;
    for (const ExtractionTask &task : plan.tasks)
        byFolder[task.folder].append(task.source);
    QElapsedTimer timer;
    timer.start();
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        QDir().mkpath(it.key());
        QProcess process;
        process.start(tool, it.value() + QStringList{it.key() + QLatin1Char('/')});
        process.waitForFinished(-1);
        if (process.exitCode() != 0)
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(tool), process.readAllStandardError().constData());
    }
    return timer.nsecsElapsed() / 1e6;
}

// Puts every moved file back where it was.
void moveBack(const ExtractionPlan &plan)
{
    for (const ExtractionTask &task : plan.tasks)
        QFile::rename(task.folder + QLatin1Char('/') + task.name, task.source);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Library and output lie under one temporary folder, normally on one file system, where a move
    // can be a rename without copying bytes.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/group_extract_bench-XXXXXX"));
    const QString lib = dir.path() + QStringLiteral("/library");
    const QString out = dir.path() + QStringLiteral("/out");
    QElapsedTimer timer;
    timer.start();
    if (!makeLibrary(lib)) {
        std::fprintf(stderr, "cannot write the library\n");
        return 1;
    }
    std::printf("library of %d files made in %.0f ms\n", kFiles, timer.nsecsElapsed() / 1e6);
    const QList<ExtractionPick> picks = makePicks();
    const QString root = PickNames::outputRoot(out, QStringLiteral("毕业照"));

    LibraryScanOptions options;
    options.srcPath = lib;
    options.group = true;
    options.outputRoot = root;
    for (const ExtractionPick &pick : picks)
        options.names.append(pick.name);
    timer.restart();
    const LibraryScan scan = PickExtraction::scan(options);
    std::printf("scan: %lld matches of %lld names in %.1f ms\n", qint64(scan.matches.size()), qint64(options.names.size()),
                timer.nsecsElapsed() / 1e6);
    const ExtractionPlan copyPlan = PickExtraction::planGroup(picks, scan.matches, lib, root, true, false, false, false);
    // The same tasks with only the flag changed, so the copy and the move handle the same files
    // and folders.
    ExtractionPlan movePlan = copyPlan;
    movePlan.move = true;
    qint64 bytes = 0;
    for (const ExtractionTask &task : copyPlan.tasks)
        bytes += QFileInfo(task.source).size();
    std::printf("%lld picks resolve to files, %.0f MiB\n", qint64(copyPlan.tasks.size()), bytes / 1048576.0);

    // Deletes the output folder with everything in it, so each run has to create its target
    // folders anew.
    const auto clearOut = [&] { QDir(out).removeRecursively(); };
    // VmHWM is the peak resident memory of this process and does not fall when memory is freed.
    // Read here, it already includes making the library and the scan; cp and mv run as processes
    // of their own and do not count.
    const qint64 rssBefore = bench::statusKb("VmHWM:");
    std::atomic_bool cancel{false};
    // Warm the cache: one copy by each, not counted.
    PickExtraction::run(copyPlan, FileLayer::system(), cancel, {});
    clearOut();
    runTool(QStringLiteral("cp"), copyPlan);
    clearOut();

    QList<double> ours, cp, oursMove, mv;
    // Ours and the tool take turns within a round, so a change in the machine's load tends to
    // touch both.
    for (int round = 0; round < 3; ++round) {
        timer.restart();
        const ExtractionReport report = PickExtraction::run(copyPlan, FileLayer::system(), cancel, {});
        ours.append(timer.nsecsElapsed() / 1e6);
        if (report.done != copyPlan.tasks.size() || !report.failures.isEmpty())
            std::fprintf(stderr, "copy: %d of %lld done, %lld failures\n", report.done, qint64(copyPlan.tasks.size()),
                         qint64(report.failures.size()));
        clearOut();
        cp.append(runTool(QStringLiteral("cp"), copyPlan));
        clearOut();
        timer.restart();
        const ExtractionReport moved = PickExtraction::run(movePlan, FileLayer::system(), cancel, {});
        oursMove.append(timer.nsecsElapsed() / 1e6);
        if (moved.removed != movePlan.tasks.size())
            std::fprintf(stderr, "move: %d of %lld moved\n", moved.removed, qint64(movePlan.tasks.size()));
        // The files must go back before the output is cleared: after a move the only copies are in
        // the output folder, and clearing it first would delete them.
        moveBack(movePlan);
        clearOut();
        mv.append(runTool(QStringLiteral("mv"), movePlan));
        moveBack(movePlan);
        clearOut();
        std::printf("round %d: ours %.0f ms, cp %.0f ms; move ours %.1f ms, mv %.1f ms\n", round + 1, ours.last(), cp.last(),
                    oursMove.last(), mv.last());
    }
    const qint64 rssAfter = bench::statusKb("VmHWM:");
    // The rate divides MiB by seconds: 900 MiB in 450 ms would print as 2000 MiB/s.
    std::printf("copy (median of 3): ours %.0f ms (%.0f MiB/s), cp %.0f ms\n", median(ours),
                bytes / 1048576.0 / (median(ours) / 1000), median(cp));
    std::printf("move (median of 3): ours %.1f ms, mv %.1f ms, ratio %.2f\n", median(oursMove), median(mv),
                median(oursMove) / median(mv));
    std::printf("peak memory: %lld KB before the runs, %lld KB after\n", rssBefore, rssAfter);
    // The ratio of the two copy medians, below 1 when ours is faster; the move times do not enter
    // it.
    std::printf("group extraction vs cp: %.2f\n", median(ours) / median(cp));
    return 0;
}
