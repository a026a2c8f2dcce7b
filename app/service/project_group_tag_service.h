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

    // The writes are declared in the source and go through the write
    // runner: every one announces what it touched (the tags, their filings).

    // Creates a tag, filed at once on the target when one is given; a second
    // send of the same title while the first one's outcome is unknown looks
    // for it first.
    void create(const QString &title, const Target &target, QObject *context, WriteDone<ProjectGroupTag> done) const;
    void update(qint64 id, const QString &title, QObject *context, WriteDone<ProjectGroupTag> done) const;
    void remove(qint64 id, QObject *context, WriteDone<> done) const;
    // Moves oldId to the place of newId; the rows show the move first.
    void reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const;
    // Files the target under the tags, or takes it off one; the chips show
    // the change first.
    void mapAddV2(const Target &target, const QList<qint64> &ids, QObject *context, WriteDone<> done) const;
    void removeMap(const Target &target, qint64 id, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
