#pragma once

#include "widget/pane/pane_item.h"

namespace vantrel {

// A vertical gap in a navigation pane (8 high unless told).
class MyPaneItemBlank : public PaneItem
{
public:
    explicit MyPaneItemBlank(qreal height = 8) : _height(height) {}

    qreal height() const { return _height; }
    Kind kind() const override { return Kind::separator; }
    QWidget *build(const PaneItemContext &context) const override;

private:
    qreal _height;
};

} // namespace vantrel
