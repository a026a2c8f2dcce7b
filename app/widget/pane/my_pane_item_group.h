#pragma once

#include "widget/pane/pane_item.h"

#include <QString>

#include <functional>

namespace vantrel {

// A group caption in a navigation pane: the title, dimmed, at the start,
// an optional control at the end, and space above it (20 unless told).
class MyPaneItemGroup : public PaneItem
{
public:
    // `trailing` makes the control each time the pane is built.
    explicit MyPaneItemGroup(QString title, std::function<QWidget *()> trailing = {}, qreal top = 20)
        : _title(std::move(title)), _trailing(std::move(trailing)), _top(top)
    {
    }

    QString title() const { return _title; }
    qreal top() const { return _top; }
    Kind kind() const override { return Kind::separator; }
    QWidget *build(const PaneItemContext &context) const override;

private:
    QString _title;
    std::function<QWidget *()> _trailing;
    qreal _top;
};

} // namespace vantrel
