#pragma once

#include <QWidget>

#include <functional>

namespace vantrel {

// An area (a row, a chip, a card) that reports a left click released on it;
// its buttons keep their own clicks. A style sheet may give it a :hover look.
class WalletClickArea : public QWidget
{
public:
    explicit WalletClickArea(std::function<void()> onClick, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _onClick;
};

} // namespace vantrel
