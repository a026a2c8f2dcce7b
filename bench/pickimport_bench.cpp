// The pick tool's import of a shoot against exiftool: 2,000 photos of
// 6000 x 4000 (24 MP) with XMP ratings, made once into a cache folder beside
// the bench programs. The pick page in a 1920 x 1080 window is given the
// folder as the folder panel gives it (the scan of the folder, sorted by
// file name, then the import); timed until every rating is known and until
// the first screen of the grid is painted with its thumbnails. Against it:
// `exiftool -fast -Rating -r` on the same folder. Both run on a warm page
// cache (an untimed exiftool pass reads every file first). Printed last:
// "pick import vs exiftool: R", our time to every rating over exiftool's.
//
//   scripts/bench                      # Release, no sanitizers
//   build-bench/bench/pickimport_bench [--photos N]
#include "controller/tools/pick/select_controller.h"
#include "page/tools/pick/select_page.h"
#include "platform/key_value_store.h"
#include "platform/registry.h"
#include "platform/stored_keys.h"
#include "utils/file_util.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>

using namespace vantrel;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

int pickBenchRating(int index)
{
    return index % 6;
}

// A photo file: the one encoded frame with an XMP packet carrying the
// rating put right after its start marker.
QByteArray pickBenchPhoto(const QByteArray &jpeg, int rating)
{
    const QByteArray packet = QByteArray("http://ns.adobe.com/xap/1.0/") + '\0'
                              + "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\""
                              + QByteArray::number(rating) + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(packet.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(packet);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The cache folder of `count` photos, made when it is missing or incomplete.
// Encoding 2,000 frames of 24 MP would take many minutes, so one smooth
// gradient frame (a small payload, about 0.8 MB) is encoded once and every
// file carries it with its own rating.
QString pickBenchShoot(int count)
{
    const QString folder = QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../bench-cache/pickimport-%1").arg(count);
    const QString ready = folder + QStringLiteral("/.ready");
    if (QFile::exists(ready))
        return QDir(folder).absolutePath();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::printf("making %d photos of %d x %d in %s (once)...\n", count, kWidth, kHeight,
                qPrintable(QDir(folder).absolutePath()));
    std::fflush(stdout);
    QElapsedTimer made;
    made.start();
    DecodedImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = 3;
    image.pixels = QByteArray(qsizetype(kWidth) * kHeight * 3, Qt::Uninitialized);
    char *pixel = image.pixels.data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            *pixel++ = char(x * 255 / kWidth);
            *pixel++ = char(y * 255 / kHeight);
            *pixel++ = char(120);
        }
    const QByteArray jpeg = JpegCodec::encode(image, 85).value_or(QByteArray());
    if (jpeg.isEmpty())
        return {};
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(pickBenchPhoto(jpeg, pickBenchRating(i))) < 0)
            return {};
    }
    QFile(ready).open(QIODevice::WriteOnly);
    std::printf("made in %.1f s, %.0f KB each: one encoded frame in every file, only the rating differs\n",
                made.nsecsElapsed() / 1e9, jpeg.size() / 1024.0);
    return QDir(folder).absolutePath();
}

void pickBenchWait(const std::function<bool()> &condition, int ms = 600000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 2);
}

// Seconds of `exiftool -fast -Rating -r folder`; the ratings it printed.
double pickBenchExiftool(const QString &folder, int *ratings)
{
    QProcess exiftool;
    QElapsedTimer timer;
    timer.start();
    exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-fast"), QStringLiteral("-Rating"),
                                                QStringLiteral("-r"), folder});
    if (!exiftool.waitForStarted() || !exiftool.waitForFinished(600000))
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    *ratings = int(exiftool.readAllStandardOutput().count("Rating"));
    return seconds;
}

// Whether every tile of the grid's first screen has its thumbnail.
bool pickBenchFirstScreenDrawn(SelectPage &page)
{
    LocalPhotoGrid *grid = page.grid();
    if (page.body() != LocalToolPage::Body::grid || !grid)
        return false;
    page.repaint();
    const LocalPhotoList &list = page.controller()->photoList();
    for (int row = 0; row < list.size(); ++row) {
        if (!grid->viewport()->rect().intersects(grid->tileRect(row)))
            break;
        LocalThumbLoader::State state = LocalThumbLoader::State::loading;
        LocalThumbLoader::shared().thumbnail(list.at(row)->path, &state);
        if (state != LocalThumbLoader::State::ready)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(&app);
    int count = 2000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args.at(i) == QLatin1String("--photos"))
            count = qMax(1, args.at(i + 1).toInt());
    const QString folder = pickBenchShoot(count);
    if (folder.isEmpty()) {
        std::printf("could not make the photos\n");
        return 1;
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readAll().constData());

    int theirRatings = 0;
    if (pickBenchExiftool(folder, &theirRatings) < 0) {
        std::printf("exiftool not found (scripts/setup installs libimage-exiftool-perl)\n");
        return 1;
    }

    // The pick page as the dashboard opens it, its settings stored (no
    // backend asked).
    QTemporaryDir home;
    KeyValueStore store(home.path() + QStringLiteral("/store.json"));
    KeyValueStore::setShared(&store);
    store.setValue(StoredKeys::localSelectSetting, nlohmann::ordered_json::parse(R"({"statusTags":0,"statusRemark":0})"));
    int exitCode = 0;
    {
        SelectPage page;
        page.resize(1920, 1080);
        page.show();
        pickBenchWait([] { return false; }, 200);
        SelectController *c = page.controller();

        QElapsedTimer timer;
        timer.start();
        FileUtil::getAllJpegFiles(folder, &page, [c, folder](const FileUtil::Scan &scan) {
            QStringList files = scan.files;
            LocalPhotoController::sortByFileName(files);
            c->setSourceType(SelectController::sourceFolder);
            c->loadPhotos(folder, files);
        });
        pickBenchWait([c] { return c->folderPath() && !c->isLoading(); });
        const double ratingsSeconds = timer.nsecsElapsed() / 1e9;
        pickBenchWait([&page] { return pickBenchFirstScreenDrawn(page); });
        const double firstScreenSeconds = timer.nsecsElapsed() / 1e9;

        int right = 0;
        const LocalPhotoList &list = c->photoList();
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i)->rating == pickBenchRating(i))
                ++right;
        std::printf("pick import: %lld photos, %d ratings right, every rating known in %.3f s,"
                    " first screen painted in %.3f s\n",
                    qlonglong(list.size()), right, ratingsSeconds, firstScreenSeconds);
        if (right != count)
            exitCode = 1;

        const double theirSeconds = pickBenchExiftool(folder, &theirRatings);
        std::printf("exiftool -fast -Rating -r: %d ratings in %.3f s\n", theirRatings, theirSeconds);
        std::printf("goals: R <= 0.1, first screen <= 0.5 s\n");
        std::printf("pick import vs exiftool: %.3f\n", theirSeconds > 0 ? ratingsSeconds / theirSeconds : 0.0);
    }
    Registry::shared().removeAll();
    KeyValueStore::setShared(nullptr);
    return exitCode;
}
