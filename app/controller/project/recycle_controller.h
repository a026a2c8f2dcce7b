#pragma once

#include "controller/project/project_paged_list.h"
#include "service/write.h"
#include "service/call_status.h"

#include <functional>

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

    // Empties the bin for good ("manageProject" is tested by the page that
    // asks first); the bin, the figures and the storage read again after
    // every ending that reached the backend (its touched events).
    void removeAll(std::function<void(WriteEnding ending)> done);

    // Listener ids held (four while open, none after closing).
    int listenerCount() const { return listenerIdCount(); }

protected:
    void fetchPage(qint64 offset, QObject *context, Done<QList<Project>> done) override;
    QString monthKeyOf(const Project &project) const override;
};

} // namespace vantrel
