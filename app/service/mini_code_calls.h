#pragma once

#include "model/json.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// What the mini-program code reads of packages and portfolios share: the
// form {"width": 375, <key>: <value>} and the `raw` reading of the data URI
// text ("data:image/png;base64,…"), whatever the code of the answer.
class MiniCodeCalls
{
public:
    static constexpr qint64 kWidth = 375;

    static Json form(const char *key, qint64 value);
    static BaseService::Callback rule(Done<std::optional<QString>> done);
};

} // namespace vantrel
