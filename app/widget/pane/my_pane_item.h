#pragma once

#include "widget/pane/pane_item.h"

#include <QMargins>
#include <QString>

#include <functional>

namespace vantrel {

// A selectable item drawn as its own content (which follows its values by
// itself) on a hover background; a press chooses it. In a compact pane only
// its glyph shows.
class MyPaneItem : public PaneItem
{
public:
    MyPaneItem(std::function<QWidget *()> content, QMargins margin, QString glyph, int minimumHeight = 40)
        : _content(std::move(content)), _margin(margin), _glyph(std::move(glyph)), _minimumHeight(minimumHeight)
    {
    }

    QString glyph() const { return _glyph; }
    Kind kind() const override { return Kind::selectable; }
    QWidget *build(const PaneItemContext &context) const override;
    bool showSelected(QWidget *view, bool selected) const override;

private:
    std::function<QWidget *()> _content;
    QMargins _margin;
    QString _glyph;
    int _minimumHeight;
};

} // namespace vantrel
