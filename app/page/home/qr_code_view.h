#pragma once

#include <QWidget>

#include <vector>

namespace vantrel {

// A QR code of a text, drawn black on a white square.
class QrCodeView : public QWidget
{
    Q_OBJECT
public:
    QrCodeView(const QString &text, int side, QWidget *parent = nullptr);

    QString text() const { return _text; }
    // Modules per side; 0 when the text could not be encoded.
    int modules() const { return _width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    int _width = 0;
    std::vector<bool> _dark;
};

} // namespace vantrel
