/*
 * Supplies the package tags' root path and write declarations to the shared tag service, which
 * brings the methods.
 */
#include "service/combo_tag_service.h"

namespace vantrel {

namespace {

const ShowcaseFilingWrites kComboTagWrites = ShowcaseTagWrites::declare<ComboTagService>(QStringLiteral("/combo/tag"));

} // namespace

QString ComboTagPaths::root()
{
    return QStringLiteral("/combo/tag");
}

const ShowcaseFilingWrites &ComboTagPaths::writes()
{
    return kComboTagWrites;
}

} // namespace vantrel
