#pragma once

// The JSON value type of every record: objects keep their keys in the order
// they were written, and integers and reals stay apart as the text wrote them.
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

using Json = nlohmann::ordered_json;

} // namespace vantrel
