/*
 * Reads a group's members, then fetches their mini codes one at a time, each answer starting the
 * next request. The number of entries in _codes is also the position in _projects, so both lists
 * stay in the same order. Closing ends the chain at its next step. The static helpers build file
 * names that do not clash with those already used.
 */
#include "controller/project_group/group_qrcode_controller.h"

#include "constants/my_strings.h"
#include "service/project_group_service.h"
#include "service/project_service.h"
#include "widget/code_card_export.h"
#include "utils/file/file_names.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

namespace vantrel {

GroupQrcodeController::GroupQrcodeController(qint64 groupId, QObject *parent) : Controller(parent), _groupId(groupId) {}

void GroupQrcodeController::onReady()
{
    loadQrCode();
}

void GroupQrcodeController::onClose()
{
    _closed = true;
}

void GroupQrcodeController::loadQrCode()
{
    _loading = true;
    emit changed();
    ProjectGroupService().getProjects(_groupId, std::nullopt, std::nullopt, this,
                                      [this](QList<Project> members, const CallStatus &status) {
                                          _readStatus = status;
                                          _projects = std::move(members);
                                          // Must be emptied before _next runs, because its size
                                          // picks the member to ask for; the first request is then
                                          // for index 0.
                                          _codes.clear();
                                          _loading = false;
                                          emit changed();
                                          _next();
                                      });
}

void GroupQrcodeController::_next()
{
    if (_closed || _codes.size() >= _projects.size())
        return;
    const Project member = _projects.at(_codes.size());
    // A code that did not come is shown as failed in the dialog; the
    // shared bars told why.
    ProjectService().getMemberMiniCode(member.id, kCodeWidth, this,
                                 [this, member](const Written<Json> &written) {
                                     const std::optional<Json> &answer = written.value;
                                     Entry entry{member, std::nullopt};
                                     // The checks run in this order because contains finds keys
                                     // only in an object, indexing a const Json needs the key to
                                     // exist, and get<std::string> throws for other types.
                                     if (answer && answer->is_object() && answer->contains("mini")
                                         && (*answer)["mini"].is_string())
                                         entry.code = CodeCardExport::decodeMiniCode(
                                             QString::fromStdString((*answer)["mini"].get<std::string>()));
                                     // Appended also without a code. Otherwise the size would not
                                     // grow and _next would ask for the same member again.
                                     _codes.append(entry);
                                     emit changed();
                                     _next();
                                 });
}

QString GroupQrcodeController::uniqueName(const QString &name, const QStringList &used)
{
    QString out = name;
    while (used.contains(out)) {
        // The number of the last "(digits)" anywhere in the name, 0 when none.
        static const QRegularExpression counted(QStringLiteral("\\((\\d+)\\)"));
        qint64 n = 0;
        // The last match wins, even away from the end of the base: a used "x(3) y.png" becomes
        // "x(3) y(4).png", as only a trailing number is removed.
        for (auto it = counted.globalMatch(out); it.hasNext();)
            n = it.next().captured(1).toLongLong();
        const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
        QString base = dot >= 0 ? out.left(dot) : out;
        const QString extension = dot >= 0 ? out.mid(dot + 1) : QString();
        static const QRegularExpression trailing(QStringLiteral("\\(\\d+\\)$"));
        base.remove(trailing);
        // The number and the extension stay whole; the base gives way.
        out = FileNames::fit(base, QStringLiteral("(%1).").arg(n + 1) + extension);
    }
    return out;
}

QString GroupQrcodeController::fileNameFor(const Project &project, const QStringList &used)
{
    QString title = project.title;
    // Removing characters can make two different titles equal, so uniqueness is settled
    // afterwards, on the fitted name. The caller must add each returned name to used before asking
    // for the next.
    title.remove(MyStrings::nameReplacePattern());
    // Nothing of the title is a file name ("", ".", ".."): the member's id.
    return uniqueName(FileNames::fit(title, QStringLiteral(".png"), QString::number(project.id)), used);
}

} // namespace vantrel
