#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/cached_image/fetch_failures.h"

#include "widget/photo_thumb_cache.h"
#include "page/project/project_cover_cache.h"

#include "constants/my_strings.h"
#include "platform/app_settings.h"
#include "support/standin_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
        // An address that asks for a size already is not asked again (the
        // doubled query would name no picture).
        {photo + QStringLiteral("?imageView2/2/w/200/q/90!/format/webp"), 24,
         photo + QStringLiteral("?imageView2/2/w/200/q/90!/format/webp")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomCachedNetworkImage::addressFor(c.url, c.width), c.address) << c.address.toStdString();
    EXPECT_EQ(CustomCachedNetworkImage::ownWidthOf(photo), 4000);
    EXPECT_EQ(CustomCachedNetworkImage::ownWidthOf(QStringLiteral("https://x/a-0x0-b.jpg")), std::nullopt);
}

TEST(CachedImageTest, FilesAreNamedByHashAndOnlyWebAddressesAreFetched)
{
    QTemporaryDir dir;
    CustomCacheConfig config;
    config.folder = dir.path();
    CustomCacheManager cache(config);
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

// A start makes a file left open to all private, and leaves alone the
// files that are private already: a full cache holds a thousand of them.
// Every change of a file's mode is seen by a watcher of the file.
TEST(CachedImageTest, AStartChangesOnlyTheFilesThatAreNotPrivate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString open = dir.filePath(QString(64, QLatin1Char('a')));
    const QString own = dir.filePath(QString(64, QLatin1Char('b')));
    for (const auto &[path, mode] : {std::pair{open, 0644}, std::pair{own, 0600}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }
    QFileSystemWatcher watcher({open, own});
    QStringList changed;
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, [&](const QString &path) { changed.append(path); });

    CustomCacheConfig config;
    config.folder = dir.path();
    CustomCacheManager cache(config);
    EXPECT_EQ(cache.entryCount(), 2); // the folder has been read
    ASSERT_TRUE(test::waitUntil([&] { return changed.contains(open); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(changed.contains(own));
    EXPECT_EQ(QFileInfo(open).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The index stays a readable record whatever names the folder holds: a
// file named with a quote, a backslash, a control character or letters
// beyond ASCII is written as its name reads, and the others keep their
// times beside it.
TEST(CachedImageTest, TheIndexStaysReadableWhateverTheFilesAreNamed)
{
    QTemporaryDir dir;
    const QString hex = QString(64, QLatin1Char('c'));
    // A quote, a backslash, a tab, a letter beyond ASCII and one beyond the
    // first plane (two UTF-16 units).
    const QString odd = QStringLiteral("q\"b\\t\tz照") + QString::fromUcs4(U"\U0001F4F7") + QString(54, QLatin1Char('d'));
    ASSERT_EQ(odd.size(), 64);
    for (const QString &name : {hex, odd}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    }
    CustomCacheConfig config;
    config.folder = dir.path();
    CustomCacheManager cache(config);
    ASSERT_EQ(cache.entryCount(), 2);
    cache.flush();

    QFile index(dir.filePath(QStringLiteral("index.json")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(index.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject entries = document.object().value(QStringLiteral("entries")).toObject();
    EXPECT_EQ(entries.keys(), (QStringList{hex, odd}));
    for (const QString &name : {hex, odd}) {
        SCOPED_TRACE(name.toStdString());
        // Each file was written at its own moment; the index keeps that one.
        const qint64 written = QFileInfo(dir.filePath(name)).lastModified().toMSecsSinceEpoch();
        const QJsonObject entry = entries.value(name).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("fetched")).toInteger(), written);
        EXPECT_EQ(entry.value(QStringLiteral("used")).toInteger(), written);
    }
}

TEST(CachedImageTest, StaleAfterSevenDaysAndLeastRecentlyUsedGoBeyondTheLimit)
{
    QTemporaryDir dir;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    CustomCacheConfig config;
    config.folder = dir.path();
    config.maxEntries = 3;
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

// The cache against the stand-in's CDN: pictures are put into its object
// store and fetched over HTTP, so addresses, queries and request counts are
// what the real CDN would see.
class CachedImageCdnTest : public standin::StandInFixture
{
protected:
    // Puts a green PNG of this size under the key; answers its CDN address.
    QString putPicture(const QString &key, QSize size = {64, 48})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0, 230, 75));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QString error;
        EXPECT_TRUE(standIn().objects().put(key, png, &error)) << error.toStdString();
        _pictures.insert(key, png);
        return cdnUrl(key);
    }
    QString cdnUrl(const QString &key) { return baseUrl().toString() + cdnPath(key); }
    QString cdnPath(const QString &key) { return standIn().cloud().cdnPrefix + key; }
    QByteArray picture(const QString &key) const { return _pictures.value(key); }
    qsizetype cdnRequests() { return cdnRequestsFor(QString()); }
    // GETs that reached the CDN for the key (every key when empty).
    qsizetype cdnRequestsFor(const QString &key)
    {
        qsizetype count = 0;
        for (const auto &request : requestLog().all())
            count += request.verb == "GET" && request.path.startsWith(cdnPath(key)) ? 1 : 0;
        return count;
    }
    // Asks the cache and waits for the answer.
    CachedFile fetch(CustomCacheManager &cache, const QString &url)
    {
        std::optional<CachedFile> answer;
        QObject context;
        cache.getFile(url, &context, [&](const CachedFile &f) { answer = f; });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }, 10000)) << url.toStdString();
        return answer.value_or(CachedFile{{}, {}, QStringLiteral("no answer")});
    }
    // The cache's settings over the test's own folder.
    CustomCacheConfig config(int maxEntries = 1000)
    {
        CustomCacheConfig c;
        c.folder = dir.path();
        c.maxEntries = maxEntries;
        return c;
    }

    QTemporaryDir dir;
    QHash<QString, QByteArray> _pictures;
};

TEST_F(CachedImageCdnTest, AtMostTenDownloadsOnTheWireAtATime)
{
    CustomCacheManager cache(config());
    QObject context;
    int answered = 0;
    for (int i = 0; i < 25; ++i) {
        const QString key = QStringLiteral("photo/p%1-abc-640x480-1.png").arg(i);
        // Held unanswered, so that the downloads pile up; over two host
        // names, as the network layer opens at most six connections a host.
        faults().add(cdnPath(key), standin::Fault::silence());
        QString url = putPicture(key);
        if (i % 2)
            url.replace(QStringLiteral("//127.0.0.1:"), QStringLiteral("//localhost:"));
        cache.getFile(url, &context, [&](const CachedFile &) { ++answered; });
    }
    EXPECT_EQ(cache.activeDownloads(), 10);
    EXPECT_EQ(cache.queuedDownloads(), 15);
    ASSERT_TRUE(test::waitUntil([&] { return cdnRequests() == 10; }, 10000));
    test::letTimersPass(300);
    EXPECT_EQ(cdnRequests(), 10);
    EXPECT_EQ(cache.activeDownloads(), 10);
    EXPECT_EQ(answered, 0);
}

TEST_F(CachedImageCdnTest, EachAddressIsDownloadedOnceAndEveryAskerAnswered)
{
    CustomCacheManager cache(config());
    QObject context;
    int answered = 0, ok = 0;
    const auto count = [&](const CachedFile &f) { ++answered; ok += f.ok() ? 1 : 0; };
    for (int i = 0; i < 25; ++i) {
        const QString url = putPicture(QStringLiteral("photo/p%1-abc-640x480-1.png").arg(i));
        cache.getFile(url, &context, count);
        if (i == 3) // the same address twice: one download, two answers
            cache.getFile(url, &context, count);
    }
    EXPECT_EQ(cache.activeDownloads(), 10);
    EXPECT_EQ(cache.queuedDownloads(), 15);
    EXPECT_TRUE(test::waitUntil([&] { return answered == 26; }, 20000));
    EXPECT_EQ(ok, 26);
    EXPECT_EQ(cdnRequests(), 25);
    EXPECT_EQ(cdnRequestsFor(QStringLiteral("photo/p3-")), 1);
    EXPECT_EQ(cache.peakDownloads(), 10);
    EXPECT_EQ(cache.entryCount(), 25);
}

TEST_F(CachedImageCdnTest, CachedFilesAreServedFromDiskUntilStaleAndFailuresAreNotKept)
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    CustomCacheConfig settings = config();
    settings.now = [&] { return now; };
    CustomCacheManager cache(settings);
    const QString key = QStringLiteral("cover/c-1-800x600-2.png");
    const QString url = putPicture(key);

    const CachedFile first = fetch(cache, url);
    EXPECT_EQ(first.bytes, picture(key));
    EXPECT_EQ(QFile(first.path).size(), picture(key).size());

    const CachedFile again = fetch(cache, url);
    EXPECT_TRUE(again.ok());
    EXPECT_TRUE(again.bytes.isEmpty()); // from disk
    EXPECT_EQ(cdnRequests(), 1);

    now = now.addDays(8);
    const CachedFile renewed = fetch(cache, url);
    EXPECT_TRUE(renewed.ok());
    EXPECT_EQ(cdnRequests(), 2);
    // The stale file is replaced whole, with nothing left beside it.
    EXPECT_EQ(renewed.path, first.path);
    EXPECT_EQ(QFile(renewed.path).size(), picture(key).size());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());

    const QString missing = cdnUrl(QStringLiteral("missing.png"));
    EXPECT_FALSE(fetch(cache, missing).ok());
    EXPECT_FALSE(cache.containsFresh(missing));
    EXPECT_EQ(cache.entryCount(), 1);
}

// A cache opened on the folder of an earlier run reads it in the background:
// the look-ups asked at once of pictures it holds wait for that read, then
// are answered in the order asked, from the disk, and not at all where their
// context went meanwhile; a picture it lacks is fetched at once.
TEST_F(CachedImageCdnTest, LookUpsAskedWhileTheFolderIsReadAreAnsweredFromItInOrder)
{
    const QStringList urls{putPicture(QStringLiteral("open/a.png")), putPicture(QStringLiteral("open/b.png")),
                           putPicture(QStringLiteral("open/c.png"))};
    {
        CustomCacheManager first(config());
        for (const QString &url : urls)
            ASSERT_TRUE(fetch(first, url).ok());
    }
    ASSERT_EQ(cdnRequests(), 3);
    const QString fresh = putPicture(QStringLiteral("open/new.png"));

    CustomCacheManager cache(config());
    QStringList answered;
    std::vector<CachedFile> files;
    QObject context;
    auto gone = std::make_unique<QObject>();
    for (const QString &url : {urls[0], urls[1], fresh})
        cache.getFile(url, &context, [&, url](const CachedFile &f) {
            answered << url;
            files.push_back(f);
        });
    cache.getFile(urls[2], gone.get(), [&](const CachedFile &) { answered << QStringLiteral("gone"); });
    gone.reset();
    EXPECT_EQ(cache.activeDownloads(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return answered.size() == 3; }, 10000));
    test::letTimersPass(20);
    ASSERT_EQ(answered.size(), 3);
    EXPECT_EQ(answered.filter(QStringLiteral("/open/")).size(), 3);
    EXPECT_LT(answered.indexOf(urls[0]), answered.indexOf(urls[1]));
    for (int i = 0; i < 3; ++i) {
        const CachedFile &f = files[std::size_t(i)];
        EXPECT_TRUE(f.ok() && QFile::exists(f.path)) << f.error.toStdString();
        // From the disk, but the new one, which comes with its bytes.
        EXPECT_EQ(f.bytes, answered[i] == fresh ? picture(QStringLiteral("open/new.png")) : QByteArray());
    }
    EXPECT_EQ(cdnRequests(), 4);
    EXPECT_EQ(cache.entryCount(), 4);
}

TEST_F(CachedImageCdnTest, DownloadsBeyondTheLimitEvictTheLeastRecentlyUsed)
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    CustomCacheConfig settings = config(3);
    settings.now = [&] { return now; };
    CustomCacheManager cache(settings);
    QStringList urls;
    for (int i = 0; i < 4; ++i)
        urls << putPicture(QStringLiteral("photo/e%1.png").arg(i));
    for (int i = 0; i < 3; ++i) {
        now = now.addSecs(1);
        ASSERT_TRUE(fetch(cache, urls[i]).ok());
    }
    now = now.addSecs(1);
    ASSERT_TRUE(fetch(cache, urls[0]).ok()); // used again: now the most recent
    now = now.addSecs(1);
    ASSERT_TRUE(fetch(cache, urls[3]).ok());
    EXPECT_EQ(cdnRequests(), 4);

    EXPECT_EQ(cache.entryCount(), 3);
    EXPECT_FALSE(cache.containsFresh(urls[1]));
    EXPECT_FALSE(QFile::exists(cache.filePathFor(urls[1])));
    for (const int kept : {0, 2, 3})
        EXPECT_TRUE(cache.containsFresh(urls[kept])) << kept;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))).size(), 3);

    // The evicted picture comes from the CDN again, a kept one from disk.
    now = now.addSecs(1);
    EXPECT_TRUE(fetch(cache, urls[0]).bytes.isEmpty());
    EXPECT_EQ(cdnRequests(), 4);
    EXPECT_EQ(fetch(cache, urls[1]).bytes, picture(QStringLiteral("photo/e1.png")));
    EXPECT_EQ(cdnRequestsFor(QStringLiteral("photo/e1.png")), 2);
}

TEST_F(CachedImageCdnTest, TheViewAsksTheCdnForTheThumbnailAddress)
{
    CustomCacheManager cache(config());
    // size: the stored picture's; shown: the thumbnail the CDN answers.
    const struct { const char *key; std::optional<qreal> requestWidth; const char *query; QSize size; QSize shown; } cases[] = {
        // The width is capped at the picture's own, read from its address.
        {"photo/p-x-64x48-1.png", 200, "imageView2/2/w/64/q/90!/format/webp", {64, 48}, {64, 48}},
        {"photo/p-y-64x48-1.png", 32.6, "imageView2/2/w/32/q/90!/format/webp", {64, 48}, {32, 24}},
        {"photo/plain.png", 40, "imageView2/2/w/40/q/90!/format/webp", {40, 30}, {40, 30}},
        {"photo/large.png", 40, "imageView2/2/w/40/q/90!/format/webp", {80, 60}, {40, 30}},
        {"photo/whole-64x48-1.png", std::nullopt, "", {64, 48}, {64, 48}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        CachedImageOptions options;
        options.url = putPicture(key, c.size);
        options.requestWidth = c.requestWidth;
        options.width = c.size.width();
        options.height = c.size.height();
        CustomCachedNetworkImage view(options, nullptr, &cache);
        EXPECT_TRUE(test::waitUntil([&] { return view.isLoaded(); }, 10000));
        EXPECT_EQ(view.image().size(), c.shown);
        const auto asked = requestLog().forPath(cdnPath(key));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(QUrl::fromPercentEncoding(asked.first().query), QString::fromLatin1(c.query));
    }
}

// A shown picture larger than its box is kept at the size it is drawn at
// (a quarter of the memory for a cover twice the tile's width), and decoded
// again when the box grows; a loader that is never shown keeps it whole.
TEST_F(CachedImageCdnTest, AShownPictureIsKeptAtTheSizeItIsDrawn)
{
    CustomCacheManager cache(config());
    const struct
    {
        const char *key;
        BoxFit fit;
        bool shown;
        QSize kept;
    } cases[] = {
        {"photo/box-cover.png", BoxFit::cover, true, {100, 50}},
        {"photo/box-contain.png", BoxFit::contain, true, {50, 25}},
        {"photo/box-hidden.png", BoxFit::cover, false, {200, 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        CachedImageOptions options;
        options.url = putPicture(QString::fromLatin1(c.key), {200, 100});
        options.width = 50;
        options.height = 50;
        options.fit = c.fit;
        CustomCachedNetworkImage view(options, nullptr, &cache);
        if (c.shown)
            view.show();
        ASSERT_TRUE(test::waitUntil([&] { return view.isLoaded(); }, 10000));
        EXPECT_EQ(view.image().size(), c.kept);
        if (!c.shown)
            continue;
        view.setFixedSize(200, 200);
        EXPECT_TRUE(test::waitUntil([&] { return view.image().size() == QSize(200, 100); }, 10000))
            << view.image().width() << "x" << view.image().height();
    }
}

// A cover that arrives while its row is still being laid out (shown, no
// height yet) is decoded once, for the box it then gets, and never held
// whole in between.
TEST_F(CachedImageCdnTest, APictureArrivingBeforeItsBoxIsDecodedForTheBox)
{
    CustomCacheManager cache(config());
    const QString key = QStringLiteral("photo/unsized-cover.png");
    CachedImageOptions options;
    options.url = putPicture(key, {200, 100});
    options.fit = BoxFit::cover;
    QWidget row;
    row.resize(300, 200);
    auto *view = new CustomCachedNetworkImage(options, &row, &cache);
    view->setGeometry(0, 0, 50, 0);
    QList<QSize> shown;
    QObject::connect(view, &CustomCachedNetworkImage::loaded, [&] { shown << view->image().size(); });
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // Stored in the cache: the loader has had its file.
    ASSERT_TRUE(test::waitUntil([&] { return cache.containsFresh(view->address()); }, 10000));
    EXPECT_FALSE(view->isLoaded());

    view->setGeometry(0, 0, 50, 50);
    ASSERT_TRUE(test::waitUntil([&] { return view->isLoaded(); }, 10000));
    EXPECT_EQ(shown, QList<QSize>{QSize(100, 50)});
    EXPECT_EQ(requestLog().forPath(cdnPath(key)).size(), 1);
}

TEST_F(CachedImageCdnTest, TheSignInPictureArrivesAsTheThumbnailOfTheAskedWidth)
{
    // The application's own address of the picture, on the stand-in's CDN.
    ASSERT_TRUE(AppSettings::shared().setCdnBaseUrl(cdnUrl(QString())));
    CustomCacheManager cache(config());
    CachedImageOptions options;
    options.url = MyStrings::loginCover();
    options.requestWidth = 320;
    options.width = 320;
    options.height = 360;
    CustomCachedNetworkImage view(options, nullptr, &cache);
    const bool loaded = test::waitUntil([&] { return view.isLoaded(); }, 10000);
    AppSettings::shared().resetToDefaults();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(view.image().size(), QSize(320, 360));
    const auto asked = requestLog().forPath(cdnPath(QStringLiteral("image/login.jpg")));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(QUrl::fromPercentEncoding(asked.first().query), QStringLiteral("imageView2/2/w/320/q/90!/format/webp"));
    // What came over the wire is the WebP thumbnail, kept in the cache.
    const CachedFile file = fetch(cache, view.address());
    ASSERT_TRUE(file.ok());
    QFile kept(file.path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    EXPECT_TRUE(bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP");
}

TEST_F(CachedImageCdnTest, NoAnswerOnceTheContextIsGone)
{
    CustomCacheManager cache(config());
    bool called = false;
    {
        QObject context;
        cache.getFile(putPicture(QStringLiteral("a.png")), &context, [&](const CachedFile &) { called = true; });
    }
    EXPECT_TRUE(test::waitUntil([&] { return cache.activeDownloads() == 0; }));
    test::letTimersPass(20);
    EXPECT_FALSE(called);
    EXPECT_EQ(cdnRequests(), 1);
}

// The index keeps when each picture was fetched: written shortly after a
// change, and at once when the cache closes before that.
TEST_F(CachedImageCdnTest, TheIndexKeepsFetchTimesAcrossARestart)
{
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    CustomCacheConfig settings = config();
    settings.now = [&] { return now; };
    const QString index = QDir(dir.path()).filePath(QStringLiteral("index.json"));
    const QString first = putPicture(QStringLiteral("index/a.png"));
    const QString second = putPicture(QStringLiteral("index/b.png"));
    {
        CustomCacheManager cache(settings);
        ASSERT_TRUE(fetch(cache, first).ok());
        EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(index); }, 5000));
        // Closed before the delayed write of this one.
        ASSERT_TRUE(fetch(cache, second).ok());
    }
    // Eight days after their fetch by the index both are stale; by their
    // files alone (written today) both would pass as fresh.
    now = now.addDays(8);
    CustomCacheManager reopened(settings);
    EXPECT_EQ(reopened.entryCount(), 2);
    EXPECT_FALSE(reopened.containsFresh(first));
    EXPECT_FALSE(reopened.containsFresh(second));
    now = now.addDays(-2);
    EXPECT_TRUE(reopened.containsFresh(first));
    EXPECT_TRUE(reopened.containsFresh(second));
}


// A picture that failed (the CDN had it not, or the backend was away) is
// asked for again when a view shows it next, by the view itself and by the
// grids' caches; until then nobody asks for it at every paint.
TEST_F(CachedImageCdnTest, AFailedPictureIsAskedForAgainWhenShownNext)
{
    CustomCacheManager files(config());
    PhotoThumbCache thumbs(&files);
    ProjectCoverCache covers(&files);
    struct Case
    {
        const char *key;
        // Asks for the picture as a view that shows it does; true once held.
        std::function<bool(const QString &url)> show;
    };
    std::unique_ptr<CustomCachedNetworkImage> view;
    const QList<Case> cases = {
        {"photo/view-64x48-1.png",
         [&](const QString &url) {
             if (!view) {
                 CachedImageOptions options;
                 options.url = url;
                 options.width = 64;
                 options.height = 48;
                 view = std::make_unique<CustomCachedNetworkImage>(options, nullptr, &files);
             }
             view->hide();
             view->show();
             return view->isLoaded();
         }},
        {"photo/thumb-64x48-1.png", [&](const QString &url) { return !thumbs.thumbnail(url, 40, 40).isNull(); }},
        {"cover/cover-64x48-1.png",
         [&](const QString &url) { return !covers.picture(url, QSize(40, 30), 0).isNull(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        const QString url = cdnUrl(key);
        setFetchAskAgainMs(60000);
        EXPECT_FALSE(c.show(url));
        ASSERT_TRUE(test::waitUntil([&] { return cdnRequestsFor(key) == 1; }, 10000));
        settleRequests(100);
        // The failure is fresh: shown again, it is not asked for at once.
        EXPECT_FALSE(c.show(url));
        settleRequests(100);
        EXPECT_EQ(cdnRequestsFor(key), 1);

        // The picture is there now and the failure is old.
        putPicture(key);
        setFetchAskAgainMs(0);
        ASSERT_TRUE(test::waitUntil([&] { return c.show(url); }, 10000));
        EXPECT_EQ(cdnRequestsFor(key), 2);
    }
    setFetchAskAgainMs(3000);
}

// Customers' pictures are this user's alone: the folder 0700, its files 0600,
// also those a run before left readable; a place that is a link, a file or
// another user's folder is not used, a folder of our own beside it is.
TEST_F(CachedImageCdnTest, PicturesAreReadableByTheirOwnerOnly)
{
    const auto mode = [](const QString &path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const QString url = putPicture(QStringLiteral("private/p-1-640x480-1.png"));
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct
    {
        const char *name;
        std::function<bool(const QString &wanted)> prepare;
        bool used; // the place asked for is the cache's folder
    } cases[] = {
        {"missing", [](const QString &) { return true; }, true},
        {"ours but open to all, with a file open to all",
         [](const QString &wanted) {
             QFile old(wanted + QLatin1Char('/') + QString(64, QLatin1Char('a')));
             return QDir().mkpath(wanted) && ::chmod(QFile::encodeName(wanted).constData(), 0755) == 0
                    && old.open(QIODevice::WriteOnly) && old.write("x") == 1
                    && ::chmod(QFile::encodeName(old.fileName()).constData(), 0644) == 0;
         },
         true},
        {"another user's folder",
         [](const QString &wanted) {
             return QDir().mkpath(wanted) && ::chown(QFile::encodeName(wanted).constData(), 4242, 4242) == 0
                    && ::chmod(QFile::encodeName(wanted).constData(), 0777) == 0;
         },
         false},
        {"a link to another folder",
         [&](const QString &wanted) { return QFile::link(elsewhere, wanted); }, false},
        {"a file", [](const QString &wanted) {
             QFile file(wanted);
             return file.open(QIODevice::WriteOnly);
         },
         false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString wanted = dir.path() + QStringLiteral("/customCacheKey%1").arg(n++);
        ASSERT_TRUE(c.prepare(wanted));
        CustomCacheConfig settings = config();
        settings.folder = wanted;
        {
            CustomCacheManager cache(settings);
            const QString folder = cache.folder();
            EXPECT_EQ(folder == wanted, c.used) << folder.toStdString();
            if (!c.used) {
                EXPECT_EQ(folder, wanted + QLatin1Char('-') + QString::number(::geteuid()));
            }
            const CachedFile file = fetch(cache, url);
            ASSERT_TRUE(file.ok());
            cache.flush();
            EXPECT_EQ(QFileInfo(file.path).absolutePath(), folder);
            EXPECT_EQ(mode(folder), 0700);
            const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            EXPECT_GE(names.size(), 2); // the picture and the index
            for (const QString &name : names)
                EXPECT_EQ(mode(folder + QLatin1Char('/') + name), 0600) << name.toStdString();
        }
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        if (!c.used && QFileInfo(wanted).isDir() && !QFileInfo(wanted).isSymLink()) {
            EXPECT_TRUE(QDir(wanted).isEmpty());
        }
    }
}

} // namespace
} // namespace vantrel
