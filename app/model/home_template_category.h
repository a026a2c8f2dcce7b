#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// The category of a home page template.
class HomeTemplateCategory
{
public:
    qint64 id = 0;
    QString title;

    static HomeTemplateCategory fromJson(const Json &json);
};

} // namespace vantrel
