#pragma once

#include "service/write.h"

#include <QString>

namespace vantrel {

// The success bar of a write ("已保存", "已删除"): shown only when the
// backend answered that it did it. Every other ending has been told by the
// write runner already (a refusal, an unknown outcome, the settling after a
// lost answer), so no screen tells one twice.
class DoneBar
{
public:
    // Shows the bar for Done; answers whether the backend holds the write
    // (done, or found so after a lost answer).
    static bool tell(WriteEnding ending, const QString &title, const QString &content = {});
};

} // namespace vantrel
