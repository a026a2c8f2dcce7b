#pragma once

namespace vantrel {

// The kinds of entries of a studio's customer dictionary.
enum class CustomerDataDicType : int {
    channel = 1,     // source channel
    consumeType = 2, // consumption type
    tag = 3,
    customField = 4,
    colorMark = 5,
    level = 6, // customer level
};

} // namespace vantrel
