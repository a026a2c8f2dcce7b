#pragma once

#include "routes/route_helpers.h"
#include "routes/showcase_kind.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel::standin {

class Database;
struct CloudSettings;
struct RouteRequest;

// The showcase's rows as the application's records: `Combo` and
// `Portfolio` with their categories and tags, the short forms
// `ComboSimple` and `SimplePortfolio`, categories, tags, sample photos,
// variants, option groups and settings. Images are kept by object key and
// answered as addresses of this stand-in's CDN.
class ShowcaseRecords
{
public:
    using Json = nlohmann::ordered_json;

    ShowcaseRecords(const Database &db, const QString &cdnBase);
    // The CDN base as the request's client reaches this stand-in.
    static QString cdnBaseOf(const RouteRequest &request, const CloudSettings &cloud);

    // A stored key as an address; an address or "" unchanged.
    QString url(const QString &stored) const { return address(_cdnBase, stored); }
    // A stored key as its address under `cdnBase`; an address or nothing as it is.
    static QString address(const QString &cdnBase, const QString &stored);
    // What to store of a key or of an address of this CDN: the key.
    QString keyOf(const QString &keyOrUrl) const;

    // The item (`Combo` or `Portfolio`) of the studio; a discarded value
    // when there is none.
    Json item(const ShowcaseKind &kind, qint64 gid, qint64 id) const;
    struct Filter
    {
        qint64 catId = 0;
        qint64 tagId = 0;
        std::optional<qint64> status;
        qint64 offset = 0;
        qint64 limit = 20;
    };
    Json items(const ShowcaseKind &kind, qint64 gid, const Filter &filter) const;
    // `ComboSimple` or `SimplePortfolio`; discarded when there is none.
    Json simple(const ShowcaseKind &kind, qint64 gid, qint64 id) const;

    Json category(qint64 gid, qint64 id) const;
    Json categories(const ShowcaseKind &kind, qint64 gid) const;
    Json tag(qint64 gid, qint64 id) const;
    // The tags of the kind, of the given categories only when there are any.
    Json tags(const ShowcaseKind &kind, qint64 gid, const std::optional<QList<qint64>> &categoryIds) const;

    Json photo(const ShowcaseKind &kind, qint64 gid, qint64 id) const;
    Json photos(const ShowcaseKind &kind, qint64 gid, qint64 ownerId, qint64 offset, qint64 limit) const;

    Json skus(qint64 comboId) const;
    Json specs(qint64 gid) const;
    Json specValue(qint64 id) const;

    // `ComboSetting` or `PortfolioSetting`.
    Json setting(const ShowcaseKind &kind, qint64 gid) const;

    // The row of `table` with this id belongs to the studio (and the kind,
    // for the kind tables).
    bool owns(const char *table, const ShowcaseKind *kind, qint64 gid, qint64 id) const;

private:
    using Columns = RouteHelpers::Columns;
    Json withUrls(Json record) const;
    // "SELECT <columns> <rest>" with its values bound: the first row's
    // record (discarded when there is none), or every row's; with their
    // images as addresses where `urls`.
    Json _one(const Columns &columns, const QString &rest, const QVariantList &values, bool urls) const;
    Json _list(const Columns &columns, const QString &rest, const QVariantList &values, bool urls) const;

    const Database &_db;
    QString _cdnBase;
};

} // namespace vantrel::standin
