#pragma once

#include <QWidget>

class QSvgRenderer;

namespace vantrel {

// The application's logo at a fixed size with rounded corners: the
// application icon (assets/icon/vantrel.svg), as the window and the
// desktop's launcher show it.
class AppLogo : public QWidget
{
    Q_OBJECT
public:
    AppLogo(int size, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal _radius;
    QSvgRenderer *_icon;
};

} // namespace vantrel
