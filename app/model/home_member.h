#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A team member card of the mini-program home page.
class HomeMember
{
public:
    qint64 id = 0;
    QString name;
    QString title; // job title
    QString cover; // photo URL
    std::optional<QString> intro;

    static HomeMember fromJson(const Json &json);
};

} // namespace vantrel
