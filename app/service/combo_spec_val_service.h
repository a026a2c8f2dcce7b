#pragma once

#include "model/combo_spec_val.h"
#include "service/base_service.h"
#include "service/call_status.h"

#include <QString>

#include <optional>

namespace vantrel {

// The values of one package option group. A value is named by its
// option group and its text; a refused write shows the backend's reason as
// the bar's text.
class ComboSpecValService : public BaseService
{
public:
    // A new value without `id` (one of unknown outcome is looked for in its
    // option group before it is sent again), or the new text of an existing
    // one.
    void save(qint64 specId, const QString &content, std::optional<qint64> id, QObject *context,
              WriteDone<ComboSpecVal> done) const;
    void remove(qint64 specId, const QString &content, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
