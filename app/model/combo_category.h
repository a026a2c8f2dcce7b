#pragma once

#include "model/combo_tag.h"
#include "model/json.h"
#include "model/showcase_category.h"

#include <QList>

namespace vantrel {

// A first-level category of packages. `tags` is not in its JSON: it starts
// empty and the screens fill it with the tags of the category.
class ComboCategory : public ShowcaseCategory
{
public:
    using ShowcaseCategory::ShowcaseCategory;

    QList<ComboTag> tags;

    static ComboCategory fromJson(const Json &json);
};

} // namespace vantrel
