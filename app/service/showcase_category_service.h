#pragma once

#include "model/json_writer.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The first-level categories of packages or of portfolios, which the
// backend serves path for path under two roots. `Paths` names the record
// and the root: `using Record = ...; static QString root();`.
template <class Paths> class ShowcaseCategoryService : public BaseService
{
public:
    using Category = typename Paths::Record;

    void getList(QObject *context, Done<QList<Category>> done) const
    {
        getData(path("/list"), Json::object(), context, ServiceRules::list<Category>(std::move(done)));
    }

    // Creates a category; `cover` is the object key of an uploaded image.
    // Creates a record: not repeated after a time-out.
    void create(const QString &title, const std::optional<QString> &cover, QObject *context,
                Done<std::optional<Category>> done) const
    {
        postData(path("/create"), JsonWriter().add("title", title).addIfPresent("cover", cover).take(), context,
                 ServiceRules::record<Category>(std::move(done)), CallForms::once());
    }

    void update(qint64 id, const QString &title, const std::optional<QString> &cover, QObject *context,
                Done<std::optional<Category>> done) const
    {
        postData(path("/update"),
                 JsonWriter().add("id", id).add("title", title).addIfPresent("cover", cover).take(), context,
                 ServiceRules::record<Category>(std::move(done)));
    }

    void remove(qint64 id, QObject *context, Done<bool> done) const
    {
        postData(path("/remove"), JsonWriter().add("id", id).take(), context, ServiceRules::flag(std::move(done)));
    }

    // `oldId` the moved category, `newId` the one that stood where it was dropped.
    void reorder(qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const
    {
        postData(path("/reorder"), JsonWriter().add("oldId", oldId).add("newId", newId).take(), context,
                 ServiceRules::flag(std::move(done)));
    }

private:
    static QString path(const char *tail) { return Paths::root() + QLatin1String(tail); }
};

} // namespace vantrel
