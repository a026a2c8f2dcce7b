/*
 * Reads showcase rows and turns them into JSON records. Column lists pair each JSON field with its
 * SQL expression, and the private _one and _list use a list both to write the SELECT and to
 * convert its result. The public methods mostly add the FROM part, with its table alias, and the
 * values to bind. Images stay as object keys in the tables and become addresses on the way out
 * through withUrls. The only state is the database reference and the CDN base, and setting() is
 * the one reader that may also insert a row.
 */
#include "routes/showcase_records.h"

#include "cloud_settings.h"
#include "database.h"
#include "route_request.h"
#include "routes/route_helpers.h"

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;
using Kind = RouteHelpers::Kind;
using Columns = RouteHelpers::Columns;

using Column = RouteHelpers::Column;

// The item record (`Combo` or `Portfolio`): the fields both kinds have, in
// their order, with the package's own fields in their places.
Columns showcaseItemColumns(bool combo)
{
    // The order of the calls below is the field order of the record, as ordered_json keeps
    // insertion order. Each expression uses the alias i, so a query taking this list must name its
    // table showcase_items i.
    Columns columns;
    const auto add = [&columns](std::initializer_list<Column> more) { columns += Columns(more); };
    // Appends nothing for a portfolio, so its list simply closes up: photogId is followed by
    // cover, where a combo has isMultiple between them.
    const auto comboOnly = [&add, combo](std::initializer_list<Column> more) {
        if (combo)
            add(more);
    };
    add({{"id", "i.id"}, {"photogId", "i.gid"}});
    comboOnly({{"isMultiple", "i.is_multiple"}});
    add({{"cover", "i.cover", Kind::Text}, {"title", "i.title", Kind::Text}});
    comboOnly({{"price", "i.price"}, {"priceDiscuss", "i.price_discuss"}});
    add({{"desc", "i.\"desc\"", Kind::Text}});
    comboOnly({
        {"tips", "i.tips", Kind::Text},
        {"time", "i.hours"},
        {"duration", "i.duration", Kind::Text},
        {"address", "i.address", Kind::Text},
    });
    // Both values are worked out per item from its photo rows. SUM over no rows is NULL, so
    // COALESCE makes the size of an item without photos 0.
    add({
        {"photoCount", "(SELECT COUNT(*) FROM showcase_photos p WHERE p.owner_id = i.id)"},
        {"size", "(SELECT COALESCE(SUM(p.size), 0) FROM showcase_photos p WHERE p.owner_id = i.id)"},
    });
    comboOnly({
        {"draftCount", "i.draft_count"},
        {"draftFree", "i.draft_free"},
        {"finalCount", "i.final_count"},
        {"isOfferClothing", "i.is_offer_clothing"},
        {"clothingNum", "i.clothing_num"},
        {"isOfferMake", "i.is_offer_make"},
        {"isOfferAlbum", "i.is_offer_album"},
    });
    add({{"status", "i.status"}, {"readCount", "i.read_count"}, {"orderNum", "i.order_num"}});
    comboOnly({{"needPay", "i.need_pay"}, {"payRate", "i.pay_rate"}, {"deposit", "i.deposit"}});
    add({
        {"watermark", "i.watermark", Kind::Text},
        {"watermarkType", "i.watermark_type"},
        {"watermarkOpacity", "i.watermark_opacity"},
        {"statusCapture", "i.status_capture"},
        {"displayMode", "i.display_mode"},
        {"isPublic", "i.is_public"},
        {"downEnable", "i.down_enable"},
        // The backend writes this one as a numeric text.
        {"lastUpdateTime", "i.update_time", Kind::NumericText},
        {"createTime", "i.create_time"},
    });
    return columns;
}

// Both lists are built once, at static initialisation, and then shared by all queries.
const Columns kComboColumns = showcaseItemColumns(true);
const Columns kPortfolioColumns = showcaseItemColumns(false);

const Columns kComboSimpleColumns = {
    {"id", "i.id"},
    {"title", "i.title", Kind::Text},
    {"cover", "i.cover", Kind::Text},
    {"status", "i.status"},
    {"price", "i.price"},
    {"priceDiscuss", "i.price_discuss"},
};

const Columns kSimplePortfolioColumns = {
    {"id", "i.id"},
    {"cover", "i.cover", Kind::Text},
    {"title", "i.title", Kind::Text},
};

// The count covers all items linked to the category. Its subquery has its own l, which hides the l
// that item() joins with; c.id still means the outer category, so the count is not narrowed to the
// one item being read.
const Columns kCategoryColumns = {
    {"id", "c.id"},
    {"photogId", "c.gid"},
    {"title", "c.title", Kind::Text},
    {"cover", "c.cover", Kind::Text},
    {"count", "(SELECT COUNT(*) FROM showcase_item_categories l WHERE l.category_id = c.id)"},
    {"orderNum", "c.order_num"},
};

// The t prefix is needed because tags() joins showcase_categories, which also has id, gid, title
// and order_num; bare names would be ambiguous there.
const Columns kTagColumns = {
    {"id", "t.id"},
    {"photogId", "t.gid"},
    {"categoryId", "t.category_id"},
    {"title", "t.title", Kind::Text},
    {"orderNum", "t.order_num"},
};

// Built on each call because one field name depends on the kind: p.owner_id comes out as comboId
// for a combo and as portId for a portfolio. The url field starts as the stored object key and
// becomes an address only in withUrls.
Columns photoColumns(const ShowcaseKind &kind)
{
    return {
        {"id", "p.id"},
        {kind.ownerKey, "p.owner_id"},
        {"url", "p.object_key", Kind::Text},
        {"originalName", "p.original_name", Kind::Text},
        {"size", "p.size"},
        {"exif", "p.exif", Kind::Text},
        {"uploadTime", "p.upload_time"},
        {"orderNum", "p.order_num"},
    };
}

// This list and the lists for specs, spec values and settings use bare column names, since their
// queries read a single table without an alias.
const Columns kSkuColumns = {
    {"spec", "spec", Kind::Json},
    {"id", "id"},
    {"cid", "combo_id"},
    {"price", "price"},
    {"isDefault", "is_default"},
    {"status", "status"},
};

const Columns kSpecColumns = {
    {"id", "id"},
    {"title", "title", Kind::Text},
    {"desc", "\"desc\"", Kind::Text},
    {"isSystem", "is_system"},
    {"isPhotoCount", "is_photo_count"},
    {"isMust", "is_must"},
};

const Columns kSpecValueColumns = {
    {"id", "id"},
    {"specId", "spec_id"},
    {"cover", "cover", Kind::Text},
    {"content", "content", Kind::Text},
};

// `ComboSetting` or `PortfolioSetting`: the mark's fields, then the kind's own.
Columns showcaseSettingColumns(bool combo)
{
    Columns columns{
        {"photogId", "gid"},
        {"watermark", "watermark", Kind::Text},
        {"watermarkType", "watermark_type"},
        {"watermarkOpacity", "watermark_opacity"},
        {"statusCapture", "status_capture"},
    };
    if (combo)
        columns += Columns{{"needPay", "need_pay"}, {"payRate", "pay_rate"}};
    else
        columns += Columns{{"hiddenDisplay", "hidden_display"}, {"hiddenPassword", "hidden_password", Kind::Text}};
    return columns;
}

const Columns kComboSettingColumns = showcaseSettingColumns(true);
const Columns kPortfolioSettingColumns = showcaseSettingColumns(false);

QString kindOf(const ShowcaseKind &kind)
{
    return QLatin1String(kind.kind);
}

} // namespace

// The database is held by reference and must outlive this object; the CDN base is copied.
ShowcaseRecords::ShowcaseRecords(const Database &db, const QString &cdnBase)
    : _db(db)
    , _cdnBase(cdnBase)
{
}

// Asks for the address of an empty key, which leaves just the part that goes in front of every
// key.
QString ShowcaseRecords::cdnBaseOf(const RouteRequest &request, const CloudSettings &cloud)
{
    return RouteHelpers::objectUrl(request, cloud, QString());
}

// The base and the key are joined with nothing between them, so any separator must already be in
// one of them.
QString ShowcaseRecords::address(const QString &cdnBase, const QString &stored)
{
    if (stored.isEmpty() || stored.startsWith(QLatin1String("http://")) || stored.startsWith(QLatin1String("https://")))
        return stored;
    return cdnBase + stored;
}

// Cuts only an exact match of the base at the start: with a base of 20 characters, an address of
// 33 keeps its last 13. An address on another host stays whole, and address() later returns it
// unchanged.
QString ShowcaseRecords::keyOf(const QString &keyOrUrl) const
{
    return keyOrUrl.startsWith(_cdnBase) ? keyOrUrl.mid(_cdnBase.size()) : keyOrUrl;
}

// Works on its own copy and looks only at the top level of the record, so nested records such as
// cats must be converted separately. A missing field or a null is left alone.
Json ShowcaseRecords::withUrls(Json record) const
{
    for (const char *key : {"cover", "url", "watermark"}) {
        auto it = record.find(key);
        if (it != record.end() && it->is_string())
            *it = url(QString::fromStdString(it->get<std::string>())).toStdString();
    }
    return record;
}

Json ShowcaseRecords::_one(const Columns &columns, const QString &rest, const QVariantList &values, bool urls) const
{
    // The column list is filled in before rest is appended, so arg() never touches the text of
    // rest. The same list goes to selectOne, which keeps the selected columns and their
    // conversions in step.
    Json row = RouteHelpers::selectOne(_db, QStringLiteral("SELECT %1 ").arg(RouteHelpers::select(columns)) + rest,
                                       values, columns);
    // A discarded value stands for no row and is passed on as it is, so callers can test for it.
    return urls && !row.is_discarded() ? withUrls(row) : row;
}

Json ShowcaseRecords::_list(const Columns &columns, const QString &rest, const QVariantList &values, bool urls) const
{
    Json list = RouteHelpers::selectList(_db, QStringLiteral("SELECT %1 ").arg(RouteHelpers::select(columns)) + rest,
                                         values, columns);
    if (urls)
        for (Json &record : list)
            record = withUrls(record);
    return list;
}

Json ShowcaseRecords::item(const ShowcaseKind &kind, qint64 gid, qint64 id) const
{
    // The list must fit the kind, because it decides which fields the record has; the query itself
    // also checks the kind, so a portfolio's id asked for as a combo finds nothing.
    const Columns &columns = kind.isCombo() ? kComboColumns : kPortfolioColumns;
    // Addresses are not made here, since withUrls runs once over the finished record below.
    Json row = _one(columns, QStringLiteral("FROM showcase_items i WHERE i.id = ? AND i.gid = ? AND i.kind = ?"),
                    {id, gid, kindOf(kind)}, false);
    if (row.is_discarded())
        return row;
    // A new object is started so that cats and tags come first; the item's own fields are copied
    // in after them.
    Json out = Json::object();
    out["cats"] = _list(kCategoryColumns,
                        QStringLiteral("FROM showcase_categories c JOIN showcase_item_categories l ON l.category_id = c.id"
                                       " WHERE l.item_id = ? ORDER BY c.order_num DESC, c.id DESC"),
                        {id}, true);
    out["tags"] = _list(kTagColumns,
                        QStringLiteral("FROM showcase_tags t JOIN showcase_item_tags l ON l.tag_id = t.id"
                                       " WHERE l.item_id = ? ORDER BY t.order_num DESC, t.id DESC"),
                        {id}, false);
    for (auto &[key, value] : row.items())
        out[key] = value;
    return withUrls(out);
}

Json ShowcaseRecords::items(const ShowcaseKind &kind, qint64 gid, const Filter &filter) const
{
    // Selects only ids; the conditions are added as text and value together, so the placeholders
    // and the bound values keep the same order.
    QString sql = QStringLiteral("SELECT i.id FROM showcase_items i WHERE i.gid = ? AND i.kind = ?");
    QVariantList values{gid, kindOf(kind)};
    // For category and tag, 0 means no filter. EXISTS rather than a join keeps an item from
    // appearing twice.
    if (filter.catId != 0) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM showcase_item_categories l WHERE l.item_id = i.id"
                              " AND l.category_id = ?)");
        values << filter.catId;
    }
    if (filter.tagId != 0) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM showcase_item_tags l WHERE l.item_id = i.id"
                              " AND l.tag_id = ?)");
        values << filter.tagId;
    }
    // Status is optional instead of using 0 as the mark for no filter, so a status of 0 can be
    // asked for.
    if (filter.status) {
        sql += QStringLiteral(" AND i.status = ?");
        values << *filter.status;
    }
    // The id breaks ties between equal order numbers, which keeps the pages stable from one
    // request to the next.
    sql += QStringLiteral(" ORDER BY i.order_num DESC, i.id DESC LIMIT ? OFFSET ?");
    values << filter.limit << filter.offset;
    Json list = Json::array();
    QSqlQuery query = _db.exec(sql, values);
    QList<qint64> ids;
    while (query.next())
        ids << query.value(0).toLongLong();
    // The full records come from item(), which does three lookups each, so a page of 20 means 60
    // more. The order of the ids is kept.
    for (qint64 id : ids)
        list.push_back(item(kind, gid, id));
    return list;
}

Json ShowcaseRecords::simple(const ShowcaseKind &kind, qint64 gid, qint64 id) const
{
    return _one(kind.isCombo() ? kComboSimpleColumns : kSimplePortfolioColumns,
                QStringLiteral("FROM showcase_items i WHERE i.id = ? AND i.gid = ? AND i.kind = ?"),
                {id, gid, kindOf(kind)}, true);
}

Json ShowcaseRecords::category(qint64 gid, qint64 id) const
{
    return _one(kCategoryColumns, QStringLiteral("FROM showcase_categories c WHERE c.id = ? AND c.gid = ?"), {id, gid},
                true);
}

Json ShowcaseRecords::categories(const ShowcaseKind &kind, qint64 gid) const
{
    return _list(kCategoryColumns,
                 QStringLiteral("FROM showcase_categories c WHERE c.gid = ? AND c.kind = ?"
                                " ORDER BY c.order_num DESC, c.id DESC"),
                 {gid, kindOf(kind)}, true);
}

Json ShowcaseRecords::tag(qint64 gid, qint64 id) const
{
    return _one(kTagColumns, QStringLiteral("FROM showcase_tags t WHERE t.id = ? AND t.gid = ?"), {id, gid}, false);
}

Json ShowcaseRecords::tags(const ShowcaseKind &kind, qint64 gid, const std::optional<QList<qint64>> &categoryIds) const
{
    // The join is there for sorting by the category's order. Being an inner join, it also leaves
    // out tags whose category row does not exist.
    QString rest = QStringLiteral("FROM showcase_tags t JOIN showcase_categories c ON c.id = t.category_id"
                                  " WHERE t.gid = ? AND t.kind = ?");
    QVariantList values{gid, kindOf(kind)};
    if (categoryIds) {
        // An empty list means no category is wanted and gives no tags, while an absent list gives
        // the tags of all categories.
        if (categoryIds->isEmpty())
            return Json::array();
        QStringList marks;
        // Writes one placeholder per id: three ids give IN (?,?,?), with their values following
        // gid and kind.
        for (qint64 id : *categoryIds) {
            marks << QStringLiteral("?");
            values << id;
        }
        rest += QStringLiteral(" AND t.category_id IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    rest += QStringLiteral(" ORDER BY c.order_num DESC, c.id DESC, t.order_num DESC, t.id DESC");
    return _list(kTagColumns, rest, values, false);
}

Json ShowcaseRecords::photo(const ShowcaseKind &kind, qint64 gid, qint64 id) const
{
    return _one(photoColumns(kind), QStringLiteral("FROM showcase_photos p WHERE p.id = ? AND p.gid = ? AND p.kind = ?"),
                {id, gid, kindOf(kind)}, true);
}

Json ShowcaseRecords::photos(const ShowcaseKind &kind, qint64 gid, qint64 ownerId, qint64 offset, qint64 limit) const
{
    // The limit is bound before the offset, as the SQL has them, although the parameters come the
    // other way round.
    return _list(photoColumns(kind),
                 QStringLiteral("FROM showcase_photos p WHERE p.owner_id = ? AND p.gid = ? AND p.kind = ?"
                                " ORDER BY p.order_num DESC, p.id DESC LIMIT ? OFFSET ?"),
                 {ownerId, gid, kindOf(kind), limit, offset}, true);
}

Json ShowcaseRecords::skus(qint64 comboId) const
{
    return _list(kSkuColumns, QStringLiteral("FROM combo_skus WHERE combo_id = ? ORDER BY id"), {comboId}, false);
}

Json ShowcaseRecords::specs(qint64 gid) const
{
    // Rows with gid 0 are shared by all studios and are listed with the studio's own. System specs
    // come first, then ascending order_num, unlike the descending order of categories and tags.
    const Json list = _list(kSpecColumns,
                            QStringLiteral("FROM combo_specs WHERE gid IN (0, ?) ORDER BY is_system DESC, order_num, id"),
                            {gid}, false);
    Json out = Json::array();
    for (const Json &spec : list) {
        Json withValues = Json::object();
        // One query per spec, with values placed ahead of the spec's own fields. The id is read
        // back from the record, so kSpecColumns must keep its id field.
        withValues["values"] = _list(kSpecValueColumns,
                                     QStringLiteral("FROM combo_spec_values WHERE spec_id = ? AND gid IN (0, ?) ORDER BY id"),
                                     {spec["id"].get<qint64>(), gid}, false);
        for (const auto &[key, value] : spec.items())
            withValues[key] = value;
        out.push_back(withValues);
    }
    return out;
}

Json ShowcaseRecords::specValue(qint64 id) const
{
    return _one(kSpecValueColumns, QStringLiteral("FROM combo_spec_values WHERE id = ?"), {id}, false);
}

Json ShowcaseRecords::setting(const ShowcaseKind &kind, qint64 gid) const
{
    // Makes sure there is a row to read: on first use it is inserted with the table's defaults,
    // later the insert is ignored. This relies on the pair of gid and kind being unique in the
    // table.
    _db.exec(QStringLiteral("INSERT OR IGNORE INTO showcase_settings (gid, kind) VALUES (?, ?)"), {gid, kindOf(kind)});
    return _one(kind.isCombo() ? kComboSettingColumns : kPortfolioSettingColumns,
                QStringLiteral("FROM showcase_settings WHERE gid = ? AND kind = ?"), {gid, kindOf(kind)}, true);
}

bool ShowcaseRecords::owns(const char *table, const ShowcaseKind *kind, qint64 gid, qint64 id) const
{
    // A table name cannot be a bound value, so it is put into the text and must be a fixed name
    // from the code. Pass a null kind for tables without a kind column.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ? AND gid = ?").arg(QLatin1String(table));
    QVariantList values{id, gid};
    if (kind) {
        sql += QStringLiteral(" AND kind = ?");
        values << kindOf(*kind);
    }
    return RouteHelpers::count(_db, sql, values) > 0;
}

} // namespace vantrel::standin
