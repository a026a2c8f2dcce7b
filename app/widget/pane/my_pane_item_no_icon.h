#pragma once

#include "widget/pane/pane_item.h"

#include <QColor>
#include <QString>

#include <optional>

namespace vantrel {

// A selectable text item with a count (the upload dialog's tabs): the title
// at the start and, when the count is above 0, the count at the end.
class MyPaneItemNoIcon : public PaneItem
{
public:
    MyPaneItemNoIcon(int count, bool selected, QString title, std::optional<QColor> badgeColor = std::nullopt)
        : _count(count), _selected(selected), _title(std::move(title)), _badgeColor(badgeColor)
    {
    }

    int count() const { return _count; }
    bool selected() const { return _selected; }
    QString title() const { return _title; }
    std::optional<QColor> badgeColor() const { return _badgeColor; }

    // The colours of the title and the count while the item is lit
    // (selected, hovered or pressed) or not: white, or white at 50 %; the
    // count in its badge colour when it has one.
    static QColor titleColor(bool lit);
    static QColor countColor(const std::optional<QColor> &badgeColor, bool lit);
    QColor countColor(bool lit) const { return countColor(_badgeColor, lit); }

    Kind kind() const override { return Kind::selectable; }
    QWidget *build(const PaneItemContext &context) const override;

private:
    int _count;
    bool _selected;
    QString _title;
    std::optional<QColor> _badgeColor;
};

} // namespace vantrel
