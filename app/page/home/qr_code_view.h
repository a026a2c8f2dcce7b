#pragma once

#include "utils/image/qr_matrix.h"

#include <QWidget>

namespace vantrel {

// A QR code of a text, drawn black on a white square.
class QrCodeView : public QWidget
{
    Q_OBJECT
public:
    QrCodeView(const QString &text, int side, QWidget *parent = nullptr);

    QString text() const { return _text; }
    // Modules per side; 0 when the text could not be encoded.
    int modules() const { return _code.modules(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QrMatrix _code;
};

} // namespace vantrel
