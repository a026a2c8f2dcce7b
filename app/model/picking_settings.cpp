/*
 * Fills the settings block that projects and presets have in common, using a reader the caller
 * already holds. The settings therefore sit beside the caller's own keys in the same JSON object
 * rather than in a nested one. `ProjectBase::readProjectBase` is one such caller.
 */
#include "model/picking_settings.h"

#include "model/json_reader.h"

namespace vantrel {

void PickingSettings::readPickingSettings(const JsonReader &r)
{
    watermark = r.optText("watermark");
    statusCapture = r.integer("statusCapture");
    statusRemark = r.integer("statusRemark");
    tagsNew = r.list<ProjectSettingTag>("tagsNew");
    statusTags = r.integer("statusTags");
    basicServiceNum = r.optCount("basicServiceNum");
    packMultiple = r.integer("packMultiple");
    addServiceType = r.optInteger("addServiceType");
    // Kept as text, unlike the other prices here, which are read as integers.
    addServicePrice = r.optText("addServicePrice");
    downEnable = r.integer("downEnable");
    // The fallbacks repeat the initial values in the class; change both together, or objects read
    // from JSON and fresh ones will disagree.
    negativeDnWay = r.integerOr("negativeDnWay", 1);
    negativeDnLimit = r.integerOr("negativeDnLimit", 1);
    negativeDnCount = r.optCount("negativeDnCount");
    negativeDnPhotoPrice = r.optInteger("negativeDnPhotoPrice");
    music = r.optText("music");
    negativePwd = r.optText("negativePwd");
    negativePrice = r.optInteger("negativePrice");
    finalPrice = r.optInteger("finalPrice");
    negativeDnWhichStatus = r.integer("negativeDnWhichStatus");
    finalDnWhichStatus = r.integer("finalDnWhichStatus");
    limit = r.optInteger("limit");
    timeLimitCheck = r.integer("timeLimitCheck");
    submitWho = r.integer("submitWho");
    canApplyOwner = r.integer("canApplyOwner");
    finalContrast = r.integer("finalContrast");
}

} // namespace vantrel
