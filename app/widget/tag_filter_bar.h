#pragma once

#include "model/project_group_tag.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace vantrel {

// The row of project-column chips above a pane's list ("#  " and the title,
// with the count for a real column), the chosen one outlined. Hidden while
// there is one column or none; a press on a chip reports it.
class TagFilterBar : public QWidget
{
    Q_OBJECT
public:
    // `chipName` names every chip (the screen tests look for it).
    explicit TagFilterBar(QString chipName, QWidget *parent = nullptr);

    // Redraws only when a column, a count or the choice changed.
    void setTags(const QList<ProjectGroupTag> &tags, qint64 chosenId);

signals:
    void chosen(const ProjectGroupTag &tag);

private:
    QString _chipName;
    QString _shown;
};

} // namespace vantrel
