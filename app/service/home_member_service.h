#pragma once

#include "model/home_member.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The team members shown on the studio's introduction.
class HomeMemberService : public BaseService
{
public:
    void getList(QObject *context, Done<QList<HomeMember>> done) const;
    // A new member without `id` (one of unknown outcome is looked for by
    // its name and portrait before it is sent again), or a change of an
    // existing one. `cover`: the object key of a newly uploaded portrait;
    // `title` the member's job title.
    void save(std::optional<qint64> id, const std::optional<QString> &intro, const std::optional<QString> &cover,
              const QString &name, const QString &title, QObject *context, WriteDone<HomeMember> done) const;
    void remove(qint64 id, QObject *context, WriteDone<> done) const;
    void reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
