#pragma once

#include <QWidget>

class QVariantAnimation;

namespace vantrel {

// An indeterminate progress ring in the accent colour.
class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 36, QWidget *parent = nullptr);

    // The ring's line width; 0 (the default) follows the diameter.
    void setStrokeWidth(qreal width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *_spin;
    qreal _phase = 0;
    qreal _strokeWidth = 0;
};

} // namespace vantrel
