/*
 * Gives the shared category service its root path for package categories, and the write
 * declarations built once from that same path.
 */
#include "service/combo_category_service.h"

namespace vantrel {

namespace {

const ShowcaseFilingWrites kComboCategoryWrites =
    ShowcaseCategoryWrites::declare<ComboCategoryService>(QStringLiteral("/combo/category"));

} // namespace

QString ComboCategoryPaths::root()
{
    return QStringLiteral("/combo/category");
}

const ShowcaseFilingWrites &ComboCategoryPaths::writes()
{
    return kComboCategoryWrites;
}

} // namespace vantrel
