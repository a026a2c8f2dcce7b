#pragma once

#include <QPixmap>
#include <QWidget>

class QPropertyAnimation;

namespace vantrel {

// Shows its content scaled about its centre; a new scale is reached over
// 200 ms with an ease-in curve. The layout size stays that of the content.
class ScaleBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScaleNow)
public:
    ScaleBox(QWidget *content, double scale, QWidget *parent = nullptr);

    QWidget *content() const { return _content; }
    double scale() const { return _scale; }
    // Animates to the scale.
    void animateTo(double scale);
    void setScaleNow(double scale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_content;
    QPixmap _picture;
    double _scale;
    QPropertyAnimation *_animation;
};

} // namespace vantrel
