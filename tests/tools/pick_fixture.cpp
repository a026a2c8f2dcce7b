/*
 * Makes small JPEG files with an optional rating, writes them to disk and replaces the folder
 * watch with one that tests drive by hand. A controller gets its watch from the factory and passes
 * a listener to watch(); a test then changes files and calls fire(), which runs that listener
 * directly. Nothing here observes the disk, so a change that is not fired goes unnoticed. The
 * watch last started is kept in one file-wide pointer, through which tests find it.
 */
#include "pick_fixture.h"

#include "support/wait.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/local_thumb_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantrel::test {

namespace {

// Does not own the watch. It is set by watch(), not on creation, so it stays null until a watch
// has started.
PickFakeWatch *pickLastWatch = nullptr;

} // namespace

void pickSettleThumbs(QWidget *page)
{
    // Laid out, then painted: the views ask for their thumbnails as they paint.
    QCoreApplication::processEvents();
    page->repaint();
    EXPECT_TRUE(waitUntil([] { return LocalThumbLoader::shared().pendingCount() == 0; })) << "thumbnails still decoding";
    // Each thumbnail reached its view through a queued call: drawn now.
    QCoreApplication::processEvents();
    page->repaint();
}

QByteArray pickJpeg(int width, int height, std::optional<QString> rating, int shade)
{
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.channels = 3;
    image.pixels = QByteArray(qsizetype(width) * height * 3, char(shade));
    // Replaces the first channel with a ramp over the width: for 40 columns, column 0 gives 0 and
    // column 39 gives 255. qMax avoids a division by zero at width 1.
    for (qsizetype i = 0; i < image.pixels.size(); i += 3)
        image.pixels[i] = char((i / 3) % width * 255 / qMax(1, width - 1));
    QByteArray jpeg = JpegCodec::encode(image, 85).value_or(QByteArray());
    if (!rating || jpeg.size() < 2)
        return jpeg;
    // The zero byte is added on its own, since a QByteArray made from a literal ends at the first
    // zero.
    const QByteArray packet = QByteArray("http://ns.adobe.com/xap/1.0/") + '\0'
                              + "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\""
                              + rating->toUtf8() + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    QByteArray segment("\xFF\xE1", 2);
    // The length counts its own two bytes but not the marker: a packet of 300 bytes gives 302,
    // written high byte first as 01 2E.
    const int length = int(packet.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(packet);
    // The segment goes right behind the two-byte start marker.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

bool pickWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

PickFakeWatch::~PickFakeWatch()
{
    // An older watch destroyed after a newer one has started must not clear the newer one's
    // pointer.
    if (pickLastWatch == this)
        pickLastWatch = nullptr;
}

void PickFakeWatch::watch(const QString &folder, Listener listener)
{
    _folder = folder;
    _listener = std::move(listener);
    pickLastWatch = this;
}

void PickFakeWatch::cancel()
{
    _listener = nullptr;
}

void PickFakeWatch::fire(Change change, const QString &path) const
{
    if (_listener)
        _listener(change, path);
}

PickFakeWatch *PickFakeWatch::last()
{
    return pickLastWatch;
}

FolderWatch::Factory PickFakeWatch::factory()
{
    return [] { return std::make_unique<PickFakeWatch>(); };
}

} // namespace vantrel::test
