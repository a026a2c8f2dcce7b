#pragma once

// What a person sees of a pane's row of column chips (TagFilterBar): the
// titles of the chips shown, and the note of a failed read when it shows.

#include "widget/project_group_tag_item.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace vantrel::test {

inline QStringList shownChipTitles(const QWidget *pane, const QString &chipName)
{
    QStringList titles;
    for (ProjectGroupTagItem *chip : pane->findChildren<ProjectGroupTagItem *>(chipName))
        if (chip->isVisible())
            titles << chip->tag().title;
    return titles;
}

inline QLabel *shownTagReadNote(const QWidget *pane)
{
    auto *label = pane->findChild<QLabel *>(QStringLiteral("tagBarReadFailed"));
    return label && label->isVisible() ? label : nullptr;
}

} // namespace vantrel::test
