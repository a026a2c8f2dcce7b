#pragma once

#include "model/json.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// The criteria of the customer list and search, owned by the list
// controller that edits them. Days are the epoch ms of local midnights; the
// list criteria hold dictionary entry ids (genders: 0 not stated, 1, 2).
class CustomerSearchDTO
{
public:
    qint64 offset = 0; // passed to the methods by the caller, never in the query
    std::optional<qint64> countSort;  // 1 ascending, -1 descending
    std::optional<qint64> amountSort; // 1 ascending, -1 descending
    QList<qint64> ids;
    std::optional<QString> nickname;
    std::optional<QString> mobileNum;
    QList<qint64> genders;
    std::optional<qint64> enterTimeBegin;
    std::optional<qint64> enterTimeEnd;
    QList<qint64> sourceChannels;
    std::optional<qint64> birthdayTimeBegin;
    std::optional<qint64> birthdayTimeEnd;
    QList<qint64> colorMarks;
    QList<qint64> vipLevels;
    QList<qint64> tags;
    QList<qint64> consumeTypes;

    // Every criterion but the offset, absent ones as null.
    Json toJson() const;
    QString toString() const;
};

} // namespace vantrel
