#pragma once

#include "service/write.h"

#include <QString>

namespace vantrel {

// What a screen tells of a write's ending itself: the success bar, only for
// a write the backend answered it carried out. A write settled by a fresh
// read, refused, not arrived or of unknown outcome was told by the runner's
// bars (write_runner.h), and no success is claimed for it.
class WriteTold
{
public:
    static void success(WriteEnding ending, const QString &text);
};

} // namespace vantrel
