/*
 * Builds the two kind descriptions as function-local statics, made on first call and handed out by
 * reference, so every caller shares the same two objects for the program's run.
 */
#include "routes/showcase_kind.h"

#include "staff_key.h"

namespace vantrel::standin {

const ShowcaseKind &ShowcaseKind::combo()
{
    static const ShowcaseKind kind{"combo", "/combo", "/photo/combo", "comboId", StaffKey::viewCombo,
                                   StaffKey::manageCombo, "套系不存在"};
    return kind;
}

const ShowcaseKind &ShowcaseKind::portfolio()
{
    static const ShowcaseKind kind{"portfolio", "/portfolio", "/photo/port", "portId", StaffKey::viewPortfolio,
                                   StaffKey::managePortfolio, "作品不存在"};
    return kind;
}

} // namespace vantrel::standin
