#pragma once

#include "model/project_group_tag.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantrel {

// The row of project-column chips above a pane's list ("#  " and the title,
// with the count for a real column), the chosen one outlined. Hidden while
// there is one column or none; a press on a chip reports it. After a failed
// read of the columns the chips shown last stay ("全部" at least) and a note
// after them tells the failure, with "重新加载".
class TagFilterBar : public QWidget
{
    Q_OBJECT
public:
    // `chipName` names every chip (the screen tests look for it).
    explicit TagFilterBar(QString chipName, QWidget *parent = nullptr);

    // Builds its chips again only when a column or a count changed; a new
    // choice moves the outline on the chips that stand.
    void setTags(const QList<ProjectGroupTag> &tags, qint64 chosenId);
    // The last read of the columns failed (or nothing when it did not);
    // `reading` while a read of them is on its way; `retry` reads them
    // again. Call before setTags.
    void setReadFailure(const std::optional<CallStatus> &failure, bool reading, std::function<void()> retry);

signals:
    void chosen(const ProjectGroupTag &tag);

private:
    QString _chipName;
    QString _shown;
    QString _failure;
    bool _reading = false;
    std::function<void()> _retry;
};

} // namespace vantrel
