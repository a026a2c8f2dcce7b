#pragma once

#include "controller/project/project_paged_list.h"

namespace vantrel {

// The projects in the recycle bin ("回收站"), grouped by the month they were
// removed in (their last update). Every project event reloads the first page.
class RecycleController : public ProjectPagedList
{
    Q_OBJECT
public:
    explicit RecycleController(QObject *parent = nullptr);
    ~RecycleController() override;

    void onInit() override;

    // Listener ids held (four while open, none after closing).
    int listenerCount() const { return listenerIdCount(); }

protected:
    void fetchPage(qint64 offset, QObject *context, Done<QList<Project>> done) override;
    QString monthKeyOf(const Project &project) const override;
};

} // namespace vantrel
