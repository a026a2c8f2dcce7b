/*
 * Reads a storage pack from JSON, taking the capacity through the reader for non-negative numbers.
 */
#include "model/storage_pack.h"

#include "model/json_reader.h"

namespace vantrel {

StoragePack StoragePack::fromJson(const Json &json)
{
    const JsonReader r(json);
    StoragePack p;
    p.id = r.integer("id");
    p.title = r.shortText("title");
    p.storage = r.nonNegative("storage");
    return p;
}

} // namespace vantrel
