#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One consumption of a customer.
class CustomerConsumeRecord
{
public:
    std::optional<qint64> id;
    std::optional<QString> title;
    std::optional<qint64> consumeWay; // 2: entered by hand (only those can be deleted)
    std::optional<qint64> consumeType;
    std::optional<QString> consumeTypeName;
    std::optional<qint64> amount; // cents
    std::optional<qint64> consumeTime;
    std::optional<qint64> updateTime;

    // Makes the record ready for the next entry: id 0, everything else absent.
    void reset();

    static CustomerConsumeRecord fromJson(const Json &json);
    Json toJson() const;
    QString toString() const;

private:
    template <class Sink> void putFields(Sink &sink) const;
};

} // namespace vantrel
