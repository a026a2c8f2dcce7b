#pragma once

#include "model/combo_spec.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The studio's option group names for multi-option packages. A refused
// write shows the backend's reason as the bar's text.
class ComboSpecService : public BaseService
{
public:
    void getList(QObject *context, Done<QList<ComboSpec>> done) const;
    // A new option group without `id` (one of unknown outcome is looked for
    // by its name before it is sent again), or the new name of an existing
    // one.
    void save(const QString &title, std::optional<qint64> id, QObject *context, WriteDone<> done) const;
    void remove(qint64 id, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
