#include "page/home/qr_code_view.h"

#include <QPainter>

#include <qrencode.h>

namespace vantrel {

QrCodeView::QrCodeView(const QString &text, int side, QWidget *parent) : QWidget(parent), _text(text)
{
    setFixedSize(side, side);
    const QByteArray bytes = text.toUtf8();
    if (QRcode *code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1)) {
        _width = code->width;
        _dark.resize(size_t(_width) * size_t(_width));
        for (size_t i = 0; i < _dark.size(); ++i)
            _dark[i] = code->data[i] & 1;
        QRcode_free(code);
    }
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (_width <= 0)
        return;
    // A quiet zone of two modules all round.
    const qreal module = qreal(width()) / (_width + 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < _width; ++y)
        for (int x = 0; x < _width; ++x)
            if (_dark[size_t(y) * size_t(_width) + size_t(x)])
                p.drawRect(QRectF((x + 2) * module, (y + 2) * module, module + 0.2, module + 0.2));
}

} // namespace vantrel
