/*
 * Holds the selection, search and validation logic behind team management as static functions that
 * keep no state. groupPermissions builds the group list that selectionInTreeOrder and
 * heldInCatalogue walk, so their results contain only ids found in those groups; joinIds turns an
 * id list into text. suggestionText is the single source of a member's suggestion:
 * matchSuggestions searches it, and decideAssign compares it with the typed text to recognise a
 * chosen member.
 */
#include "controller/role/team_rules.h"

#include "utils/common_util.h"

namespace vantrel {

QList<PermissionGroup> TeamRules::groupPermissions(const QList<Permission> &catalogue)
{
    QList<PermissionGroup> groups;
    for (const Permission &permission : catalogue) {
        const QString title = permission.groupTitle && !permission.groupTitle->isEmpty() ? *permission.groupTitle
                                                                                          : QStringLiteral("其他");
        auto it = std::find_if(groups.begin(), groups.end(), [&](const PermissionGroup &g) { return g.title == title; });
        if (it == groups.end()) {
            groups.append({title, {}});
            // The append may reallocate the list and invalidate `it`, so the iterator is taken
            // again at the new last group before the permission is added.
            it = groups.end() - 1;
        }
        it->permissions.append(permission);
    }
    return groups;
}

QList<qint64> TeamRules::selectionInTreeOrder(const QList<PermissionGroup> &groups, const QSet<qint64> &ticked)
{
    QList<qint64> ids;
    // An id that occurs twice in the tree is taken once, at its first place; ticked ids that no
    // group contains drop out.
    for (const PermissionGroup &group : groups)
        for (const Permission &permission : group.permissions)
            if (ticked.contains(permission.id) && !ids.contains(permission.id))
                ids.append(permission.id);
    return ids;
}

QSet<qint64> TeamRules::heldInCatalogue(const QList<PermissionGroup> &groups, const QList<Permission> &held)
{
    QSet<qint64> heldIds;
    for (const Permission &permission : held)
        heldIds.insert(permission.id);
    QSet<qint64> ids;
    for (const PermissionGroup &group : groups)
        for (const Permission &permission : group.permissions)
            if (heldIds.contains(permission.id))
                ids.insert(permission.id);
    return ids;
}

QString TeamRules::joinIds(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QString TeamRules::suggestionText(const Staff &member)
{
    return CommonUtil::formatStarMobile(member.mobileNum) + QStringLiteral("（") + member.nickname
           + QStringLiteral("）");
}

QList<Staff> TeamRules::matchSuggestions(const QList<Staff> &members, const QString &typed)
{
    // Only what the suggestion shows can match, so digits hidden by the mask find nobody.
    const QString needle = typed.trimmed();
    QList<Staff> out;
    for (const Staff &member : members)
        if (suggestionText(member).contains(needle, Qt::CaseInsensitive))
            out.append(member);
    return out;
}

AssignChoice TeamRules::decideAssign(const QList<Staff> &members, const QString &typed,
                                     const std::optional<Staff> &chosen)
{
    if (chosen && suggestionText(*chosen) == typed)
        return {AssignChoice::Step::add, chosen};
    // A full number is looked up among the members before its format is judged, so creation is
    // offered only for a number that no member in the list has.
    for (const Staff &member : members)
        if (member.mobileNum == typed)
            return {AssignChoice::Step::add, member};
    if (CommonUtil::isValidMobileNum(typed))
        return {AssignChoice::Step::offerCreation, std::nullopt};
    return {AssignChoice::Step::invalidNumber, std::nullopt};
}

QString TeamRules::checkMember(const QString &prefix, const QString &mobile, const QString &name, int roleCount)
{
    // The first rule that fails decides the message: number, then name, then role count.
    if (prefix == QLatin1String("86") && !CommonUtil::isValidMobileNum(mobile))
        return QStringLiteral("无效的手机号码");
    if (name.trimmed().isEmpty())
        return QStringLiteral("请填写成员姓名");
    if (roleCount == 0)
        return QStringLiteral("请为成员分配至少1个角色");
    return {};
}

QString TeamRules::editPrefix(const Staff &member)
{
    return member.mobileNumPrefix && !member.mobileNumPrefix->isEmpty() ? *member.mobileNumPrefix
                                                                          : QStringLiteral("86");
}

} // namespace vantrel
