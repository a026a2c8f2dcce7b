#pragma once

#include "controller/main/permission_keys.h"
#include "model/plan.h"
#include "service/write.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace vantrel {

// The writes on one plan that the schedule's cards start: its state, its
// payment and its deletion, with or without the bound project. Each tests
// "managePlan" first (without it "抱歉：" and the sentence on the refusal
// context, and nothing is sent); the write waits behind the loading dialog,
// tells its failures and has the plans read again ("planUpdated"); a
// deleted project is announced with "projectDeleted". Callbacks run while
// `context` lives.
class PlanWrites
{
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;

    PlanWrites(QWidget *refusalContext, QObject *context, PermissionTest allowed);

    // "managePlan", told on the refusal context when missing.
    bool mayChange() const;
    // "manageProject", for a project made from the plan; nothing is told.
    bool mayCreateProject() const;

    // The state (`payment` false) or the payment state; `done` hears how
    // the write ended (Refused at once without the right).
    void changeStatus(qint64 planId, bool payment, int status, std::function<void(WriteEnding)> done = {}) const;
    // Action 1 deletes the plan alone, 2 the bound project with it.
    void deletePlan(const Plan &plan, int action) const;

private:
    QPointer<QWidget> _refusalContext;
    QPointer<QObject> _context;
    PermissionTest _allowed;
};

} // namespace vantrel
