/*
 * Loads the shared watermark presets for derived settings classes; the three watermark values may
 * be absent, the capture status goes through the plain integer reader.
 */
#include "model/showcase_setting.h"

#include "model/json_reader.h"

namespace vantrel {

void ShowcaseSetting::readShowcaseSetting(const JsonReader &r)
{
    r.integer("photogId"); // checked, not kept
    watermark = r.optText("watermark");
    watermarkType = r.optInteger("watermarkType");
    watermarkOpacity = r.optInteger("watermarkOpacity");
    statusCapture = r.integer("statusCapture");
}

} // namespace vantrel
