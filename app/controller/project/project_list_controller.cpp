/*
 * Feeds the paged list from one query by status and author status, and maps project events onto
 * it. A created or undeleted project reloads the first page, while an update or a deletion touches
 * one listed row.
 */
#include "controller/project/project_list_controller.h"

#include "service/project_service.h"

namespace vantrel {

ProjectListController::ProjectListController(int status, QObject *parent)
    : ProjectPagedList(parent), _status(status)
{
}

ProjectListController::~ProjectListController() = default;

void ProjectListController::onInit()
{
    loadProjectList();
    const auto reload = [this](const QVariant &) { loadProjectList(); };
    listen(Events::projectCreated, reload);
    listen(Events::projectUpdated, [this](const QVariant &argument) { updateProjectItem(projectIdOf(argument)); });
    listen(Events::projectDeleted, [this](const QVariant &argument) { removeProjectItem(projectIdOf(argument)); });
    listen(Events::projectUnDeleted, reload);
}

void ProjectListController::fetchPage(qint64 offset, QObject *context, Done<QList<Project>> done)
{
    ProjectService().getListIgnoreType(offset, _status, _authorStatus, context, std::move(done));
}

void ProjectListController::changeStatus(int status)
{
    _status = status;
    emit stateChanged();
    // The filter is stored before this load because fetchPage and filterKey read the members.
    // Going from "1|0" to "2|0" makes a failed load empty the list.
    loadProjectList();
}

void ProjectListController::changeAuthorStatus(int authorStatus)
{
    _authorStatus = authorStatus;
    emit stateChanged();
    loadProjectList();
}

} // namespace vantrel
