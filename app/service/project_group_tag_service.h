#pragma once

#include "model/project_group_tag.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// Project tags ("栏目"), which file projects and group projects of every kind.
// Filing names exactly one of a group (pgid) and a project (pid); the
// other stays 0.
class ProjectGroupTagService : public BaseService
{
public:
    // The one project or group a tag is filed on.
    struct Target
    {
        qint64 pgid = 0;
        qint64 pid = 0;
    };

    void getList(QObject *context, Done<QList<ProjectGroupTag>> done) const;
    void getListForUse(QObject *context, Done<QList<ProjectGroupTag>> done) const;
    // Creates a record, filed at once on the target when one is given: not
    // repeated after a time-out.
    void create(const QString &title, const Target &target, QObject *context,
                Done<std::optional<ProjectGroupTag>> done) const;
    void update(qint64 id, const QString &title, QObject *context, Done<std::optional<ProjectGroupTag>> done) const;
    void remove(qint64 id, QObject *context, Done<bool> done) const;
    // Moves oldId to the place of newId.
    void reorder(qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const;
    void mapAddV2(const Target &target, const QList<qint64> &ids, QObject *context, Done<bool> done) const;
    void removeMap(const Target &target, qint64 id, QObject *context, Done<bool> done) const;
};

} // namespace vantrel
