#pragma once

#include <QAbstractButton>

#include <functional>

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
    // The page's own closing in place of going back at once: a page with
    // unsaved edits asks first and closes itself when the user agrees. An
    // open dialog of the page is still closed first.
    void closeWith(std::function<void()> close) { _close = std::move(close); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _goBack();

    std::function<void()> _close;
};

} // namespace vantrel
