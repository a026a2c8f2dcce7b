// Giving back the pages of mapped font files, and nothing else.
#include "platform/font_pages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vantrel {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kPages = 32;

// The pages of [at, at + kPages pages) that this process has mapped in.
int residentPages(const void *at)
{
    const int pagemap = open("/proc/self/pagemap", O_RDONLY);
    if (pagemap < 0)
        return -1;
    int resident = 0;
    for (size_t i = 0; i < kPages; ++i) {
        uint64_t entry = 0;
        const off_t slot = off_t((reinterpret_cast<quintptr>(at) / kPage + i) * sizeof entry);
        if (pread(pagemap, &entry, sizeof entry, slot) != sizeof entry) {
            close(pagemap);
            return -1;
        }
        resident += int(entry >> 63);
    }
    close(pagemap);
    return resident;
}

char patternAt(size_t offset) { return char('a' + offset / kPage % 26); }

// A file of kPages pages, each of one letter.
QString writeFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (size_t i = 0; i < kPages; ++i)
        file.write(QByteArray(int(kPage), patternAt(i * kPage)));
    return path;
}

// A mapping of the whole file, every page read (and, when writable, one
// byte of each changed).
struct Mapping
{
    Mapping(const QString &path, int protection)
    {
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
        at = static_cast<char *>(mmap(nullptr, kPages * kPage, protection, MAP_PRIVATE | (fd < 0 ? MAP_ANONYMOUS : 0), fd, 0));
        if (fd >= 0)
            close(fd);
        if (at == MAP_FAILED) {
            at = nullptr;
            return;
        }
        for (size_t i = 0; i < kPages; ++i) {
            if (protection & PROT_WRITE)
                at[i * kPage] = 'Z';
            sum += at[i * kPage + 1];
        }
    }
    ~Mapping()
    {
        if (at)
            munmap(at, kPages * kPage);
    }
    char *at = nullptr;
    int sum = 0;
};

bool holdsTheFile(const char *at)
{
    for (size_t offset = 0; offset < kPages * kPage; ++offset) {
        if (at[offset] != patternAt(offset))
            return false;
    }
    return true;
}

TEST(FontPages, DropsAFontFilesPagesAndItStillReadsTheSame)
{
    QTemporaryDir dir;
    for (const QString &name : {QStringLiteral("NotoSansCJK-Regular.ttc"), QStringLiteral("DejaVuSans.TTF"),
                               QStringLiteral("Some Face.otf")}) {
        SCOPED_TRACE(name.toStdString());
        const Mapping font(writeFile(dir, name), PROT_READ);
        ASSERT_NE(font.at, nullptr);
        ASSERT_EQ(residentPages(font.at), int(kPages));

        const FontPages::Release release = FontPages::release();
        EXPECT_TRUE(release.done);
        EXPECT_GE(release.mappedBytes, qint64(kPages * kPage));
        EXPECT_EQ(residentPages(font.at), 0);
        EXPECT_TRUE(holdsTheFile(font.at)) << "the file read back otherwise";
    }
}

// What is not a read-only mapping of a font file keeps its pages and its
// contents: memory the program wrote, a font file mapped for writing (its
// changed pages live nowhere else), another file.
TEST(FontPages, LeavesEveryOtherMappingAlone)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *what;
        QString path;  // empty: anonymous memory
        int protection;
    };
    const Case cases[] = {
        {"anonymous memory", {}, PROT_READ | PROT_WRITE},
        {"a font file mapped for writing", writeFile(dir, QStringLiteral("face.ttf")), PROT_READ | PROT_WRITE},
        {"a photo", writeFile(dir, QStringLiteral("photo.jpg")), PROT_READ},
        {"a name that only holds a font's suffix", writeFile(dir, QStringLiteral("face.ttf.part")), PROT_READ},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Mapping kept(c.path, c.protection);
        ASSERT_NE(kept.at, nullptr);
        ASSERT_EQ(residentPages(kept.at), int(kPages));

        EXPECT_TRUE(FontPages::release().done);
        EXPECT_EQ(residentPages(kept.at), int(kPages));
        if (c.protection & PROT_WRITE) {
            for (size_t i = 0; i < kPages; ++i)
                ASSERT_EQ(kept.at[i * kPage], 'Z') << "a written page was lost";
        } else {
            EXPECT_TRUE(holdsTheFile(kept.at));
        }
    }
}

// A thread that laid out text holds faces it closes when it ends: nothing is
// given back while it lives, and the next release after it ended does.
TEST(FontPages, WaitsWhileAThreadThatUsedFontsLives)
{
    QTemporaryDir dir;
    const Mapping font(writeFile(dir, QStringLiteral("face.ttf")), PROT_READ);
    ASSERT_NE(font.at, nullptr);

    std::mutex lock;
    std::condition_variable changed;
    bool noted = false, end = false;
    std::thread worker([&] {
        FontPages::noteFontsUsedHere();
        std::unique_lock<std::mutex> hold(lock);
        noted = true;
        changed.notify_all();
        changed.wait(hold, [&] { return end; });
    });
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return noted; }));
    }

    EXPECT_FALSE(FontPages::release().done);
    EXPECT_EQ(residentPages(font.at), int(kPages));

    {
        const std::lock_guard<std::mutex> hold(lock);
        end = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_TRUE(FontPages::release().done);
    EXPECT_EQ(residentPages(font.at), 0);
}

} // namespace
} // namespace vantrel
