#pragma once

#include "model/combo_category.h"
#include "service/showcase_category_service.h"

#include <QString>

namespace vantrel {

struct ComboCategoryPaths
{
    using Record = ComboCategory;
    static QString root();
    static const ShowcaseFilingWrites &writes();
};

// The studio's package categories; the pane's "全部套系" entry (id 0) is made in code.
class ComboCategoryService : public ShowcaseCategoryService<ComboCategoryPaths>
{
};

} // namespace vantrel
