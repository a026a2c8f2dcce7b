/*
 * Encodes the text once on construction and paints the resulting modules scaled to the fixed
 * square; a failed encoding leaves it plain white.
 */
#include "page/home/qr_code_view.h"

#include <QPainter>

namespace vantrel {

QrCodeView::QrCodeView(const QString &text, int side, QWidget *parent)
    : QWidget(parent), _text(text), _code(QrMatrix::encode(text))
{
    setFixedSize(side, side);
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int modules = _code.modules();
    if (modules <= 0)
        return;
    // A quiet zone of two modules all round.
    const qreal module = qreal(width()) / (modules + 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // With 21 modules on a side of 200, a module is 200 / 25 = 8 pixels and the first starts at
    // 16. The extra 0.2 overlaps neighbours, hiding seams at fractional sizes.
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (_code.isDark(x, y))
                p.drawRect(QRectF((x + 2) * module, (y + 2) * module, module + 0.2, module + 0.2));
}

} // namespace vantrel
