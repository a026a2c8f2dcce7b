#pragma once

#include "model/combo_spec_val.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QString>

#include <optional>

namespace vantrel {

// The values of one package option group. A value is named by its
// option group and its text; a failed write shows the backend's message as
// the bar's title.
class ComboSpecValService : public BaseService
{
public:
    // A new value without `id` (not repeated after a time-out: the HTTP base
    // never sends a POST twice once it may have reached the backend), or the
    // new text of an existing one.
    void save(qint64 specId, const QString &content, std::optional<qint64> id, QObject *context,
              Done<std::optional<ComboSpecVal>> done) const;
    // The boolean in the data of a success (false without a bar).
    void remove(qint64 specId, const QString &content, QObject *context, Done<bool> done) const;
};

} // namespace vantrel
