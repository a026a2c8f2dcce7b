#pragma once

#include "widget/pane/pane_item.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace vantrel {

// A side pane of items: the body (scrolling) over the footer. Open, it is
// wide with texts; compact, it shows glyphs only. The pane turns its items
// into views each time they are set; a new selection changes the look of
// the two rows concerned in place. Choosing a selectable item reports its
// index and changes nothing by itself (the owner selects).
class MyNavigationPane : public QWidget
{
    Q_OBJECT
public:
    enum class DisplayMode { open, compact };

    static constexpr int openWidth = 235;
    static constexpr int compactWidth = 56;

    explicit MyNavigationPane(QWidget *parent = nullptr);

    // Builds the views of the items anew. Selectable items without an index
    // of their own get their place among the selectable items.
    void setItems(PaneItems body, PaneItems footer);
    void setSelectedIndex(int index);
    int selectedIndex() const { return _selected; }
    void setDisplayMode(DisplayMode mode);
    DisplayMode displayMode() const { return _mode; }

    // The views of the last build, by selectable index (tests, flyout targets).
    QWidget *viewAt(int index) const { return _views.value(index); }
    QList<int> indexes() const { return _indexOrder; }
    // Each item's view of the last build, body first, children after their header.
    QList<QPair<const PaneItem *, QWidget *>> builtItems() const { return _built; }
    bool isExpanded(const PaneItem *group) const;

signals:
    // A selectable item was chosen.
    void itemInvoked(int index);

private:
    void _rebuild();
    void _followPointer();
    void _addItems(const PaneItems &items, QVBoxLayout *into, int &counter);
    void _toggle(const QString &key);
    QString _groupKey(const PaneItem *group) const;

    PaneItems _body;
    PaneItems _footer;
    int _selected = -1;
    DisplayMode _mode = DisplayMode::open;
    QScrollArea *_scroll;
    QWidget *_footerBox;
    QTimer *_followTimer;
    QPointer<QWidget> _bodyContent;
    QPointer<QWidget> _footerContent;
    QHash<int, QWidget *> _views;
    QHash<int, QPair<const PaneItem *, QWidget *>> _selectables;
    QList<int> _indexOrder;
    QList<QPair<const PaneItem *, QWidget *>> _built;
    QSet<QString> _collapsed;
};

} // namespace vantrel
