#pragma once

#include "widget/pane/pane_item.h"

#include <QFont>
#include <QString>

namespace vantrel {

// The plain selectable entry of a navigation pane: a glyph and a title, or,
// for the child of a group, a selection dot and a title. An entry with
// children is a group header: its children are listed under it while it is
// expanded. A compact pane shows the glyph alone, the title as tooltip.
class PaneEntry : public PaneItem
{
public:
    // An empty glyph draws the selection dot.
    PaneEntry(QString glyph, QString title, PaneItems children = {})
        : _glyph(std::move(glyph)), _title(std::move(title)), _children(std::move(children))
    {
    }

    QString glyph() const { return _glyph; }
    QString title() const { return _title; }
    bool isGroup() const { return !_children.empty(); }
    Kind kind() const override { return Kind::selectable; }
    const PaneItems &children() const override { return _children; }
    QWidget *build(const PaneItemContext &context) const override;
    bool showSelected(QWidget *view, bool selected) const override;

    // The font of the entries' titles and the one their glyphs are drawn in.
    static QFont titleFont();
    static QFont glyphFont();

private:
    QString _glyph;
    QString _title;
    PaneItems _children;
};

} // namespace vantrel
