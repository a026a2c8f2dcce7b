#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

class JsonReader;

// What every stored photo has, under the same names in every photo record,
// so that the galleries can show any of them through one reference. The
// object key in `url` carries the pixel size ("<w>x<h>" between two "-").
class Photo
{
public:
    qint64 id = 0;
    QString url;
    QString originalName; // the file name at upload
    qint64 size = 0;      // bytes
    qint64 uploadTime = 0;

protected:
    void readPhoto(const JsonReader &r);
    // "url", "originalName" and "size", for a record whose other keys come
    // in another order.
    void readImage(const JsonReader &r);
};

} // namespace vantrel
