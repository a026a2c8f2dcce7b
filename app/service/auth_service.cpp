/*
 * Reads, saves, renews and submits the studio's payment application. Each write is declared once
 * as a constant that joins its path and event with its rules for a lost answer or a refusal, and
 * the methods pick a declaration and hand it their parameters. The probes that look for a write
 * after a lost answer share one fresh read of the latest application and differ only in the test
 * they put to it. Saving and submitting in one go chains the two writes, the second started from
 * the first one's callback.
 */
#include "service/auth_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/service_rules.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// The studio's latest application read again; `found` tells from it
// whether the write sent is there.
void authServiceLook(QObject *context, std::function<void(Write::Looked)> answer,
                     std::function<bool(const AuthApplyment &latest)> found)
{
    // The first part says whether the read worked, the second whether the write was found. A
    // failed read gives {false, false}, which stays distinct from {true, false}, a good read that
    // shows no trace of the write.
    AuthService().getLastInfo(context, [answer, found](std::optional<AuthApplyment> latest, const CallStatus &status) {
        answer({status.ok(), status.ok() && latest && found(*latest)});
    });
}

// The first save of a studio starts its draft.
void authServiceFindDraft(const Json &, QObject *context, std::function<void(Write::Looked)> answer)
{
    // The form sent had no id to compare with, so whichever draft is the latest application counts
    // as the one started.
    authServiceLook(context, std::move(answer), [](const AuthApplyment &latest) { return latest.status == 0; });
}

// A renewal made a draft in place of the application sent.
void authServiceFindRenewed(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // Copied out now, since the read answers later. With "7" sent, a latest "8" at status 0 is
    // found; "7" itself, or "8" at another status, is not.
    const QString id = JsonReader(sent).textOr("id", QString());
    authServiceLook(context, std::move(answer),
                    [id](const AuthApplyment &latest) { return latest.id != id && latest.status == 0; });
}

// The application sent is no longer a draft.
void authServiceFindSubmitted(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    // With "7" sent, a latest "7" at status 1 is found; "7" still at status 0 is not.
    const QString id = JsonReader(sent).textOr("id", QString());
    authServiceLook(context, std::move(answer),
                    [id](const AuthApplyment &latest) { return latest.id == id && latest.status != 0; });
}

const Write &kAuthStart = declareWrite(Write::post(QStringLiteral("/auth/save"), {Events::authUpdated})
                                           .creates({QStringLiteral("id")}, authServiceFindDraft));
// Names no probe, unlike kAuthStart: the form sent here already carries its record's id.
const Write &kAuthSave = declareWrite(Write::post(QStringLiteral("/auth/save"), {Events::authUpdated}));
const Write &kAuthSaveAsTyped =
    declareWrite(Write::post(QStringLiteral("/auth/save"), {Events::authUpdated}).shows(Write::Shows::AsTyped));
const Write &kAuthNew = declareWrite(Write::post(QStringLiteral("/auth/new"), {Events::authUpdated})
                                         .creates({QStringLiteral("id")}, authServiceFindRenewed)
                                         .refusalTitled(QString()));
// The text has to match the backend's refusal of a second submission; under other wording that
// refusal would no longer count as done.
const Write &kAuthSubmit = declareWrite(Write::post(QStringLiteral("/auth/submit"), {Events::authUpdated})
                                            .checkedBy(authServiceFindSubmitted)
                                            .alreadyDoneWhen({QStringLiteral("认证已提交，请勿重复提交")})
                                            .refusalTitled(QString()));

} // namespace

void AuthService::getLastInfo(QObject *context, Done<std::optional<AuthApplyment>> done) const
{
    // An ok status can come without a value, so callers test both, as authServiceLook does.
    getData(QStringLiteral("/auth/info"), Json::object(), context,
            ServiceRules::raw<AuthApplyment>(std::move(done)));
}

void AuthService::newApply(const QString &id, QObject *context, WriteDone<AuthApplyment> done) const
{
    write<AuthApplyment>(kAuthNew, JsonWriter().add("id", id).take(), context, std::move(done));
}

void AuthService::save(const AuthApplyment &application, QObject *context, WriteDone<AuthApplyment> done) const
{
    write<AuthApplyment>(application.id.isEmpty() ? kAuthStart : kAuthSave, application.toMap(), context,
                         std::move(done));
}

void AuthService::saveAsTyped(const AuthApplyment &application, QObject *context,
                              WriteDone<AuthApplyment> done) const
{
    // Only a form that has its id goes out as typed; the first save uses the same declaration as
    // save().
    write<AuthApplyment>(application.id.isEmpty() ? kAuthStart : kAuthSaveAsTyped, application.toMap(), context,
                         std::move(done));
}

void AuthService::submit(const QString &id, QObject *context, WriteDone<AuthApplyment> done) const
{
    write<AuthApplyment>(kAuthSubmit, JsonWriter().add("id", id).take(), context, std::move(done));
}

void AuthService::saveAndSubmit(const AuthApplyment &application, QObject *context,
                                WriteDone<AuthApplyment> done) const
{
    const QString id = application.id;
    // The save lives with the application, not with the context, so the context may be gone by the
    // time it answers.
    QPointer<QObject> guard(context);
    save(application, context, [guard, id, done = std::move(done)](const Written<AuthApplyment> &saved) {
        // A form the backend may not hold must not go to review as it
        // stood before.
        if (saved.ending != WriteEnding::Done) {
            done(saved);
            return;
        }
        if (!guard)
            return;
        // A first save has an empty id, so the stored record's id comes first: "" sent and "12"
        // stored submits "12". Without a record in the answer, the form's own id is used.
        AuthService().submit(saved.value ? saved.value->id : id, guard, done);
    });
}

void AuthService::getOcrCard(const QString &imageKey, QObject *context, Done<std::optional<Json>> done) const
{
    // The object key travels in the query under the name "imageUrl".
    getData(QStringLiteral("/auth/ocr/card"), JsonWriter().add("imageUrl", imageKey).take(), context,
            ServiceRules::raw<Json>(AnswerReader::object(), std::move(done)));
}

void AuthService::getOcrLicense(const QString &imageKey, QObject *context, Done<std::optional<Json>> done) const
{
    getData(QStringLiteral("/auth/ocr/license"), JsonWriter().add("imageUrl", imageKey).take(), context,
            ServiceRules::raw<Json>(AnswerReader::object(), std::move(done)));
}

} // namespace vantrel
