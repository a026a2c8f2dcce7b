/*
 * Reads a settings preset from JSON, partly through the inherited picking reader.
 */
#include "model/project_setting.h"

#include "model/json_reader.h"

namespace vantrel {

ProjectSetting ProjectSetting::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectSetting s;
    s.id = r.integer("id");
    r.integer("photogId"); // checked, not kept
    s.title = r.shortText("title");
    s.watermarkType = r.optInteger("watermarkType");
    s.watermarkOpacity = r.optInteger("watermarkOpacity");
    // Fills the inherited picking fields; it stands between the watermark keys and the flags to
    // keep the reads in one forward pass over the keys.
    s.readPickingSettings(r);
    s.isDefault = r.integer("isDefault");
    s.pwdCheck = r.integer("pwdCheck");
    s.timeLimitDays = r.optInteger("timeLimitDays");
    return s;
}

} // namespace vantrel
