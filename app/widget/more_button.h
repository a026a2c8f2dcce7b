#pragma once

#include <QToolButton>

namespace vantrel {

// The "more" button of a card or a row: a boxed "⋯", 22 x 22 with a light
// fill that brightens while hovered, the same wherever a menu hides behind
// it. Its look is its own: the application's button padding never narrows it.
class MoreButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int kSide = 22;

    explicit MoreButton(QWidget *parent = nullptr);
};

} // namespace vantrel
