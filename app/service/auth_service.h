#pragma once

#include "model/auth_applyment.h"
#include "model/json.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QString>

#include <optional>

namespace vantrel {

// The studio's application to become a payment sub-merchant: read the
// latest, start a new one, save the form, submit it, and read an identity
// card or business licence from an uploaded photo.
class AuthService : public BaseService
{
public:
    // The latest application; no value when the studio has none.
    void getLastInfo(QObject *context, Done<std::optional<AuthApplyment>> done) const;
    // A new application that replaces the given one. Not repeated after a
    // time-out: the HTTP base never sends a POST twice once it may have
    // reached the backend.
    void newApply(const QString &id, QObject *context, Done<std::optional<AuthApplyment>> done) const;
    // Every field of the form, those without a value as "null"; the record as
    // stored, or no value. Shows nothing.
    void save(const AuthApplyment &application, QObject *context, Done<std::optional<AuthApplyment>> done) const;
    void submit(const QString &id, QObject *context, Done<std::optional<AuthApplyment>> done) const;
    // Saves the form and submits what was saved. When the save fails nothing
    // is submitted: the save's message shows as the bar's title and the
    // status is the save's.
    void saveAndSubmit(const AuthApplyment &application, QObject *context,
                       Done<std::optional<AuthApplyment>> done) const;
    // Recognition of an uploaded photo by its object key: the answer's object
    // as it came, or no value.
    void getOcrCard(const QString &imageKey, QObject *context, Done<std::optional<Json>> done) const;
    void getOcrLicense(const QString &imageKey, QObject *context, Done<std::optional<Json>> done) const;
};

} // namespace vantrel
