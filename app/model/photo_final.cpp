#include "model/photo_final.h"

#include "model/json_reader.h"

namespace vantrel {

PhotoFinal PhotoFinal::fromJson(const Json &json)
{
    const JsonReader r(json);
    PhotoFinal p;
    p.readProjectPhoto(r);
    p.remark = r.optText("remark");
    return p;
}

} // namespace vantrel
