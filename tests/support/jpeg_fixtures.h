#pragma once

#include <QByteArray>
#include <QColor>

namespace vantrel::test {

// JPEGs of the kinds cameras, scanners and print shops write, made with
// libjpeg row by row (a large one never needs its pixels in memory at
// once): one colour over the whole frame, so that a decode can be checked
// by its mean colour.
enum class JpegKind
{
    baseline,    // YCbCr, 4:2:0
    progressive, // YCbCr, progressive scans
    cmyk,        // four ink channels stored as they are (Adobe, inverted)
    ycck,        // four ink channels, the colour ones as YCC
    grey,
};

const char *jpegKindName(JpegKind kind);

// width x height of `colour`; the ink kinds store the colour's inverted
// CMYK values as Adobe's applications do.
QByteArray makeJpeg(JpegKind kind, int width, int height, QColor colour = QColor(200, 40, 30));

// One 20000 x 20000 baseline JPEG of a grey, made once per test program.
const QByteArray &hugeJpeg();
inline constexpr int kHugeSide = 20000;

} // namespace vantrel::test
