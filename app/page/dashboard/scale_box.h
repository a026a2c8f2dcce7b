#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

namespace vantrel {

// Shows its content scaled about its centre; a new scale is reached over
// 200 ms with an ease-in curve. The layout size stays that of the content.
class ScaleBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScaleNow)
public:
    // The content is made by `make` in the box, where it stays: a widget with
    // a style sheet of its own is styled again, with all it holds, on each
    // move to another parent.
    ScaleBox(const std::function<QWidget *(QWidget *box)> &make, double scale, QWidget *parent = nullptr);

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
