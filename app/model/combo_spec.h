#pragma once

#include "model/combo_spec_val.h"
#include "model/json.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vantrel {

// An option group that the studio may pick for multi-option
// packages. Option groups are equal when their titles are.
class ComboSpec
{
public:
    QList<ComboSpecVal> values;
    qint64 id = 0;
    QString title;
    QString desc;
    qint64 isSystem = 0;     // 1: built into the backend
    qint64 isPhotoCount = 0; // 1: the values are photo counts

    static ComboSpec fromJson(const Json &json);

    friend bool operator==(const ComboSpec &a, const ComboSpec &b) { return a.title == b.title; }
};

size_t qHash(const ComboSpec &spec, size_t seed = 0);

} // namespace vantrel
