#pragma once

#include "model/json.h"
#include "model/project.h"
#include "model/project_group.h"
#include "model/project_simple.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/project_group_export_data.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// Group projects: one shoot for many people, sorted by person into member
// projects.
class ProjectGroupService : public BaseService
{
public:
    // The code a call refused before it was sent has, in its status.
    static constexpr const char *kRefusedCode = "-2";

    // The list filters, each sent only when given: status (0 all, 1 to 6),
    // author (0 all, 1 mine), tag (0 none).
    struct Filter
    {
        std::optional<qint64> status;
        std::optional<qint64> authorStatus;
        std::optional<qint64> tagId;
    };

    void search(const QString &keyword, qint64 offset, const Filter &filter, QObject *context,
                Done<QList<ProjectGroup>> done) const;
    void getInfo(qint64 id, QObject *context, Done<std::optional<ProjectGroup>> done) const;
    // The member projects; no keyword sends "keyword" as "null".
    void getProjects(qint64 groupId, const std::optional<QString> &keyword, std::optional<qint64> status,
                     QObject *context, Done<QList<Project>> done) const;
    // Member projects of every group that match the keyword.
    void getSubProjects(const QString &keyword, qint64 offset, QObject *context, Done<QList<Project>> done) const;
    void getExportData(qint64 id, QObject *context, Done<std::optional<ProjectGroupExportData>> done) const;

    // The writes below are declared once in the source (their touched
    // events, how an unknown outcome is read again) and go through the
    // write runner, which shows the wait and the bars.

    // Creates a group project; a second send of the same title while the
    // outcome of the first is unknown looks for it first.
    void create(const QString &title, qint64 settingId, const QList<qint64> &tagIds, std::optional<qint64> planId,
                QObject *context, WriteDone<ProjectGroup> done) const;
    // Creates the member projects, answered with them. The titles travel
    // joined by ",", so a title holding "," would become two projects: such
    // a list is refused before anything is sent, with the error bar and the
    // status code kRefusedCode.
    void createProjects(qint64 id, const QStringList &titles, QObject *context,
                        WriteDone<QList<ProjectSimple>> done) const;
    void rename(qint64 id, const QString &title, QObject *context, WriteDone<> done) const;
    // Sends the map of the group setting screen unchanged.
    void updateSetting(const Json &setting, QObject *context, WriteDone<ProjectGroup> done) const;
    // Moves the group and its members to the recycle bin.
    void removeProjectGroup(qint64 id, QObject *context, WriteDone<> done) const;
    // The object whose "mini" holds the code as a PNG data URL. The code
    // requests read (asking again is harmless): "停止等待" ends them.
    void getMiniCode(qint64 id, const std::optional<qint64> &basicServiceNum, QObject *context,
                     Done<std::optional<Json>> done) const;
    void getAssistNameMiniCode(qint64 id, QObject *context, Done<std::optional<Json>> done) const;
    // Private picking on (customers must enter their name) or off; the
    // switch shows the new state before the answer.
    void changeNameCheckEnter(qint64 id, bool flag, QObject *context, WriteDone<> done) const;
    // Tells the backend that the group's picked files were extracted.
    void doFilter(qint64 id, QObject *context, WriteDone<> done) const;

    // The text that refuses a title holding the separator.
    static QString commaInTitleMessage();
};

} // namespace vantrel
