#pragma once

#include "qiniu/base/auth/put_policy.h"

namespace vantrel {

// An upload token taken apart: the access key and its put policy.
struct UpTokenInfo
{
    QString accessKey;
    PutPolicy putPolicy;
};

} // namespace vantrel
