#include "utils/image/image_format.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// The format read from the first bytes is the one the picture was written
// in, and a reader told it reads the picture.
TEST(ImageFormat, NamesTheFormatThePictureWasWrittenIn)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xC0));
    for (const char *format : {"jpeg", "png", "webp", "bmp"}) {
        SCOPED_TRACE(format);
        QByteArray bytes = encoded(image, format);
        EXPECT_EQ(imageFormatOf(bytes), QByteArray(format));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, imageFormatOf(bytes));
        EXPECT_EQ(reader.read().size(), image.size()) << reader.errorString().toStdString();
    }
}

TEST(ImageFormat, GifByItsTwoSignaturesAndNothingForOtherBytes)
{
    const struct
    {
        QByteArray bytes;
        QByteArray format;
    } cases[] = {
        {QByteArrayLiteral("GIF89a\x01\x00\x01\x00"), "gif"},
        {QByteArrayLiteral("GIF87a\x01\x00\x01\x00"), "gif"},
        // A RIFF container of another kind (a WAVE sound) is no picture.
        {QByteArrayLiteral("RIFF\x24\x00\x00\x00WAVEfmt "), {}},
        // The first bytes of a JPEG or PNG cut short.
        {QByteArrayLiteral("\xFF\xD8"), {}},
        {QByteArrayLiteral("\x89PNG\r\n"), {}},
        {QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), {}},
        {QByteArray(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(imageFormatOf(c.bytes), c.format);
    }
}

} // namespace
} // namespace vantrel
