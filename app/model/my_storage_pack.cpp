/*
 * Builds a held pack from its JSON object.
 */
#include "model/my_storage_pack.h"

#include "model/json_reader.h"

namespace vantrel {

MyStoragePack MyStoragePack::fromJson(const Json &json)
{
    const JsonReader r(json);
    MyStoragePack p;
    p.id = r.integer("id");
    r.numericText("startTime"); // checked, not kept
    // Must be a decimal integer written as text: "1700" is accepted, the bare number 1700 throws.
    p.endTime = r.numericText("endTime");
    p.pack = r.record<StoragePack>("pack");
    return p;
}

} // namespace vantrel
