/*
 * Fits the shared tag service template to portfolio tags by supplying the record type, root path
 * and writes.
 */
#pragma once

#include "model/portfolio_tag.h"
#include "service/showcase_tag_service.h"

#include <QString>

namespace vantrel {

struct PortfolioTagPaths
{
    using Record = PortfolioTag;
    static QString root();
    static const ShowcaseFilingWrites &writes();
};

// The studio's portfolio tags.
class PortfolioTagService : public ShowcaseTagService<PortfolioTagPaths>
{
};

} // namespace vantrel
