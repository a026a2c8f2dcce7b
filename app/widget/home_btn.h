#pragma once

#include <QAbstractButton>

namespace vantrel {

// The home button at the left of full-window panes: a house, white at half
// opacity, fully white on a faint background while hovered or pressed.
// Pressing it closes the topmost route of its page.
class HomeBtn : public QAbstractButton
{
    Q_OBJECT
public:
    explicit HomeBtn(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {60, 44}; }
    bool isHighlighted() const { return underMouse() || isDown(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _goBack();
};

} // namespace vantrel
