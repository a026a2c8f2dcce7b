#pragma once

#include "model/photo.h"

#include <QtGlobal>

namespace vantrel {

// A sample photo of a package or a portfolio. Its EXIF text is checked but
// not kept.
class ShowcasePhoto : public Photo
{
public:
    qint64 orderNum = 0; // position among the owner's photos

protected:
    void readShowcasePhoto(const JsonReader &r);
};

} // namespace vantrel
