/*
 * Builds the package presets: the inherited part first, then the two payment fields, through one
 * reader.
 */
#include "model/combo_setting.h"

#include "model/json_reader.h"

namespace vantrel {

ComboSetting ComboSetting::fromJson(const Json &json)
{
    const JsonReader r(json);
    ComboSetting s;
    s.readShowcaseSetting(r);
    s.needPay = r.integer("needPay");
    s.payRate = r.optInteger("payRate");
    return s;
}

} // namespace vantrel
