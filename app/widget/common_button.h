#pragma once

#include <QPushButton>

#include <functional>

namespace vantrel {

// The labelled button of the panes' tool rows ("刷新", "分享"): its icon
// (one pixel lower), an 8-pixel gap and the label; the tooltip is the label
// unless another is given.
class CommonButton : public QPushButton
{
    Q_OBJECT
public:
    CommonButton(const QString &label, QWidget *icon, std::function<void()> onPressed, qreal height = 38,
                 const QString &tooltip = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
};

} // namespace vantrel
