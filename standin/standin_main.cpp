// vantrel-standin: the local stand-in of the studio backend and the cloud
// storage, for trying the application on one machine.
#include "cdn/cdn_pictures.h"
#include "cdn/picture_spec.h"
#include "demo_data.h"
#include "stand_in_options.h"
#include "stand_in_server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

using namespace vantrel::standin;

namespace {

void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Qt's note that no desktop session named a runtime folder: the stand-in
// opens no window and uses none, and its error output stays one line.
QtMessageHandler previousHandler = nullptr;

void muteRuntimeFolderNote(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        printLine(stderr, qFormatLogMessage(type, context, message));
}

// An XMP packet with the star rating, as cameras and culling programs write
// it, in an APP1 segment right after the JPEG's start.
QByteArray withXmpRating(const QByteArray &jpeg, int rating)
{
    const QByteArray packet =
        QByteArray("http://ns.adobe.com/xap/1.0/") + '\0'
        + "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
          "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\""
          " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\""
        + QByteArray::number(rating) + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    const int length = int(packet.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(packet);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

bool writeDemoFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Camera files that only their name and size matter for: a RAW header
// and the name, padded to the size.
QByteArray demoRaw(const QString &name, int kib)
{
    QByteArray bytes = QByteArray("II*\0CR\2\0demo raw of ", 19) + name.toUtf8();
    bytes.resize(qsizetype(kib) * 1024, '\0');
    return bytes;
}

// The extraction tool's side of the demo shoot: a RAW library "底片库" with a
// CR2 and a NEF twin of every other photo, one of them a folder deeper,
// "names.txt" with picked names (one of them missing from the library) and
// a folder per person ("人物/张三", "人物/李四") with photos of their own.
int writeDemoRawLibrary(const QString &folder)
{
    int written = 0;
    QDir().mkpath(folder + QStringLiteral("/底片库/2026-12"));
    for (int i = 2; i <= 60; i += 2) {
        const QString name = QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString base = folder + (i == 60 ? QStringLiteral("/底片库/2026-12/") : QStringLiteral("/底片库/")) + name;
        for (const char *ext : {".CR2", ".NEF"})
            if (!QFile::exists(base + QLatin1String(ext)) && writeDemoFile(base + QLatin1String(ext), demoRaw(name, 48)))
                ++written;
    }
    const QString names = folder + QStringLiteral("/names.txt");
    if (!QFile::exists(names)
        && writeDemoFile(names, QByteArray("IMG_0002.JPG,IMG_0004.JPG，IMG_0010.JPG\nIMG_0024.JPG\r\nIMG_0060.JPG\nIMG_0099.JPG\n")))
        ++written;
    const char *people[] = {"张三", "李四"};
    for (int p = 0; p < 2; ++p) {
        const QString person = folder + QStringLiteral("/人物/") + QString::fromUtf8(people[p]);
        QDir().mkpath(person);
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("DSC_%1").arg(p * 10 + i + 1, 4, 10, QLatin1Char('0'));
            const QString target = person + QLatin1Char('/') + name + QStringLiteral(".JPG");
            if (QFile::exists(target))
                continue;
            const QByteArray bytes = CdnPictures::render(PictureSpec(PictureKind::Photo, QSize(1200, 1800), name, QString()));
            if (!bytes.isEmpty() && writeDemoFile(target, bytes))
                ++written;
        }
    }
    return written;
}

// --demo-library DIR: the library of a group's camera files, for the group
// extraction of "华章中学 2026届毕业照" (its members picked IMG_1000 to
// IMG_1002): RAW and JPG twins of IMG_1000 and IMG_1001, a folder of the
// member 陈一鸣 with his own IMG_1000, IMG_1002 only two folders down (so
// the group's search misses it) and no IMG_1003 at all. Files already
// there are kept.
int writeDemoLibrary(const QString &folder)
{
    int written = 0;
    const auto put = [&written](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        if (!QFile::exists(path) && writeDemoFile(path, bytes))
            ++written;
    };
    for (const char *stem : {"IMG_1000", "IMG_1001"}) {
        const QString name = QString::fromLatin1(stem);
        put(folder + QLatin1Char('/') + name + QStringLiteral(".CR2"), demoRaw(name, 512));
        put(folder + QLatin1Char('/') + name + QStringLiteral(".JPG"),
            CdnPictures::render(PictureSpec(PictureKind::Photo, QSize(1800, 1200), name, QString())));
    }
    put(folder + QStringLiteral("/陈一鸣/IMG_1000.CR2"), demoRaw(QStringLiteral("陈一鸣 IMG_1000"), 512));
    put(folder + QStringLiteral("/陈一鸣/IMG_1000.JPG"),
        CdnPictures::render(PictureSpec(PictureKind::Photo, QSize(1200, 1800), QStringLiteral("陈一鸣"), QString())));
    put(folder + QStringLiteral("/备份/2026/IMG_1002.CR2"), demoRaw(QStringLiteral("IMG_1002"), 512));
    printLine(stdout, QStringLiteral("demo library in %1 (%2 written)").arg(QDir(folder).absolutePath()).arg(written));
    return 0;
}

// --demo-photos DIR: a shoot of 60 photos for the local tools, shot this
// morning: EXIF times, XMP ratings 0 to 5, a RAW twin (".CR2") beside every
// third photo and a side-car (".xmp") beside every fifth, one PNG, and a
// subfolder "精选" with photos of its own, and "精修片" with retouched finals
// of the group's picks. Files already there are kept.
int writeDemoPhotos(const QString &folder)
{
    if (!QDir().mkpath(folder + QStringLiteral("/精选"))) {
        printLine(stderr, QStringLiteral("vantrel-standin: cannot make %1").arg(folder));
        return 1;
    }
    const QDateTime start(QDate::currentDate(), QTime(9, 30));
    const char *cameras[][2] = {{"Canon", "EOS R5"}, {"Nikon", "Z 7II"}, {"SONY", "ILCE-7M4"}};
    int written = 0;
    for (int i = 1; i <= 64; ++i) {
        const bool inSub = i > 60;
        const QString name = QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString base = folder + (inSub ? QStringLiteral("/精选/") : QStringLiteral("/")) + name;
        const bool png = i == 17;
        const QString target = base + (png ? QStringLiteral(".png") : QStringLiteral(".JPG"));
        if (QFile::exists(target))
            continue;
        const auto *camera = cameras[i % 3];
        const QString exif = QStringLiteral("{\"Make\":\"%1\",\"Model\":\"%2\",\"ExposureTime\":\"1/200\","
                                            "\"FNumber\":\"2.8\",\"ISOSpeedRatings\":\"200\","
                                            "\"DateTimeOriginal\":\"%3\"}")
                                 .arg(QLatin1String(camera[0]), QLatin1String(camera[1]),
                                      start.addSecs(i * 47).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
        const QSize size = i % 4 == 0 ? QSize(1200, 1800) : QSize(1800, 1200);
        PictureSpec spec(PictureKind::Photo, size, name, png ? QString() : exif);
        if (png)
            spec.format = QStringLiteral("png");
        QByteArray bytes = CdnPictures::render(spec);
        if (!png)
            bytes = withXmpRating(bytes, (i * 7) % 6);
        if (bytes.isEmpty() || !writeDemoFile(target, bytes)) {
            printLine(stderr, QStringLiteral("vantrel-standin: cannot write %1").arg(target));
            return 1;
        }
        ++written;
        if (i % 3 == 0)
            writeDemoFile(base + QStringLiteral(".CR2"), QByteArray("II*\0CR\2\0demo raw of ") + name.toUtf8());
        if (i % 5 == 0)
            writeDemoFile(base + QStringLiteral(".xmp"), QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"));
    }
    written += writeDemoRawLibrary(folder);
    // Retouched finals for the group whose members have all picked (their
    // picks are IMG_1000.JPG to IMG_1002.JPG): names with the extraction's
    // tag and remark pieces, one that matches no pick, and one of 21 MiB
    // (sparse past its picture) that is too big to go as an original.
    const QString finals = folder + QStringLiteral("/精修片");
    if (!QDir().mkpath(finals)) {
        printLine(stderr, QStringLiteral("vantrel-standin: cannot make %1").arg(finals));
        return 1;
    }
    const struct
    {
        const char *name;
        qint64 length; // 0: the picture's own length
    } retouched[] = {{"IMG_1000.JPG", 0},
                     {"IMG_1001_『精修,放大』_「背景虚化一些」.JPG", 21 * 1024 * 1024},
                     {"IMG_1002_「肤色自然」.JPG", 0},
                     {"IMG_2001_『精修』.JPG", 0}};
    for (const auto &one : retouched) {
        const QString target = finals + QLatin1Char('/') + QString::fromUtf8(one.name);
        if (QFile::exists(target))
            continue;
        const QByteArray bytes =
            CdnPictures::render(PictureSpec(PictureKind::Photo, QSize(1800, 1200), QString::fromUtf8(one.name), QString()));
        QFile file(target);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
            || (one.length > bytes.size() && !file.resize(one.length))) {
            printLine(stderr, QStringLiteral("vantrel-standin: cannot write %1").arg(target));
            return 1;
        }
        ++written;
    }
    printLine(stdout, QStringLiteral("demo photos in %1 (%2 written)").arg(QDir(folder).absolutePath()).arg(written));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The CDN paints its pictures with fonts, which need a GUI application;
    // it never opens a window, so it needs no display either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(muteRuntimeFolderNote);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-standin"));

    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--demo-library")); at > 0) {
        if (at + 1 >= arguments.size()) {
            printLine(stderr, QStringLiteral("vantrel-standin: --demo-library needs a folder"));
            return 1;
        }
        return writeDemoLibrary(arguments.at(at + 1));
    }
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--demo-photos")); at > 0) {
        if (at + 1 >= arguments.size()) {
            printLine(stderr, QStringLiteral("vantrel-standin: --demo-photos needs a folder"));
            return 1;
        }
        return writeDemoPhotos(arguments.at(at + 1));
    }

    QString error;
    QString help;
    const auto options = StandInOptions::fromArguments(QCoreApplication::arguments(), &error, &help);
    if (!options) {
        if (!help.isEmpty()) {
            std::fputs(help.toUtf8().constData(), stdout);
            return 0;
        }
        printLine(stderr, QStringLiteral("vantrel-standin: %1").arg(error));
        return 1;
    }

    StandInServer server;
    if (!options->faultsFile.isEmpty()) {
        QFile script(options->faultsFile);
        if (!script.open(QIODevice::ReadOnly)) {
            printLine(stderr, QStringLiteral("vantrel-standin: cannot read the faults file %1").arg(options->faultsFile));
            return 1;
        }
        if (!server.faults().addScript(QString::fromUtf8(script.readAll()), &error)) {
            printLine(stderr, QStringLiteral("vantrel-standin: faults file %1, %2").arg(options->faultsFile, error));
            return 1;
        }
    }
    if (!server.start(*options, &error)) {
        printLine(stderr, QStringLiteral("vantrel-standin: %1").arg(error));
        return 1;
    }
    printLine(stdout, QStringLiteral("vantrel-standin listening on %1 (WebSocket %2), data: %3")
                          .arg(server.baseUrl().toString(), server.webSocketUrl().toString(),
                               options->inMemory ? QStringLiteral("memory") : options->dataDir));
    printLine(stdout, QStringLiteral("sign in as the demo studio %1 or its staff member %2; "
                                     "each code requested is printed here")
                          .arg(QLatin1String(DemoData::studioMobile), QLatin1String(DemoData::staffMobile)));
    return QCoreApplication::exec();
}
