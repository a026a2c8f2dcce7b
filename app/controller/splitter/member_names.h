#pragma once

#include "model/project.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace vantrel {

// The names of a group's member projects are unique within the group:
// private picking finds a member by the name the customer types, so two
// members of one name would leave one of them out of reach. Names compare
// as the splitter keeps them (blanks trimmed, "& = / \ ? ," and control
// characters removed): "张三 " and "张三", "李,四" and "李四" are one name.
class MemberNames
{
public:
    static QString key(const QString &name);
    // The names (as given) that a member of `members` already holds.
    static QStringList taken(const QList<Project> &members, const QStringList &names);
    // The names (as given, each once) that come again later in `names`.
    static QStringList repeated(const QStringList &names);
    // The member of `members` named `name` that is not one of `known` (the
    // ids read before a create): what a create of that name made.
    static std::optional<Project> newMember(const QList<Project> &members, const QString &name,
                                            const QList<qint64> &known);
    static QList<qint64> ids(const QList<Project> &members);

    // What a check of a name found: the read (a failed one leaves
    // `members` and `taken` empty), the members read, and the names given
    // that a member other than the renamed one holds.
    struct Checked
    {
        CallStatus read;
        QList<Project> members;
        QStringList taken;
        bool free() const { return read.ok() && taken.isEmpty(); }
    };
    // Reads every member of the group and checks `name` for a new member,
    // or for the member `renamed` (its own name is free for it). Every way a
    // member gets its name asks this first and refuses a taken name with
    // takenText.
    static void check(qint64 groupId, const QString &name, std::optional<qint64> renamed, QObject *context,
                      std::function<void(const Checked &)> done);
    // A rename's check: a project of no group goes on at once; a member
    // goes on when `title` is free for it, else the bar says why (the
    // failed read, or "重命名失败：" and takenText) and `go` hears false.
    static void renameChecked(const Project &project, const QString &title, QObject *context,
                              std::function<void(bool free)> go);

    // "分组内已有同名子项目：张三、李四"
    static QString takenText(const QStringList &names);
    // "名称重复：张三、李四"
    static QString repeatedText(const QStringList &names);
    // The names listed in a message: the first five, then "等N个".
    static QString listed(const QStringList &names);
};

} // namespace vantrel
