#pragma once

#include <QPushButton>

#include <functional>

namespace vantrel {

// The labelled button of the panes' tool rows ("刷新", "分享"): its icon
// (one pixel lower), an 8-pixel gap and the label; the tooltip is the label
// unless another is given. The label is the button's text(): setText, through
// any pointer to the button, changes what it shows, and the text is shown
// as it stands ("&" is no mnemonic).
class CommonButton : public QPushButton
{
    Q_OBJECT
public:
    CommonButton(const QString &label, QWidget *icon, std::function<void()> onPressed, qreal height = 38,
                 const QString &tooltip = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the label starts: after the icon and the gap, or the margin.
    int _textLeft() const;

    QWidget *_icon = nullptr;
};

} // namespace vantrel
