#pragma once

#include "model/combo_spec.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The studio's option group names for multi-option packages. A
// failed write shows the backend's message as the bar's title.
class ComboSpecService : public BaseService
{
public:
    void getList(QObject *context, Done<QList<ComboSpec>> done) const;
    // A new option group without `id` (not repeated after a time-out), or
    // the new name of an existing one. True only for a success
    // that carries data; a success without data answers false, without a bar.
    void save(const QString &title, std::optional<qint64> id, QObject *context, Done<bool> done) const;
    // The boolean in the data of a success (false without a bar).
    void remove(qint64 id, QObject *context, Done<bool> done) const;
};

} // namespace vantrel
