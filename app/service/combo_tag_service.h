/*
 * Binds the shared tag service to package tags by giving it the record type, root path and writes.
 */
#pragma once

#include "model/combo_tag.h"
#include "service/showcase_tag_service.h"

#include <QString>

namespace vantrel {

struct ComboTagPaths
{
    using Record = ComboTag;
    static QString root();
    static const ShowcaseFilingWrites &writes();
};

// The studio's package tags.
class ComboTagService : public ShowcaseTagService<ComboTagPaths>
{
};

} // namespace vantrel
