/*
 * Paints the dark modules of an encoded text as black rectangles on a white image.
 */
#include "widget/qr_code_image.h"

#include "utils/image/qr_matrix.h"

#include <QPainter>

namespace vantrel {

QImage QrCodeImage::render(const QString &text, int side)
{
    if (text.isEmpty() || side <= 0)
        return {};
    const QrMatrix code = QrMatrix::encode(text);
    if (code.isEmpty())
        return {};

    const int modules = code.modules();
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Whole-pixel edges, so neighbouring modules meet without seams.
    const auto edge = [side, modules](int i) { return i * side / modules; };
    // With side 100 and 21 modules the edges are 0, 4, 9, so widths vary by a pixel. A QRect made
    // from two points includes the second, hence the - 1.
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            if (code.isDark(x, y))
                p.fillRect(QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)), Qt::black);
        }
    }
    p.end();
    return image;
}

} // namespace vantrel
