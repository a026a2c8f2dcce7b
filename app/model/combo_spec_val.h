#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// One value of a package option group. Values are equal when their
// contents are.
class ComboSpecVal
{
public:
    qint64 id = 0;
    qint64 specId = 0;
    QString content;

    static ComboSpecVal fromJson(const Json &json);

    friend bool operator==(const ComboSpecVal &a, const ComboSpecVal &b) { return a.content == b.content; }
};

size_t qHash(const ComboSpecVal &value, size_t seed = 0);

} // namespace vantrel
