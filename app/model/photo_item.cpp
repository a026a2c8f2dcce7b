/*
 * Duplicates a photo record into a separately owned object marked as a copy.
 */
#include "model/photo_item.h"

namespace vantrel {

std::shared_ptr<PhotoItem> PhotoItem::copyWith() const
{
    auto copy = std::make_shared<PhotoItem>(*this);
    copy->isCopy = true;
    return copy;
}

} // namespace vantrel
