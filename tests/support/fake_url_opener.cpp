/*
 * Notes each address and reports success without opening it.
 */
#include "support/fake_url_opener.h"

namespace vantrel {

bool FakeUrlOpener::launch(const QUrl &url)
{
    _opened << url;
    return true;
}

} // namespace vantrel
