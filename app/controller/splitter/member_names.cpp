/*
 * Decides whether a member name is still free in its group and words the refusals. Both sides of a
 * comparison go through key(), so lookups work on cleaned names while the messages keep the names
 * as given. check() reads the group's members and hands them to taken(); renameChecked() puts a
 * wait dialog and an error bar around that and passes the verdict on. A caller must save only from
 * inside the callback.
 */
#include "controller/splitter/member_names.h"

#include "controller/splitter/splitter_model.h"
#include "service/project_group_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QPointer>

#include <QSet>

namespace vantrel {

namespace {

constexpr int kListedNames = 5;

} // namespace

QString MemberNames::key(const QString &name)
{
    return SplitterModel::cleanName(name);
}

QStringList MemberNames::taken(const QList<Project> &members, const QStringList &names)
{
    // The members' keys go into a set once, then each given name is looked up by its own key. The
    // `out` test compares raw text, so "张三" and "张三 " can both be listed.
    QSet<QString> held;
    for (const Project &member : members)
        held.insert(key(member.title));
    QStringList out;
    for (const QString &name : names)
        if (held.contains(key(name)) && !out.contains(name))
            out.append(name);
    return out;
}

QStringList MemberNames::repeated(const QStringList &names)
{
    QSet<QString> seen;
    QStringList out;
    for (const QString &name : names) {
        const QString k = key(name);
        // Blank names share the empty key and would otherwise be reported as repeats of each
        // other.
        if (k.isEmpty())
            continue;
        if (seen.contains(k)) {
            if (!out.contains(name.trimmed()))
                out.append(name.trimmed());
        } else {
            seen.insert(k);
        }
    }
    return out;
}

std::optional<Project> MemberNames::newMember(const QList<Project> &members, const QString &name,
                                              const QList<qint64> &known)
{
    const QString wanted = key(name);
    for (const Project &member : members)
        if (!known.contains(member.id) && key(member.title) == wanted)
            return member;
    return std::nullopt;
}

QList<qint64> MemberNames::ids(const QList<Project> &members)
{
    QList<qint64> out;
    out.reserve(members.size());
    for (const Project &member : members)
        out.append(member.id);
    return out;
}

void MemberNames::check(qint64 groupId, const QString &name, std::optional<qint64> renamed, QObject *context,
                        std::function<void(const Checked &)> done)
{
    // The list shown may be filtered, and another screen may have named a
    // member since: the names in use are read now.
    ProjectGroupService().getProjects(
        groupId, QString(), std::nullopt, context,
        [name, renamed, done = std::move(done)](QList<Project> members, const CallStatus &read) {
            // A failed read leaves `taken` empty, but free() also asks read.ok(), so a failure
            // does not pass for a free name.
            Checked checked{read, {}, {}};
            if (read.ok()) {
                // The renamed member is dropped by id from a copy: its own title does not block
                // it, and `members` still gives the caller the whole group.
                QList<Project> others = members;
                if (renamed)
                    others.removeIf([id = *renamed](const Project &member) { return member.id == id; });
                checked.taken = taken(others, {name});
                checked.members = std::move(members);
            }
            done(checked);
        });
}

void MemberNames::renameChecked(const Project &project, const QString &title, QObject *context,
                                std::function<void(bool free)> go)
{
    const qint64 groupId = project.groupId.value_or(0);
    if (groupId <= 0)
        return go(true);
    // The names are read under the wait; the rename then waits behind its own.
    const DialogHandle looking = ViewUtil::showLoading();
    QPointer<QObject> guard(context);
    check(groupId, title, project.id, context, [guard, looking, go = std::move(go)](const Checked &checked) {
        // The wait is taken down before the guard is tested, so it closes here even when `context`
        // has gone; `go` is then not called.
        ViewUtil::hideLoading(looking);
        if (!guard)
            return;
        if (!checked.read.ok())
            ReadFailedView::showErrorBar(checked.read);
        else if (!checked.taken.isEmpty())
            ViewUtil::showGlobalInfoBar(QStringLiteral("重命名失败："), takenText(checked.taken), InfoBarSeverity::error);
        go(checked.free());
    });
}

QString MemberNames::listed(const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names.mid(0, kListedNames))
        shown.append(QStringLiteral("“") + name.trimmed() + QStringLiteral("”"));
    QString text = shown.join(QStringLiteral("、"));
    // Seven names give five quoted ones and "等7个": the number is the total, not the two left out.
    if (names.size() > kListedNames)
        text += QStringLiteral("等%1个").arg(names.size());
    return text;
}

QString MemberNames::takenText(const QStringList &names)
{
    return QStringLiteral("分组内已有同名子项目：") + listed(names);
}

QString MemberNames::repeatedText(const QStringList &names)
{
    return QStringLiteral("名称重复：") + listed(names);
}

} // namespace vantrel
