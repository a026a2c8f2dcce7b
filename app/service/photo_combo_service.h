/*
 * Fits the generic showcase photo service to packages through a struct giving the record type,
 * root path and writes.
 */
#pragma once

#include "model/photo_combo.h"
#include "service/showcase_photo_service.h"

#include <QString>

namespace vantrel {

struct PhotoComboPaths
{
    using Record = PhotoCombo;
    static QString root();
    static const ShowcasePhotoWrites &writes();
};

// A package's sample photos.
class PhotoComboService : public ShowcasePhotoService<PhotoComboPaths>
{
};

} // namespace vantrel
