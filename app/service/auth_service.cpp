#include "service/auth_service.h"

#include "model/json_writer.h"
#include "service/service_rules.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace vantrel {

void AuthService::getLastInfo(QObject *context, Done<std::optional<AuthApplyment>> done) const
{
    getData(QStringLiteral("/auth/info"), Json::object(), context,
            ServiceRules::raw<AuthApplyment>(std::move(done)));
}

void AuthService::newApply(const QString &id, QObject *context, Done<std::optional<AuthApplyment>> done) const
{
    postData(QStringLiteral("/auth/new"), JsonWriter().add("id", id).take(), context,
             ServiceRules::record<AuthApplyment>(std::move(done), ErrorBar::messageAsTitle()));
}

void AuthService::save(const AuthApplyment &application, QObject *context,
                       Done<std::optional<AuthApplyment>> done) const
{
    postData(QStringLiteral("/auth/save"), application.toMap(), context,
             ServiceRules::raw<AuthApplyment>(std::move(done)));
}

void AuthService::submit(const QString &id, QObject *context, Done<std::optional<AuthApplyment>> done) const
{
    postData(QStringLiteral("/auth/submit"), JsonWriter().add("id", id).take(), context,
             ServiceRules::record<AuthApplyment>(std::move(done), ErrorBar::messageAsTitle()));
}

void AuthService::saveAndSubmit(const AuthApplyment &application, QObject *context,
                                Done<std::optional<AuthApplyment>> done) const
{
    const QString id = application.id;
    QPointer<QObject> guard(context);
    save(application, context,
         [guard, id, done = std::move(done)](std::optional<AuthApplyment> saved, const CallStatus &status) {
             // A form the backend did not take must not go to review as it
             // stood before.
             if (!status.ok()) {
                 ErrorBar::messageAsTitle().show(status.message);
                 done(std::nullopt, status);
                 return;
             }
             if (!guard)
                 return;
             AuthService().submit(saved ? saved->id : id, guard, done);
         });
}

void AuthService::getOcrCard(const QString &imageKey, QObject *context, Done<std::optional<Json>> done) const
{
    getData(QStringLiteral("/auth/ocr/card"), JsonWriter().add("imageUrl", imageKey).take(), context,
            ServiceRules::raw<Json>(AnswerReader::object(), std::move(done)));
}

void AuthService::getOcrLicense(const QString &imageKey, QObject *context, Done<std::optional<Json>> done) const
{
    getData(QStringLiteral("/auth/ocr/license"), JsonWriter().add("imageUrl", imageKey).take(), context,
            ServiceRules::raw<Json>(AnswerReader::object(), std::move(done)));
}

} // namespace vantrel
