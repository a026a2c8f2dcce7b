#pragma once

#include <QWidget>

namespace vantrel {

class CustomCachedNetworkImage;

// The picture half of the login page: the login picture over black under
// a 30 % black veil, the slogan in the middle and the four features along
// the bottom.
class LoginLeft : public QWidget
{
    Q_OBJECT
public:
    explicit LoginLeft(QWidget *parent = nullptr);

    CustomCachedNetworkImage *picture() const { return _picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CustomCachedNetworkImage *_picture;
    QWidget *_veil;
};

} // namespace vantrel
