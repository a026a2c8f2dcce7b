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

// The writes of one kind's categories, declared once in the kind's source
// with `declare<Service>(root)`. They touch "catChanged": the category
// dialog, the panes and the editors read the categories again. A new
// category is found by its title, a renamed one by its id, its new title and
// the cover sent; "分类不存在" refuses what is gone already.
struct ShowcaseCategoryWrites
{
    template <class Service> static ShowcaseFilingWrites declare(const QString &root)
    {
        return ShowcaseFilingWrites::declare<Service>(
            root, Events::catChanged, {QStringLiteral("title")}, QStringLiteral("分类不存在"),
            [](const auto &cat, const Json &sent, bool change) {
                const JsonReader r(sent);
                if (cat.title != r.textOr("title", QString()).trimmed())
                    return false;
                const std::optional<QString> cover = r.optText("cover");
                return !change
                       || (cat.id == r.integerOr("id", 0) && (!cover || (cat.cover && cat.cover->endsWith(*cover))));
            });
    }
};

// The first-level categories of packages or of portfolios, which the
// backend serves path for path under two roots. `Paths` names the record,
// the root and the kind's declared writes:
// `using Record = ...; static QString root(); static const ShowcaseFilingWrites &writes();`.
template <class Paths> class ShowcaseCategoryService : public BaseService
{
public:
    using Category = typename Paths::Record;

    void getList(QObject *context, Done<QList<Category>> done) const
    {
        getData(path("/list"), Json::object(), context, ServiceRules::list<Category>(std::move(done)));
    }

    // Creates a category; `cover` is the object key of an uploaded image.
    // The answer's data is the category made.
    void create(const QString &title, const std::optional<QString> &cover, QObject *context,
                WriteDone<Category> done) const
    {
        write<Category>(Paths::writes().create, JsonWriter().add("title", title).addIfPresent("cover", cover).take(),
                        context, std::move(done));
    }

    void update(qint64 id, const QString &title, const std::optional<QString> &cover, QObject *context,
                WriteDone<Category> done) const
    {
        write<Category>(Paths::writes().update,
                        JsonWriter().add("id", id).add("title", title).addIfPresent("cover", cover).take(), context,
                        std::move(done));
    }

    void remove(qint64 id, QObject *context, WriteDone<> done) const
    {
        write(Paths::writes().remove, JsonWriter().add("id", id).take(), context, std::move(done));
    }

    // `oldId` the moved category, `newId` the one that stood where it was dropped.
    void reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
    {
        write(Paths::writes().reorder, JsonWriter().add("oldId", oldId).add("newId", newId).take(), context,
              std::move(done));
    }

private:
    static QString path(const char *tail) { return Paths::root() + QLatin1String(tail); }
};

} // namespace vantrel
