/*
 * Fits the shared showcase photo service to portfolio photos by naming their record type, root
 * path and writes.
 */
#pragma once

#include "model/photo_port.h"
#include "service/showcase_photo_service.h"

#include <QString>

namespace vantrel {

struct PhotoPortPaths
{
    using Record = PhotoPort;
    static QString root();
    static const ShowcasePhotoWrites &writes();
};

// A portfolio's photos.
class PhotoPortService : public ShowcasePhotoService<PhotoPortPaths>
{
};

} // namespace vantrel
