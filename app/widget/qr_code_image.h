#pragma once

#include <QImage>
#include <QString>

namespace vantrel {

// A QR code of a text drawn black on white, without a quiet zone, fitted
// into a square of the given side. Pure: safe to run in a worker.
class QrCodeImage
{
public:
    // A null image when the text is empty or too long for a QR code.
    static QImage render(const QString &text, int side);
};

} // namespace vantrel
