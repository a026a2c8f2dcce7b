#pragma once

#include <QWidget>

namespace vantrel {

// The application's logo at a fixed size with rounded corners: the picture
// ":/assets/icon/logo.png" when it is bundled, else the accent mark.
class AppLogo : public QWidget
{
    Q_OBJECT
public:
    AppLogo(int size, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal _radius;
};

} // namespace vantrel
