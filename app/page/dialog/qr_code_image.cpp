#include "page/dialog/qr_code_image.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace vantrel {

QImage QrCodeImage::render(const QString &text, int side)
{
    if (text.isEmpty() || side <= 0)
        return {};
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0)
        return {};

    const int modules = code->width;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Whole-pixel edges, so neighbouring modules meet without seams.
    const auto edge = [side, modules](int i) { return i * side / modules; };
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // The lowest bit of each byte says the module is dark.
            if (code->data[y * modules + x] & 1)
                p.fillRect(QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)), Qt::black);
        }
    }
    p.end();
    return image;
}

} // namespace vantrel
