/*
 * Tells the kernel to drop the pages of mapped font files on Linux; elsewhere release() leaves its
 * result at the defaults. Other threads enter their ids in a list under a mutex. release() prunes
 * the ended ones and gives up if one still lives, otherwise it walks /proc/self/maps and calls
 * madvise() on each matching range.
 */
#include "platform/font_pages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

#if defined(Q_OS_LINUX)

std::mutex g_fontThreadsLock;
std::vector<pid_t> g_fontThreads;  // threads other than the UI thread that laid out text

// Without an application object no thread counts as the UI thread.
bool isUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Forgets the threads that have ended; answers whether one is left.
bool aFontThreadLives()
{
    const std::lock_guard<std::mutex> lock(g_fontThreadsLock);
    g_fontThreads.erase(std::remove_if(g_fontThreads.begin(), g_fontThreads.end(),
                                       [](pid_t tid) {
                                           // The kernel keeps a directory here for each living
                                           // thread of the process, so a missing one means the
                                           // thread has ended.
                                           return !QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(tid));
                                       }),
                        g_fontThreads.end());
    return !g_fontThreads.empty();
}

bool isFontFile(const QByteArray &path)
{
    const QByteArray lower = path.toLower();
    for (const char *suffix : {".ttf", ".ttc", ".otf", ".otc"}) {
        if (lower.endsWith(suffix))
            return true;
    }
    return false;
}

#endif

} // namespace

void FontPages::noteFontsUsedHere()
{
#if defined(Q_OS_LINUX)
    if (isUiThread())
        return;
    // The kernel's thread id, the one /proc/self/task uses, unlike pthread_self().
    const pid_t tid = gettid();
    const std::lock_guard<std::mutex> lock(g_fontThreadsLock);
    if (std::find(g_fontThreads.begin(), g_fontThreads.end(), tid) == g_fontThreads.end())
        g_fontThreads.push_back(tid);
#endif
}

FontPages::Release FontPages::release()
{
    Release release;
#if defined(Q_OS_LINUX)
    Q_ASSERT(isUiThread());
    // done stays false here, which tells this case from a pass that found no font mappings.
    if (aFontThreadLives())
        return release;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return release;
    // "start-end perms offset dev inode path": only private read-only
    // mappings of a font file, which hold nothing but the file's pages.
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // simplified() shrinks the padding before the path to one space, so the columns split
        // evenly. The path starts at the sixth field and is joined again because it may hold
        // spaces: "/fonts/My Font.ttc" arrives as two fields. Anonymous mappings have no sixth
        // field and are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "r--p" || !isFontFile(fields.mid(5).join(' ')))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        bool startOk = false, endOk = false;
        const quintptr start = range.value(0).toULongLong(&startOk, 16);
        const quintptr end = range.value(1).toULongLong(&endOk, 16);
        if (!startOk || !endOk || end <= start)
            continue;
        // The range stays mapped, and the next read brings its pages back from the file. A
        // writable private mapping would lose its changes here, hence the exact "r--p" test. The
        // sum counts whole ranges, resident or not: 7f00a000-7f01a000 adds 65536 bytes.
        if (madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED) == 0)
            release.mappedBytes += qint64(end - start);
    }
    release.done = true;
#endif
    return release;
}

} // namespace vantrel
