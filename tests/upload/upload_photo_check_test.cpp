// Every photo is decoded before anything of it is sent: through every kind
// of upload and both ways of preparing it (re-encoded, or sent as it is at
// quality 100), a file that does not decode ends in error with its reason
// and is neither put nor registered; odd but valid photos go up.
#include "upload_fixture.h"

#include "controller/upload/upload_kind.h"
#include "support/jpeg_fixtures.h"
#include "support/photo_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace test;

QByteArray checkPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A little-endian TIFF with one empty directory: a picture format the
// application does not take.
QByteArray checkTiff()
{
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    bytes.append(QByteArray("\0\0\0\0\0\0", 6));
    return bytes;
}

struct PhotoCase
{
    const char *name;
    QString fileName;
    QByteArray bytes;
    const char *refusal; // nullptr: accepted
};

QList<PhotoCase> photoCases()
{
    const QByteArray jpeg = encodeJpeg(noisyImage(600, 400), 90);
    // Over 2 MiB: the re-encoding path, whose own decode is its check.
    const QByteArray large = encodeJpeg(noisyImage(3000, 2000), 97);
    QImage alpha(64, 48, QImage::Format_ARGB32);
    alpha.fill(QColor(10, 200, 30, 90));
    QImage deep(64, 48, QImage::Format_RGBA64);
    deep.fill(QColor(200, 100, 50));
    return {
        {"truncated JPEG", "cut.jpg", jpeg.left(jpeg.size() / 2), "图片已损坏"},
        {"truncated large JPEG", "cutlarge.jpg", large.left(large.size() * 3 / 4), "图片已损坏"},
        {"0 bytes", "empty.jpg", QByteArray(), "图片已损坏"},
        {"TIFF named .jpg", "scan.jpg", checkTiff(), "无法识别的图片"},
        {"text named .png", "notes.png", QByteArray("no picture at all"), "无法识别的图片"},
        {"CMYK JPEG", "print.jpg", makeJpeg(JpegKind::cmyk, 300, 200), nullptr},
        {"YCCK JPEG", "print2.jpg", makeJpeg(JpegKind::ycck, 300, 200), nullptr},
        {"progressive JPEG", "web.jpg", makeJpeg(JpegKind::progressive, 300, 200), nullptr},
        {"PNG with alpha", "logo.png", checkPng(alpha), nullptr},
        // Told by its content, not by its name: no PNG goes up as a JPG.
        {"PNG named .JPG", "shot.JPG", checkPng(alpha), "图片格式与扩展名不符"},
        {"16-bit PNG", "deep.png", checkPng(deep), nullptr},
        {"large valid JPEG", "big.jpg", large, nullptr},
    };
}

class UploadPhotoCheckTest : public UploadFixture
{
};

TEST_F(UploadPhotoCheckTest, BrokenPhotosAreRefusedWithWhyAndNothingOfThemIsSent)
{
    ASSERT_EQ(checkPng(QImage(2, 2, QImage::Format_RGBA64)).at(24), char(16)) << "the fixture is a 16-bit PNG";
    const UploadTarget project = createProject("照片检查");
    const UploadTarget portfolio = showcaseItem("portfolio");
    const UploadTarget combo = showcaseItem("combo");
    struct Path
    {
        const char *name;
        int type;
        UploadTarget target;
        int quality;
    };
    const Path paths[] = {
        {"drafts", UploadKind::draft, project, 90},
        {"drafts as they are", UploadKind::draft, project, 100},
        {"finals", UploadKind::final, project, 90},
        {"trailers", UploadKind::trailer, project, 90},
        {"portfolio photos", UploadKind::port, portfolio, 90},
        {"package photos", UploadKind::combo, combo, 100},
    };
    const QList<PhotoCase> cases = photoCases();
    startQueue();
    int n = 0;
    for (const Path &p : paths) {
        for (const PhotoCase &c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.name);
            requestLog().clear();
            const int putsBefore = putsStarted();
            const QString name = QStringLiteral("%1_").arg(++n) + c.fileName;
            const UploadItemPtr item = makeItem(p.type, p.target, name, p.quality);
            {
                QFile file(item->file);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(c.bytes);
            }
            item->fileSize = c.bytes.size();
            queue().addList({item});
            ASSERT_TRUE(waitSettled(60000));
            const QString registration = UploadKind::of(p.type).registerPath;
            if (c.refusal) {
                EXPECT_EQ(item->status, UploadStatus::error);
                EXPECT_EQ(item->errorMsg.value_or(QString()), QString::fromUtf8(c.refusal));
                EXPECT_TRUE(item->refusedForGood) << "never offered again";
                EXPECT_EQ(putsStarted(), putsBefore);
                EXPECT_EQ(requestLog().forPath("/up").size(), 0);
                EXPECT_EQ(requestLog().forPath(registration).size(), 0);
                EXPECT_FALSE(item->key && standIn().objects().get(*item->key));
            } else {
                EXPECT_EQ(item->status, UploadStatus::success) << item->errorMsg.value_or("").toStdString();
                EXPECT_EQ(requestLog().forPath(registration).size(), 1);
                ASSERT_TRUE(item->key);
                const std::optional<QByteArray> stored = standIn().objects().get(*item->key);
                EXPECT_TRUE(stored && !stored->isEmpty());
            }
        }
    }
}

} // namespace
} // namespace vantrel
