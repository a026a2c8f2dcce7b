#pragma once

#include "controller/project/project_paged_list.h"

namespace vantrel {

// The projects of one status across every project type ("项目列表" opened
// from the dashboard), optionally only those the signed-in user created,
// grouped by creation month. Kept current by the project events.
class ProjectListController : public ProjectPagedList
{
    Q_OBJECT
public:
    explicit ProjectListController(int status = 0, QObject *parent = nullptr);
    ~ProjectListController() override;

    void onInit() override;

    int status() const { return _status; }
    int authorStatus() const { return _authorStatus; }
    void changeStatus(int status);
    void changeAuthorStatus(int authorStatus);

    // Listener ids held (four while open, none after closing).
    int listenerCount() const { return listenerIdCount(); }

protected:
    void fetchPage(qint64 offset, QObject *context, Done<QList<Project>> done) override;
    QString filterKey() const override { return QStringLiteral("%1|%2").arg(_status).arg(_authorStatus); }

private:
    int _status = 0;
    int _authorStatus = 0;
};

} // namespace vantrel
