#pragma once

#include "widget/pane/pane_item.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vantrel {

// The home page's side pane as items, from the menu labels: which entries
// show, in which order, under which group, with which glyph, and the index
// each one selects (its label's position among the labels).
class HomeNavigation
{
public:
    struct Input
    {
        QStringList labels;
        // The storage entry shows once the account is loaded and some
        // storage is in use.
        bool showStorage = false;
        // The wide account card and storage bar.
        bool expanded = true;
        std::function<QWidget *(bool compact)> accountCard;
        std::function<QWidget *()> storageBar;
    };

    struct Items
    {
        PaneItems body;
        PaneItems footer;
    };

    static Items build(const Input &input);

    // The labels that head a group and select nothing by themselves.
    static bool isGroupHeader(const QString &label);

    static const QString dashboard;
    static const QString storage;
    static const QString tutorial;
};

} // namespace vantrel
