/*
 * Builds the data of a group export from one JSON object, reading three arrays in turn; the first
 * one missing throws a RecordError with its key, so no partly filled result is returned.
 */
#include "service/project_group_export_data.h"

#include "model/json_reader.h"
#include "model/record_error.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

template <class T> QList<T> requiredList(const JsonReader &reader, const char *key)
{
    auto list = reader.optList<T>(key);
    // Tests for a missing value, not for an empty list.
    if (!list)
        throw RecordError(key, "required array missing");
    return std::move(*list);
}

} // namespace

ProjectGroupExportData ProjectGroupExportData::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectGroupExportData data;
    data.projectList = requiredList<ProjectOptional>(r, "projectList");
    data.orderList = requiredList<ProjectOrderOptional>(r, "orderList");
    data.selectedSimpleHasTagList = requiredList<PhotoDraftHasTags>(r, "selectedSimpleHasTagList");
    return data;
}

} // namespace vantrel
