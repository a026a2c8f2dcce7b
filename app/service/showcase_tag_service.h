#pragma once

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/service_rules.h"
#include "service/showcase_filing_writes.h"
#include "service/write.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The writes of one kind's tags, declared once in the kind's source with
// `declare<Service>(root)`. They touch "showcaseTagChanged": the category
// dialog and the panes' chips read the tags again. A new tag is found by
// its category and title, a renamed one by its id and new title;
// "标签不存在" refuses what is gone already.
struct ShowcaseTagWrites
{
    template <class Service> static ShowcaseFilingWrites declare(const QString &root)
    {
        return ShowcaseFilingWrites::declare<Service>(
            root, Events::showcaseTagChanged, {QStringLiteral("cid"), QStringLiteral("title")},
            QStringLiteral("标签不存在"), [](const auto &tag, const Json &sent, bool change) {
                const JsonReader r(sent);
                return tag.title == r.textOr("title", QString()).trimmed()
                       && (change ? tag.id == r.integerOr("id", 0) : tag.categoryId == r.integerOr("cid", 0));
            });
    }
};

// The second-level tags of packages or of portfolios, each under one
// category. `Paths` names the record, the root and the declared writes, as
// for the categories.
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

    // Creates a tag in the category.
    void create(qint64 cid, const QString &title, QObject *context, WriteDone<Tag> done) const
    {
        write<Tag>(Paths::writes().create, JsonWriter().add("cid", cid).add("title", title).take(), context,
                   std::move(done));
    }

    void update(qint64 id, const QString &title, QObject *context, WriteDone<Tag> done) const
    {
        write<Tag>(Paths::writes().update, JsonWriter().add("id", id).add("title", title).take(), context,
                   std::move(done));
    }

    void remove(qint64 id, QObject *context, WriteDone<> done) const
    {
        write(Paths::writes().remove, JsonWriter().add("id", id).take(), context, std::move(done));
    }

    void reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
    {
        write(Paths::writes().reorder, JsonWriter().add("oldId", oldId).add("newId", newId).take(), context,
              std::move(done));
    }

private:
    static QString path(const char *tail) { return Paths::root() + QLatin1String(tail); }
};

} // namespace vantrel
