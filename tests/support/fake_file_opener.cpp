/*
 * Notes each path and reports success without starting anything.
 */
#include "support/fake_file_opener.h"

namespace vantrel {

bool FakeFileOpener::launch(const QString &absolutePath)
{
    _opened << absolutePath;
    return true;
}

} // namespace vantrel
