#include "widget/pane/my_navigation_pane.h"

#include "widget/control_guards.h"
#include "widget/theme.h"
#include "widget/pane/pane_entry.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

MyNavigationPane::MyNavigationPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigationPane"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#navigationPane { background: %1; }").arg(Theme::paneBackground().name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(_scroll, 1);
    _footerBox = new QWidget(this);
    auto *footerLayout = new QVBoxLayout(_footerBox);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_footerBox);
    setFixedWidth(openWidth);
    // Rows moved under a still pointer (the list scrolled by its bar or
    // the keyboard, a group folded, the pane built anew) take the hover
    // look from where the pointer is, once they stand in their places.
    _followTimer = new QTimer(this);
    _followTimer->setSingleShot(true);
    _followTimer->setInterval(0);
    connect(_followTimer, &QTimer::timeout, this, &MyNavigationPane::_followPointer);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MyNavigationPane::_followPointer);
}

void MyNavigationPane::_followPointer()
{
    if (!isVisible())
        return;
    ControlGuards::followPointer(_scroll->viewport());
    ControlGuards::followPointer(_footerBox);
}

void MyNavigationPane::setItems(PaneItems body, PaneItems footer)
{
    _body = std::move(body);
    _footer = std::move(footer);
    _rebuild();
}

void MyNavigationPane::setSelectedIndex(int index)
{
    if (_selected == index)
        return;
    const int previous = _selected;
    _selected = index;
    // The rows that were and are now selected change their look; the rest
    // stay as they are. An item that cannot show it in place is built anew.
    for (const int changed : {previous, index}) {
        const auto built = _selectables.constFind(changed);
        if (built != _selectables.constEnd() && !built->first->showSelected(built->second, changed == index)) {
            _rebuild();
            return;
        }
    }
}

void MyNavigationPane::setDisplayMode(DisplayMode mode)
{
    if (_mode == mode)
        return;
    _mode = mode;
    setFixedWidth(mode == DisplayMode::open ? openWidth : compactWidth);
    _rebuild();
}

bool MyNavigationPane::isExpanded(const PaneItem *group) const
{
    return !_collapsed.contains(_groupKey(group));
}

QString MyNavigationPane::_groupKey(const PaneItem *group) const
{
    // Groups are told apart by their title, so that their state outlives a
    // rebuild from new descriptions.
    if (const auto *entry = dynamic_cast<const PaneEntry *>(group))
        return entry->title();
    return QString::number(group->index());
}

void MyNavigationPane::_rebuild()
{
    // The old views may be running the click that led here: they go later.
    for (QWidget *old : {_bodyContent.data(), _footerContent.data()}) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    _views.clear();
    _selectables.clear();
    _indexOrder.clear();
    _built.clear();
    int counter = 0;

    auto *bodyContent = new QWidget;
    auto *bodyLayout = new QVBoxLayout(bodyContent);
    bodyLayout->setContentsMargins(4, 0, 4, 0);
    bodyLayout->setSpacing(2);
    _addItems(_body, bodyLayout, counter);
    bodyLayout->addStretch(1);
    // The list stays where it was scrolled: a choice near its end must not
    // carry the chosen entry out of sight.
    const int scrolled = _scroll->verticalScrollBar()->value();
    QWidget *previous = _scroll->takeWidget();
    if (previous && previous != bodyContent) {
        previous->hide();
        previous->deleteLater();
    }
    _scroll->setWidget(bodyContent);
    _bodyContent = bodyContent;
    _scroll->verticalScrollBar()->setValue(scrolled);
    if (_scroll->verticalScrollBar()->value() != scrolled)
        QTimer::singleShot(0, _scroll, [bar = QPointer<QScrollBar>(_scroll->verticalScrollBar()), scrolled] {
            if (bar)
                bar->setValue(scrolled);
        });

    auto *footerContent = new QWidget(_footerBox);
    auto *footerLayout = new QVBoxLayout(footerContent);
    footerLayout->setContentsMargins(4, 0, 4, 0);
    footerLayout->setSpacing(2);
    _addItems(_footer, footerLayout, counter);
    _footerBox->layout()->addWidget(footerContent);
    _footerContent = footerContent;
    _followTimer->start();
}

void MyNavigationPane::_addItems(const PaneItems &items, QVBoxLayout *into, int &counter)
{
    for (const std::shared_ptr<PaneItem> &item : items) {
        if (!item)
            continue;
        PaneItemContext context;
        context.compact = _mode == DisplayMode::compact;
        int index = -1;
        if (item->isSelectable()) {
            index = item->index() >= 0 ? item->index() : counter;
            ++counter;
            context.selected = index == _selected;
            const QString groupKey = item->children().empty() ? QString() : _groupKey(item.get());
            context.press = [this, index, groupKey] {
                // The owner may set new items while it handles the report;
                // the group is found again by its key.
                emit itemInvoked(index);
                if (!groupKey.isNull())
                    _toggle(groupKey);
            };
        }
        context.expanded = item->children().empty() || isExpanded(item.get());
        QWidget *view = item->build(context);
        if (!view)
            continue;
        into->addWidget(view);
        _built.append({item.get(), view});
        if (index >= 0) {
            _views.insert(index, view);
            _selectables.insert(index, {item.get(), view});
            _indexOrder.append(index);
        }
        if (context.expanded)
            _addItems(item->children(), into, counter);
        else
            for (const auto &child : item->children())
                if (child && child->isSelectable())
                    ++counter;
    }
}

void MyNavigationPane::_toggle(const QString &key)
{
    if (_collapsed.contains(key))
        _collapsed.remove(key);
    else
        _collapsed.insert(key);
    _rebuild();
}

} // namespace vantrel
