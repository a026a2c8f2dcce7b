#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A staff member (or the studio's main account) on a plan. Two participants
// are equal when `staffId` and `isMain` are; the plan editor finds and
// removes participants by that.
class PlanParticipant
{
public:
    std::optional<qint64> planId; // never filled; written as null
    qint64 staffId = 0;           // read from "id"; the main account's own id for it
    QString avatar;
    QString nickname;
    QString mobileNum;
    qint64 isHead = 0; // 1: in charge of the plan
    qint64 isMain = 0; // 1: the studio's main account
    std::optional<QString> roles; // filled by the plan editor for display

    static PlanParticipant fromJson(const Json &json);
    // {"planId", "staffId", "isMain", "isHead"}
    Json toJson() const;

    friend bool operator==(const PlanParticipant &a, const PlanParticipant &b)
    {
        return a.staffId == b.staffId && a.isMain == b.isMain;
    }
};

size_t qHash(const PlanParticipant &participant, size_t seed = 0);

} // namespace vantrel
