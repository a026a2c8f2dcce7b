/*
 * Reads a record variant without copying it, so the results point into the record and must not
 * outlive it.
 */
#include "controller/photo/photo_record.h"

namespace vantrel {

const ProjectPhoto &photoOf(const PhotoRecord &record)
{
    return std::visit([](const auto &photo) -> const ProjectPhoto & { return photo; }, record);
}

const PhotoDraft *draftOf(const PhotoRecord &record)
{
    return std::get_if<PhotoDraft>(&record);
}

} // namespace vantrel
