#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One entry of the studio's customer dictionary, and also the carrier of a
// custom field's value inside a customer ("value").
class CustomerDataDic
{
public:
    std::optional<qint64> id;
    std::optional<qint64> type; // see CustomerDataDicType
    std::optional<QString> name;
    std::optional<QString> form; // custom fields: "string", "text" or "address"
    std::optional<qint64> sortNo;
    std::optional<qint64> isUse;
    std::optional<qint64> isShow;
    std::optional<qint64> isDeleted;
    std::optional<QString> value;

    static CustomerDataDic fromJson(const Json &json);
    // "id" is written as its decimal text.
    Json toJson() const;
    QString toString() const;

private:
    // The fields in order, for the writer and the diagnostic text alike.
    template <class Sink> void putFields(Sink &sink) const;
};

} // namespace vantrel
