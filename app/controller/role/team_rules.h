#pragma once

#include "model/permission.h"
#include "model/staff.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vantrel {

// One group of the permission catalogue as the role editor's tree shows it.
struct PermissionGroup
{
    QString title;
    QList<Permission> permissions;
};

// What "确定" of the assignment dialog does with the typed text.
struct AssignChoice
{
    enum class Step
    {
        add,           // add `member` to the role
        offerCreation, // a mainland number of no member: offer to create one
        invalidNumber, // "无效的手机号"
    };
    Step step = Step::invalidNumber;
    std::optional<Staff> member;
};

// The team's rules that the roles pane and its dialogs share, free of any
// widget.
class TeamRules
{
public:
    // The catalogue grouped by the first appearance of each group title, each
    // group in catalogue order; a permission without a group goes to "其他".
    static QList<PermissionGroup> groupPermissions(const QList<Permission> &catalogue);
    // The ticked permissions' ids in tree order (groups, then their members).
    static QList<qint64> selectionInTreeOrder(const QList<PermissionGroup> &groups, const QSet<qint64> &ticked);
    // The ids of the catalogue that the role holds (a held permission the
    // catalogue lacks is left out).
    static QSet<qint64> heldInCatalogue(const QList<PermissionGroup> &groups, const QList<Permission> &held);
    static QString joinIds(const QList<qint64> &ids);

    // A suggestion: the masked number and the name, "138****0000（林晓）".
    static QString suggestionText(const Staff &member);
    // The members whose suggestion contains the text, ignoring case and the
    // blanks around it; every member for an empty text.
    static QList<Staff> matchSuggestions(const QList<Staff> &members, const QString &typed);
    // A chosen suggestion counts only while the box still shows its text.
    static AssignChoice decideAssign(const QList<Staff> &members, const QString &typed,
                                     const std::optional<Staff> &chosen);

    // The member form's refusal, or an empty text when it may be sent. The
    // mainland pattern applies under "86" only.
    static QString checkMember(const QString &prefix, const QString &mobile, const QString &name, int roleCount);
    // The calling code an edit starts with: the member's, else "86" (a
    // member without one was created under the default).
    static QString editPrefix(const Staff &member);
};

} // namespace vantrel
