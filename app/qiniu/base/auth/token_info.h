#pragma once

#include "qiniu/base/auth/put_policy.h"

#include <optional>

namespace vantrel {

// What an upload token says: its access key and, in an upload token, the put policy.
struct TokenInfo
{
    QString accessKey;
    std::optional<PutPolicy> putPolicy;
};

} // namespace vantrel
