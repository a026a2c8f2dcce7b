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
