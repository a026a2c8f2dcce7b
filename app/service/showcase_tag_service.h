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

// The second-level tags of packages or of portfolios, each under one
// category. `Paths` names the record and the root, as for the categories.
template <class Paths> class ShowcaseTagService : public BaseService
{
public:
    using Tag = typename Paths::Record;

    // Every tag of the studio.
    void getList(QObject *context, Done<QList<Tag>> done) const
    {
        getData(path("/list"), Json::object(), context, ServiceRules::list<Tag>(std::move(done)));
    }

    void getListByCat(qint64 cid, QObject *context, Done<QList<Tag>> done) const
    {
        getData(path("/list/cat"), JsonWriter().add("cid", cid).take(), context,
                ServiceRules::list<Tag>(std::move(done)));
    }

    void getListByCats(const QList<qint64> &cids, QObject *context, Done<QList<Tag>> done) const
    {
        getData(path("/list/cats"), JsonWriter().add("cids", ServiceRules::joinIds(cids)).take(), context,
                ServiceRules::list<Tag>(std::move(done)));
    }

    // Creates a tag in the category: not repeated after a time-out.
    void create(qint64 cid, const QString &title, QObject *context, Done<std::optional<Tag>> done) const
    {
        postData(path("/create"), JsonWriter().add("cid", cid).add("title", title).take(), context,
                 ServiceRules::record<Tag>(std::move(done)), CallForms::once());
    }

    void update(qint64 id, const QString &title, QObject *context, Done<std::optional<Tag>> done) const
    {
        postData(path("/update"), JsonWriter().add("id", id).add("title", title).take(), context,
                 ServiceRules::record<Tag>(std::move(done)));
    }

    void remove(qint64 id, QObject *context, Done<bool> done) const
    {
        postData(path("/remove"), JsonWriter().add("id", id).take(), context, ServiceRules::flag(std::move(done)));
    }

    void reorder(qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const
    {
        postData(path("/reorder"), JsonWriter().add("oldId", oldId).add("newId", newId).take(), context,
                 ServiceRules::flag(std::move(done)));
    }

private:
    static QString path(const char *tail) { return Paths::root() + QLatin1String(tail); }
};

} // namespace vantrel
