/*
 * Compares the prefix as exact text, so "+86" is sent although "86" is not.
 */
#include "service/mobile_prefix_param.h"

namespace vantrel {

JsonWriter &MobilePrefixParam::add(JsonWriter &writer, const QString &prefix)
{
    if (prefix == QLatin1String("86"))
        return writer;
    return writer.add("mobileNumPrefix", prefix);
}

} // namespace vantrel
