/*
 * Fills the fields common to first-level categories, either from values given in code or through a
 * reader that a derived class passes in.
 */
#include "model/showcase_category.h"

#include "model/json_reader.h"

namespace vantrel {

// The parameters run count, id, orderNum, unlike the fields; swapped integers would still compile.
ShowcaseCategory::ShowcaseCategory(qint64 count, qint64 id, qint64 orderNum, const QString &title,
                                   std::optional<QString> cover)
    : id(id)
    , title(title)
    , cover(std::move(cover))
    , count(count)
    , orderNum(orderNum)
{
}

void ShowcaseCategory::readShowcaseCategory(const JsonReader &r)
{
    id = r.integer("id");
    r.integer("photogId"); // checked, not kept
    title = r.shortText("title");
    cover = r.optText("cover");
    count = r.count("count");
    orderNum = r.integer("orderNum");
}

} // namespace vantrel
