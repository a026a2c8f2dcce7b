#pragma once

#include "model/auth_applyment.h"
#include "model/json.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/write.h"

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
    // The writes (write.h) announce "authUpdated" once they have ended.
    // A new application that replaces the given one: looked for (a draft
    // newer than it) before it is sent again after a lost answer. A refusal
    // shows the backend's message alone.
    void newApply(const QString &id, QObject *context, WriteDone<AuthApplyment> done) const;
    // Every field of the form, those without a value as "null"; the record as
    // stored. A form without an id starts the studio's draft: after a lost
    // answer it is looked for before it is sent again. `save` is a save the
    // user asked for (behind the wait); `saveAsTyped` one the form makes as
    // it is filled in: no wait, and a lost answer is the form's to tell.
    void save(const AuthApplyment &application, QObject *context, WriteDone<AuthApplyment> done) const;
    void saveAsTyped(const AuthApplyment &application, QObject *context, WriteDone<AuthApplyment> done) const;
    // A submission of unknown outcome is checked in a fresh read; "already
    // submitted" is done.
    void submit(const QString &id, QObject *context, WriteDone<AuthApplyment> done) const;
    // Saves the form and submits what was saved. When the save is not
    // carried out nothing is submitted, and the ending is the save's.
    void saveAndSubmit(const AuthApplyment &application, QObject *context, WriteDone<AuthApplyment> done) const;
    // Recognition of an uploaded photo by its object key: the answer's object
    // as it came, or no value.
    void getOcrCard(const QString &imageKey, QObject *context, Done<std::optional<Json>> done) const;
    void getOcrLicense(const QString &imageKey, QObject *context, Done<std::optional<Json>> done) const;
};

} // namespace vantrel
