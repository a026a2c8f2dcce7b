#pragma once

#include "controller/main/permission_keys.h"
#include "controller/project/project_paged_list.h"
#include "model/project.h"
#include "model/project_group_tag.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantrel {

struct CreatedProject;

// The projects of the "标准选片" pane (and, for FastProjectController, of
// the "极速选片" pane): the filters (keyword,
// status, author, project tag), the pages read so far grouped by creation
// month, the names that feed the search suggestions and the project tags
// with the leading "全部". Keeps itself current from the project and
// project-tag events; creates standard projects for the pane.
class ProjectController : public ProjectPagedList
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;

    explicit ProjectController(QObject *parent = nullptr);
    ~ProjectController() override;

    // The kind of project listed and created: 1 standard, 3 fast.
    int projectType() const { return _type; }
    // The statuses the status filter offers, in order.
    const QList<int> &statusKeys() const;

    void onInit() override;

    // The keyword the list was searched with; what is typed counts only
    // once it is applied.
    const QString &keyword() const { return _keyword; }
    // The text in the search box.
    const QString &keywordText() const { return _keywordText; }
    // Typing: the text is kept; an empty text clears the search and reloads.
    void setKeywordText(const QString &text);
    // A chosen suggestion (or a confirmed text): searches with it.
    void applyKeyword(const QString &keyword);

    int status() const { return _status; }
    int authorStatus() const { return _authorStatus; }
    qint64 tagId() const { return _tagId; }
    const QStringList &projectNames() const { return _projectNames; }
    // "全部" first (its projectCount the sum of all), then the studio's tags,
    // each with its count of standard projects.
    const QList<ProjectGroupTag> &projectGroupTagList() const { return _tags; }
    // The last read of the tags failed: its status (the tags read before
    // stay); a read of them is on its way.
    const std::optional<CallStatus> &tagsFailure() const { return _tagsFailure; }
    bool isLoadingTags() const { return _tagsLoading; }

    void changeStatus(int status);
    void changeAuthorStatus(int authorStatus);
    void selectTag(const ProjectGroupTag &tag);
    void loadAllProjectNames();
    void loadProjectGroupTagList(std::function<void()> done = {});

    // The texts of the active filters: status, author, "# " + tag title,
    // the applied keyword; each only while it applies.
    QStringList getSearchConditionHasNames() const;

    // 0 "全部项目", 1 "待发送" ... 6 "已交片"; "" out of range.
    static QString statusText(int status);
    // 0 "默认", 1 "我创建的".
    static QString authorText(int authorStatus);

    // Creates a project of the listed kind as the dashboard's entry does
    // (DashboardController::createProjectIn): needs "manageProject" (else the
    // refusal bar and nothing sent); `done` hears how it ended.
    void createProject(std::optional<qint64> planId, qint64 settingId, std::optional<QList<qint64>> tagIds,
                       const QString &title, std::function<void(const CreatedProject &)> done);

    // The permission test of the signed-in user; MainController's unless
    // another one is set.
    bool hasPermission(PermissionKey key) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }

    // Listener ids held (nine while open, none after closing).
    int listenerCount() const { return listenerIdCount(); }

protected:
    // The list of another kind of project (3: fast projects, whose status
    // filter offers 0, 1, 2 and 6 and whose tags count their fast projects).
    ProjectController(int projectType, QObject *parent);

    void fetchPage(qint64 offset, QObject *context, Done<QList<Project>> done) override;
    QString filterKey() const override;

private:
    void _reloadFirstPage() { loadProjectList(); }

    int _type = 1;
    PermissionTest _permissionTest;
    QString _keyword;
    QString _keywordText;
    int _status = 0;
    int _authorStatus = 0;
    qint64 _tagId = 0;
    QStringList _projectNames;
    QList<ProjectGroupTag> _tags;
    quint64 _namesGeneration = 0;
    quint64 _tagsGeneration = 0;
    std::optional<CallStatus> _tagsFailure;
    bool _tagsLoading = false;
};

} // namespace vantrel
