#pragma once

#include "model/json.h"

#include <QtGlobal>

namespace vantrel {

// Whether the studio gets message reminders through the WeChat official
// account. Screens treat an absent one like one with reminders off.
class PhotogMp
{
public:
    qint64 msgOpen = 0; // 1: reminders on; anything else off

    static PhotogMp fromJson(const Json &json);
};

} // namespace vantrel
