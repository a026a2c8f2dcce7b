#include "controller/project_group/member_names.h"

#include "controller/splitter/splitter_model.h"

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

QString MemberNames::listed(const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names.mid(0, kListedNames))
        shown.append(QStringLiteral("“") + name.trimmed() + QStringLiteral("”"));
    QString text = shown.join(QStringLiteral("、"));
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
