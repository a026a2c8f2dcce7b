/*
 * Reads, writes and copies a picking tag, keeping a missing count apart from a count of 0.
 */
#include "model/project_setting_tag.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

ProjectSettingTag ProjectSettingTag::copyWith(std::optional<QString> newName, std::optional<qint64> newCount) const
{
    ProjectSettingTag copy = *this;
    if (newName)
        copy.name = *newName;
    // No argument means keep: a tag with count 5 stays at 5, so a copy can replace a count but not
    // clear it.
    if (newCount)
        copy.count = newCount;
    return copy;
}

ProjectSettingTag ProjectSettingTag::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectSettingTag t;
    t.name = r.shortText("name");
    t.count = r.optCount("count");
    return t;
}

Json ProjectSettingTag::toJson() const
{
    return JsonWriter().add("name", name).addIfPresent("count", count).take();
}

} // namespace vantrel
