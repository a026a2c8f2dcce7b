#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "look.h"

namespace vantrel {
namespace {

TEST(CachedImageTest, ThumbnailAddressIsCappedAtThePicturesOwnWidth)
{
    const QString photo = QStringLiteral("https://cdn.example.com/draft/p1-abc-4000x3000-1.jpg");
    const struct { QString url; std::optional<qreal> width; QString address; } cases[] = {
        {photo, 450, photo + QStringLiteral("?imageView2/2/w/450/q/90!/format/webp")},
        {photo, 6000, photo + QStringLiteral("?imageView2/2/w/4000/q/90!/format/webp")},
        {photo, 450.7, photo + QStringLiteral("?imageView2/2/w/450/q/90!/format/webp")},
        {QStringLiteral("https://cdn.example.com/a.jpg"), 200,
         QStringLiteral("https://cdn.example.com/a.jpg?imageView2/2/w/200/q/90!/format/webp")},
        // A part that is no number gives no own width.
        {QStringLiteral("https://cdn.example.com/a-bxc-1.jpg"), 300,
         QStringLiteral("https://cdn.example.com/a-bxc-1.jpg?imageView2/2/w/300/q/90!/format/webp")},
        {photo, std::nullopt, photo},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomCachedNetworkImage::addressFor(c.url, c.width), c.address) << c.address.toStdString();
    EXPECT_EQ(CustomCachedNetworkImage::ownWidthOf(photo), 4000);
    EXPECT_EQ(CustomCachedNetworkImage::ownWidthOf(QStringLiteral("https://x/a-0x0-b.jpg")), std::nullopt);
}

TEST(CachedImageTest, FilesAreNamedByHashAndOnlyWebAddressesAreFetched)
{
    QTemporaryDir dir;
    CustomCacheManager cache(CustomCacheConfig{dir.path()});
    const QString url = QStringLiteral("https://cdn.example.com/../../etc/passwd?x=1");
    const QString path = cache.filePathFor(url);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(QFileInfo(path).fileName().size(), 64);

    for (const char *bad : {"file:///etc/passwd", "ftp://cdn.example.com/a.jpg", "", "javascript:alert(1)"}) {
        std::optional<CachedFile> answer;
        QObject context;
        cache.getFile(QString::fromLatin1(bad), &context, [&](const CachedFile &f) { answer = f; });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        EXPECT_FALSE(answer->ok()) << bad;
        EXPECT_EQ(cache.activeDownloads(), 0);
    }
}

TEST(CachedImageTest, StaleAfterSevenDaysAndLeastRecentlyUsedGoBeyondTheLimit)
{
    QTemporaryDir dir;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    CustomCacheConfig config{dir.path(), 3};
    config.now = [&] { return now; };
    QStringList urls;
    {
        CustomCacheManager first(config);
        for (int i = 0; i < 5; ++i) {
            const QString url = QStringLiteral("https://cdn.example.com/p%1.jpg").arg(i);
            urls << url;
            QFile file(first.filePathFor(url));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
    // Files found without a record count as fetched when written; the two
    // oldest beyond the limit of three go.
    CustomCacheManager cache(config);
    EXPECT_EQ(cache.entryCount(), 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))).size(), 3);
    int fresh = 0;
    for (const QString &url : urls)
        fresh += cache.containsFresh(url) ? 1 : 0;
    EXPECT_EQ(fresh, 3);
    const QString kept = [&] {
        for (const QString &url : urls)
            if (cache.containsFresh(url))
                return url;
        return QString();
    }();
    now = QDateTime::currentDateTimeUtc().addSecs(604800 - 60);
    EXPECT_TRUE(cache.containsFresh(kept));
    now = QDateTime::currentDateTimeUtc().addSecs(604800 + 60);
    EXPECT_FALSE(cache.containsFresh(kept));
}

} // namespace
} // namespace vantrel

#include "picture_server.h"

namespace vantrel {
namespace {

TEST(CachedImageDownloadTest, AtMostTenDownloadsAtATimeAndEachAddressOnce)
{
    test::PictureServer server(150);
    QTemporaryDir dir;
    CustomCacheManager cache(CustomCacheConfig{dir.path()});
    QObject context;
    int answered = 0, ok = 0;
    for (int i = 0; i < 25; ++i) {
        const QString url = server.url(QStringLiteral("/photo/p%1-abc-640x480-1.png").arg(i));
        cache.getFile(url, &context, [&](const CachedFile &f) { ++answered; ok += f.ok() ? 1 : 0; });
        if (i == 3) // the same address twice: one download, two answers
            cache.getFile(url, &context, [&](const CachedFile &f) { ++answered; ok += f.ok() ? 1 : 0; });
    }
    EXPECT_EQ(cache.activeDownloads(), 10);
    EXPECT_EQ(cache.queuedDownloads(), 15);
    EXPECT_TRUE(test::waitUntil([&] { return answered == 26; }, 20000));
    EXPECT_EQ(ok, 26);
    EXPECT_EQ(server.requests(), 25);
    EXPECT_LE(server.peakInFlight(), 10);
    EXPECT_EQ(cache.peakDownloads(), 10);
    EXPECT_EQ(cache.entryCount(), 25);
}

TEST(CachedImageDownloadTest, CachedFilesAreServedFromDiskUntilStaleAndFailuresAreNotKept)
{
    test::PictureServer server;
    QTemporaryDir dir;
    QDateTime now = QDateTime::currentDateTimeUtc();
    CustomCacheConfig config{dir.path()};
    config.now = [&] { return now; };
    CustomCacheManager cache(config);
    const QString url = server.url(QStringLiteral("/cover/c-1-800x600-2.png"));
    std::optional<CachedFile> answer;
    QObject context;
    cache.getFile(url, &context, [&](const CachedFile &f) { answer = f; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->bytes, server.picture());
    EXPECT_EQ(QFile(answer->path).size(), server.picture().size());

    answer.reset();
    cache.getFile(url, &context, [&](const CachedFile &f) { answer = f; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->bytes.isEmpty()); // from disk
    EXPECT_EQ(server.requests(), 1);

    now = now.addDays(8);
    answer.reset();
    cache.getFile(url, &context, [&](const CachedFile &f) { answer = f; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(server.requests(), 2);

    answer.reset();
    const QString missing = server.url(QStringLiteral("/missing.png"));
    cache.getFile(missing, &context, [&](const CachedFile &f) { answer = f; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->ok());
    EXPECT_FALSE(cache.containsFresh(missing));
}

TEST(CachedImageDownloadTest, NoAnswerOnceTheContextIsGoneAndTheViewDecodesOffTheUiThread)
{
    test::PictureServer server(100);
    QTemporaryDir dir;
    CustomCacheManager cache(CustomCacheConfig{dir.path()});
    bool called = false;
    {
        QObject context;
        cache.getFile(server.url(QStringLiteral("/a.png")), &context, [&](const CachedFile &) { called = true; });
    }
    EXPECT_TRUE(test::waitUntil([&] { return cache.activeDownloads() == 0; }));
    QTest::qWait(20);
    EXPECT_FALSE(called);

    CachedImageOptions options;
    options.url = server.url(QStringLiteral("/photo/p-x-64x48-1.png"));
    options.requestWidth = 200; // capped at the picture's own 64
    options.width = 64;
    options.height = 48;
    CustomCachedNetworkImage view(options, nullptr, &cache);
    EXPECT_TRUE(view.address().contains(QStringLiteral("imageView2/2/w/64/")));
    EXPECT_TRUE(test::waitUntil([&] { return view.isLoaded(); }));
    EXPECT_EQ(view.image().size(), QSize(64, 48));
    EXPECT_EQ(server.requestsFor(QStringLiteral("/photo/p-x-64x48-1.png?imageView2/2/w/64/q/90!/format/webp")), 1);
}

} // namespace
} // namespace vantrel
