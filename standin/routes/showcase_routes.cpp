/*
 * Answers the requests with which a studio manages its two kinds of showcase, combos and
 * portfolios: items, categories, tags, photos and settings, plus variants and option groups for
 * combos. ShowcaseRoutes::install registers one shared table of handlers once per kind and then a
 * small table of extras for each. Every request gets its own Showcase, which fixes the studio from
 * the session and the kind from the route, so handlers take neither from the parameters. A handler
 * typically reads its parameters, checks that the named row belongs to that studio and kind,
 * writes with SQL, and answers with JSON read back through ShowcaseRecords. Helpers that may
 * refuse return an optional reply: a value is the refusal to send, nullopt means go on.
 */
#include "routes/showcase_routes.h"

#include "cdn/cdn_pictures.h"
#include "clock.h"
#include "database.h"
#include "route_table.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "routes/row_order.h"
#include "routes/showcase_kind.h"
#include "routes/showcase_records.h"
#include "stand_in_context.h"

#include <QSet>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;

// WHERE fragments that tell RowOrder which rows are numbered together. The values bound to them
// must follow the order of the question marks: gid, kind, and then the category or owner id where
// there is one.
constexpr const char *kItemScope = "gid = ? AND kind = ?";
// Tags are numbered per category, so two categories of one studio each have an order of their own.
constexpr const char *kTagScope = "gid = ? AND kind = ? AND category_id = ?";
constexpr const char *kPhotoScope = "gid = ? AND kind = ? AND owner_id = ?";
// A new portfolio shows this picture until its first photo arrives.
constexpr const char *kPortfolioDefaultCover = "image/default_portfolio_cover.jpg";

// The shared answer for parameters that are malformed or out of range. Refusals that need a
// wording of their own are written where they arise.
RouteReply badParameter()
{
    return RouteHelpers::refused(QStringLiteral("参数错误"));
}

// An integer parameter that may be left out; `bad` when it is there but not
// a decimal.
std::optional<qint64> optionalInteger(const RouteRequest &request, const char *key, bool *bad)
{
    // Absence is settled first, so an empty result has two readings: left out when `bad` is
    // untouched, unreadable when `bad` is set.
    if (!RouteHelpers::isGiven(request, key))
        return std::nullopt;
    const auto value = RouteHelpers::integer(request, key);
    // The flag is set here but not cleared anywhere in the function, so a caller can pass one flag
    // through a run of reads and test it once after the last.
    if (!value)
        *bad = true;
    return value;
}

// A text parameter that counts only when it is not blank, trimmed.
QVariant trimmedOrNull(const RouteRequest &request, const char *key)
{
    // Missing, empty and all-blank texts end up the same: each becomes a null of string type, so a
    // text of three spaces clears a column instead of storing the spaces.
    const QString value = RouteHelpers::text(request, key).value_or(QString()).trimmed();
    return value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value);
}

// The width of a mini code, held between 21 and 750, with 240 when none can be read: 10 gives 21,
// 300 stays 300, and 2000 gives 750.
int codeWidth(const RouteRequest &request)
{
    return int(qBound(qint64(21), RouteHelpers::integer(request, "width").value_or(240), qint64(750)));
}

// Turns an absent number into a typed null for binding. In the updates below, COALESCE(?, column)
// reads that null as "keep the stored value", while a plain "column = ?" reads it as "clear it".
QVariant orNull(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
}

// One request seen as work on one kind of showcase of one studio. It holds references to the
// context, the kind and the request, so it must not outlive the handler call; installFor builds it
// as a temporary for just that call.
class Showcase
{
public:
    // The session is dereferenced here without a test, so the request must already carry one. The
    // records helper is built from the constructor's parameters, not from other members, so it
    // does not depend on the order in which they are initialised.
    Showcase(StandInContext &context, const ShowcaseKind &kind, const RouteRequest &request)
        : _context(context)
        , _db(context.database)
        , _kind(kind)
        , _request(request)
        , _gid(request.session->gid)
        , _records(context.database, ShowcaseRecords::cdnBaseOf(request, context.cloud))
    {
    }

    const ShowcaseRecords &records() const { return _records; }
    qint64 gid() const { return _gid; }
    QString kind() const { return QLatin1String(_kind.kind); }
    // The values for kItemScope, in the order of its question marks. Other statements that end in
    // "gid = ? AND kind = ?" append this list after their own values.
    QVariantList scope() const { return {_gid, kind()}; }

    // These three checks hand over the studio and the kind together with the id. Many updates and
    // deletes below name a row by its id alone, so the check has to come before them.
    bool ownsItem(qint64 id) const { return _records.owns("showcase_items", &_kind, _gid, id); }
    bool ownsCategory(qint64 id) const { return _records.owns("showcase_categories", &_kind, _gid, id); }
    bool ownsTag(qint64 id) const { return _records.owns("showcase_tags", &_kind, _gid, id); }

    RouteReply missingItem() const { return RouteHelpers::refused(QString::fromUtf8(_kind.missing)); }

    // Files the item under the categories and the tags of those categories,
    // as a settings save sends them; unknown ids are refused.
    std::optional<RouteReply> file(qint64 itemId) const
    {
        // Both lists are read before anything is written, so a list that cannot be read leaves the
        // present filing as it was.
        const auto cats = RouteHelpers::ids(_request, "cats");
        const auto tags = RouteHelpers::ids(_request, "tags");
        if (!cats || !tags)
            return badParameter();
        // The whole list of categories is checked before the first DELETE. Checking inside the
        // insert loop would drop the old links before an unknown id could refuse the save.
        for (qint64 id : *cats) {
            if (!ownsCategory(id))
                return RouteHelpers::refused(QStringLiteral("分类不存在"));
        }
        // The sent lists replace the old filing instead of adding to it, so empty lists leave the
        // item without categories and tags. Clearing first also means that links which stay chosen
        // are simply inserted again.
        _db.exec(QStringLiteral("DELETE FROM showcase_item_categories WHERE item_id = ?"), {itemId});
        _db.exec(QStringLiteral("DELETE FROM showcase_item_tags WHERE item_id = ?"), {itemId});
        for (qint64 id : *cats)
            _db.exec(QStringLiteral("INSERT INTO showcase_item_categories (item_id, category_id) VALUES (?, ?)"),
                     {itemId, id});
        // The category of a tag is looked up within the studio and the kind, so a tag of another
        // studio yields no row and is skipped in the same way as one whose category was not
        // chosen. With categories 3 and 4 sent, a tag of category 5 is passed over and the save
        // goes on.
        for (qint64 id : *tags) {
            // A tag whose category is not chosen is left out.
            const auto category = _db.scalar(
                QStringLiteral("SELECT category_id FROM showcase_tags WHERE id = ? AND gid = ? AND kind = ?"),
                {id, _gid, kind()});
            if (category && cats->contains(category->toLongLong()))
                _db.exec(QStringLiteral("INSERT INTO showcase_item_tags (item_id, tag_id) VALUES (?, ?)"),
                         {itemId, id});
        }
        return std::nullopt;
    }

    // The watermark keys of a settings save: on with "watermarkType",
    // "watermarkOpacity" and maybe "watermark" (the client sends it only
    // when it uploaded one: without it the stored image stays, or the
    // default mark when there is none); off clears the image.
    std::optional<RouteReply> watermark(const char *table, const char *where, const QVariantList &whereValues) const
    {
        // One flag gathers all three reads, so a malformed number in one of them refuses the save
        // before the UPDATE is built.
        bool bad = false;
        const auto check = optionalInteger(_request, "watermarkCheck", &bad);
        const auto type = optionalInteger(_request, "watermarkType", &bad);
        const auto opacity = optionalInteger(_request, "watermarkOpacity", &bad);
        // A range is tested only for a key that was sent. Type is 1 or 2, and opacity runs from 0
        // to 100 with both ends allowed.
        if (bad || (type && *type != 1 && *type != 2) || (opacity && (*opacity < 0 || *opacity > 100)))
            return badParameter();
        // A missing "watermarkCheck" counts as off, so a save that leaves it out clears the image
        // too.
        const bool on = check.value_or(0) != 0;
        // The table and the condition are spliced in as SQL text, so callers must pass fixed
        // strings from the code; everything that comes from the request is bound through question
        // marks. The %3 part always holds exactly one question mark, which keeps the bound list
        // the same for on and off.
        const QString update = QStringLiteral("UPDATE %1 SET watermark = %3, watermark_type = COALESCE(?, watermark_type),"
                                              " watermark_opacity = COALESCE(?, watermark_opacity) WHERE %2")
                                   .arg(QLatin1String(table), QLatin1String(where),
                                        on ? QStringLiteral("COALESCE(?, watermark, 'image/default_watermark.png')")
                                           : QStringLiteral("?"));
        // The image starts as null and stays null when the mark is off, which is what clears the
        // column. When the mark is on, the same null lets COALESCE fall through to the stored
        // image.
        QVariant image(QMetaType(QMetaType::QString));
        if (on) {
            // An empty text is treated like a missing one; without this test it would be stored
            // over the present image.
            if (const auto given = RouteHelpers::text(_request, "watermark"); given && !given->isEmpty())
                image = _records.keyOf(*given);
        }
        // The order is image, type, opacity and then the values of the condition, matching the
        // question marks from left to right. Type and opacity are written when sent even if the
        // mark is off, and keep their values when not sent.
        _db.exec(update, QVariantList{image, orNull(type), orNull(opacity)} + whereValues);
        return std::nullopt;
    }

    // Sets the item's update time from the context's clock. It matches by id alone and checks
    // nothing, so a handler calls it after ownsItem has passed.
    void touch(qint64 id) const
    {
        _db.exec(QStringLiteral("UPDATE showcase_items SET update_time = ? WHERE id = ?"),
                 {_context.clock.nowMs(), id});
    }

    StandInContext &context() const { return _context; }
    const Database &db() const { return _db; }
    const RouteRequest &request() const { return _request; }
    const ShowcaseKind &showcaseKind() const { return _kind; }

private:
    StandInContext &_context;
    const Database &_db;
    const ShowcaseKind &_kind;
    const RouteRequest &_request;
    qint64 _gid;
    ShowcaseRecords _records;
};

using Handler = std::function<RouteReply(const Showcase &)>;

// A route of one kind's table; its handler works on that kind's showcase
// of the request's studio.
struct ShowcaseRoute
{
    RouteVerb verb;
    QString path;
    const char *permission; // the kind's viewKey or manageKey
    Handler handler;
};

// Registers each row of a table so that a request builds its Showcase and runs the handler on it.
// The handler is copied into the lambda because the table ends with this call; the kind is
// captured by reference, so it must live as long as the routes do.
void installFor(RouteTable &routes, StandInContext &context, const ShowcaseKind &kind,
                std::initializer_list<ShowcaseRoute> table)
{
    for (const ShowcaseRoute &row : table)
        routes.addSigned(row.verb, row.path, row.permission,
                         RouteModule::bound(context, [&kind, handler = row.handler](StandInContext &c,
                                                                                     const RouteRequest &request) {
                             return handler(Showcase(c, kind, request));
                         }));
}

// --- items -------------------------------------------------------------------

RouteReply showcaseItemList(const Showcase &s)
{
    const auto page = RouteHelpers::offsetPage(s.request());
    ShowcaseRecords::Filter filter;
    // A missing or unreadable id becomes 0 in the filter instead of refusing the request.
    filter.catId = RouteHelpers::integer(s.request(), "catId").value_or(0);
    filter.tagId = RouteHelpers::integer(s.request(), "tagId").value_or(0);
    // Only combos pass a status on. One sent with a portfolio list is ignored, and a combo list
    // without one leaves the filter's status empty.
    if (s.showcaseKind().isCombo())
        filter.status = RouteHelpers::integer(s.request(), "status");
    filter.offset = page.offset;
    filter.limit = page.limit;
    return RouteReply::success(s.records().items(s.showcaseKind(), s.gid(), filter));
}

// Counts the studio's items of this kind whatever their status, and does not look at the list's
// category and tag filters.
RouteReply showcaseItemCount(const Showcase &s)
{
    return RouteReply::success(RouteHelpers::count(
        s.db(), QStringLiteral("SELECT COUNT(*) FROM showcase_items WHERE gid = ? AND kind = ?"), s.scope()));
}

RouteReply showcaseItemInfo(const Showcase &s)
{
    // A missing id is looked up as 0. A lookup without a result comes back as a discarded JSON
    // value, not as an exception, so it must be tested before it is put into a reply.
    const Json item = s.records().item(s.showcaseKind(), s.gid(),
                                       RouteHelpers::integer(s.request(), "id").value_or(0));
    return item.is_discarded() ? s.missingItem() : RouteReply::success(item);
}

// Creates an item, optionally filed under one category. Title and category are checked before the
// first write, and the category link comes after the insert because it needs the new id.
RouteReply showcaseItemCreate(const Showcase &s)
{
    const QString title = RouteHelpers::text(s.request(), "title").value_or(QString()).trimmed();
    const qint64 catId = RouteHelpers::integer(s.request(), "catId").value_or(0);
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入名称"));
    // 0 stands for "no category", both here and where the link is written, so leaving catId out is
    // allowed.
    if (catId != 0 && !s.ownsCategory(catId))
        return RouteHelpers::refused(QStringLiteral("分类不存在"));
    const bool combo = s.showcaseKind().isCombo();
    const qint64 now = s.context().clock.nowMs();
    // A new package waits off the shelf until its settings are saved.
    const QString defaultCover = QLatin1String(kPortfolioDefaultCover);
    // A portfolio's row will point at the default cover, so that picture is declared first, and a
    // failure ends the request before a row exists. Combos skip the step because they start with
    // an empty cover.
    if (!combo && !CdnPictures::declare(s.db(), defaultCover, {PictureKind::Cover, {720, 720}, defaultCover}))
        return RouteHelpers::refused(QStringLiteral("创建失败"));
    // Combos start with status 0 and no description, portfolios with status 1. The two starting
    // covers, the empty text and the default picture, are exactly what showcasePhotoCreate looks
    // for when it makes the first photo the cover. Change one side and the other has to follow: a
    // null cover, for example, would match neither of its tests.
    const auto id = s.db().insert(
        QStringLiteral("INSERT INTO showcase_items (gid, kind, title, \"desc\", status, order_num, create_time,"
                       " update_time, cover) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {s.gid(), s.kind(), title, combo ? QVariant(QMetaType(QMetaType::QString)) : trimmedOrNull(s.request(), "desc"),
         combo ? 0 : 1, RowOrder::last(s.db(), "showcase_items", kItemScope, s.scope()), now, now,
         combo ? QStringLiteral("") : defaultCover});
    if (!id)
        return RouteHelpers::refused(QStringLiteral("创建失败"));
    if (catId != 0)
        s.db().exec(QStringLiteral("INSERT INTO showcase_item_categories (item_id, category_id) VALUES (?, ?)"),
                    {*id, catId});
    // A new combo is answered in the records' simple form, a portfolio in the full form that the
    // info route gives.
    return RouteReply::success(combo ? s.records().simple(s.showcaseKind(), s.gid(), *id)
                                     : s.records().item(s.showcaseKind(), s.gid(), *id));
}

// Renames an item. For a portfolio the description is replaced as well, so leaving it out clears
// it; a combo's description is not touched here, since comboSettingSaveV2 writes it.
RouteReply showcaseItemUpdate(const Showcase &s)
{
    const qint64 id = RouteHelpers::integer(s.request(), "id").value_or(0);
    const QString title = RouteHelpers::text(s.request(), "title").value_or(QString()).trimmed();
    if (!s.ownsItem(id))
        return s.missingItem();
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入名称"));
    s.db().exec(QStringLiteral("UPDATE showcase_items SET title = ? WHERE id = ?"), {title, id});
    if (!s.showcaseKind().isCombo())
        s.db().exec(QStringLiteral("UPDATE showcase_items SET \"desc\" = ? WHERE id = ?"),
                    {trimmedOrNull(s.request(), "desc"), id});
    // The time is stamped before the item is read back, so the answer is built from the row in its
    // final state.
    s.touch(id);
    return RouteReply::success(s.records().item(s.showcaseKind(), s.gid(), id));
}

RouteReply showcaseItemReorder(const Showcase &s)
{
    // The scope holds the move to this studio's items of this kind. Missing ids are passed as 0,
    // and a move that did not take place is answered as a missing item.
    const bool moved = RowOrder::move(s.db(), "showcase_items", kItemScope, s.scope(),
                                      RouteHelpers::integer(s.request(), "oldId").value_or(0),
                                      RouteHelpers::integer(s.request(), "newId").value_or(0), true);
    return moved ? RouteReply::success(true) : s.missingItem();
}

// Deletes an item together with its photos, its filing and its variants. The item's own row goes
// last, after the rows that refer to it. Banners are not deleted but made to point nowhere; they
// are matched by type as well as id, with 1 for a combo and 2 for a portfolio.
RouteReply showcaseItemRemoveForever(const Showcase &s)
{
    const qint64 id = RouteHelpers::integer(s.request(), "id").value_or(0);
    if (!s.ownsItem(id))
        return s.missingItem();
    const Database &db = s.db();
    db.exec(QStringLiteral("DELETE FROM showcase_photos WHERE owner_id = ? AND kind = ?"), {id, s.kind()});
    db.exec(QStringLiteral("DELETE FROM showcase_item_categories WHERE item_id = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM showcase_item_tags WHERE item_id = ?"), {id});
    // Runs for both kinds without a test: a portfolio's id matches nothing here as long as
    // variants are stored under combo ids only, as saveSkus does.
    db.exec(QStringLiteral("DELETE FROM combo_skus WHERE combo_id = ?"), {id});
    // Banners that opened it open nothing from now on.
    db.exec(QStringLiteral("UPDATE home_swipers SET target_type = 0, target_id = NULL"
                           " WHERE gid = ? AND target_id = ? AND target_type = ?"),
            {s.gid(), id, s.showcaseKind().isCombo() ? 1 : 2});
    db.exec(QStringLiteral("DELETE FROM showcase_items WHERE id = ?"), {id});
    return RouteReply::success(true);
}

RouteReply showcaseItemGlobalSetting(const Showcase &s)
{
    return RouteReply::success(s.records().setting(s.showcaseKind(), s.gid()));
}

RouteReply showcaseItemGlobalSettingSave(const Showcase &s)
{
    // The updates below match by gid and kind, and an UPDATE without a matching row changes
    // nothing and reports no error. The row therefore has to exist before them.
    s.records().setting(s.showcaseKind(), s.gid()); // makes the row when there is none
    bool bad = false;
    const auto capture = optionalInteger(s.request(), "captureCheck", &bad);
    const auto needPay = optionalInteger(s.request(), "needPay", &bad);
    const auto payRate = optionalInteger(s.request(), "payRate", &bad);
    const auto hidden = optionalInteger(s.request(), "hiddenDisplay", &bad);
    // Keys that were left out pass. Those sent must lie in their ranges: needPay 1 to 3, payRate 1
    // to 100, and hiddenDisplay 1 or 2.
    if (bad || (needPay && (*needPay < 1 || *needPay > 3)) || (payRate && (*payRate < 1 || *payRate > 100))
        || (hidden && *hidden != 1 && *hidden != 2))
        return badParameter();
    const QString password = RouteHelpers::text(s.request(), "hiddenPassword").value_or(QString()).trimmed();
    // A missing hiddenDisplay counts as 1 here, so a password is demanded only when the request
    // itself sends 2.
    if (hidden.value_or(1) == 2 && password.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请设置访问密码"));
    // The watermark has checks of its own and may still refuse. It runs ahead of the other
    // updates, so a bad watermark key leaves the remaining columns alone.
    if (auto refused = s.watermark("showcase_settings", "gid = ? AND kind = ?", s.scope()))
        return *refused;
    s.db().exec(QStringLiteral("UPDATE showcase_settings SET status_capture = COALESCE(?, status_capture)"
                               " WHERE gid = ? AND kind = ?"),
                QVariantList{orNull(capture)} + s.scope());
    if (s.showcaseKind().isCombo()) {
        // need_pay keeps its value when left out, but pay_rate is rewritten each time and survives
        // only beside needPay 2. Sending needPay 2 with payRate 30 stores 30; sending needPay 1
        // with payRate 30 stores NULL, and so does a save without needPay.
        s.db().exec(QStringLiteral("UPDATE showcase_settings SET need_pay = COALESCE(?, need_pay), pay_rate = ?"
                                   " WHERE gid = ? AND kind = ?"),
                    QVariantList{orNull(needPay), orNull(needPay.value_or(0) == 2 ? payRate : std::nullopt)}
                        + s.scope());
    } else if (hidden) {
        // The two columns change together: 2 stores the password and 1 erases it, so no old
        // password stays behind an open display. When hiddenDisplay is left out, this branch is
        // not reached and both stay.
        s.db().exec(QStringLiteral("UPDATE showcase_settings SET hidden_display = ?, hidden_password = ?"
                                   " WHERE gid = ? AND kind = ?"),
                    QVariantList{*hidden, *hidden == 2 ? QVariant(password) : QVariant(QMetaType(QMetaType::QString))}
                        + s.scope());
    }
    return RouteReply::success(s.records().setting(s.showcaseKind(), s.gid()));
}

// The codes are read-only, so viewing is enough.
RouteReply showcaseItemMiniCode(const Showcase &s)
{
    const RouteRequest &request = s.request();
    const qint64 pid = RouteHelpers::integer(request, "pid").value_or(0);
    // The id goes into the code as sent, so it is checked first; otherwise a code could be made
    // for an item that is not the studio's.
    if (!s.ownsItem(pid))
        return s.missingItem();
    // Item 7 gives the kind's "detail" page with the query "id=7".
    return RouteReply::success(
        RouteHelpers::miniCode(QStringLiteral("%1/detail").arg(s.kind()), QStringLiteral("id=%1").arg(pid),
                               codeWidth(request))
            .toStdString());
}

RouteReply showcaseItemListMiniCode(const Showcase &s)
{
    const RouteRequest &request = s.request();
    const qint64 tab = RouteHelpers::integer(request, "tab").value_or(0);
    // The list page needs the studio in its query, as it has no item to find it by: studio 12
    // without a tab gives "gid=12&tab=0". Both values are numbers, so the first arg call cannot
    // bring in a new place marker for the second.
    return RouteReply::success(
        RouteHelpers::miniCode(QStringLiteral("%1/list").arg(s.kind()),
                               QStringLiteral("gid=%1&tab=%2").arg(s.gid()).arg(tab), codeWidth(request))
            .toStdString());
}

// --- categories and tags -----------------------------------------------------

RouteReply missingCategory()
{
    return RouteHelpers::refused(QStringLiteral("分类不存在"));
}

RouteReply showcaseCategoryList(const Showcase &s)
{
    return RouteReply::success(s.records().categories(s.showcaseKind(), s.gid()));
}

// Creates a category when `id` is empty and changes the named one otherwise, so both routes share
// the checks and the form of the answer.
RouteReply saveCategory(const Showcase &s, std::optional<qint64> id)
{
    const QString title = RouteHelpers::text(s.request(), "title").value_or(QString()).trimmed();
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入分类名称"));
    // Kept as an optional because absence matters: an update without a cover leaves the stored one
    // alone, while a create without one stores NULL.
    const auto cover = RouteHelpers::text(s.request(), "cover");
    if (id) {
        if (!s.ownsCategory(*id))
            return missingCategory();
        s.db().exec(QStringLiteral("UPDATE showcase_categories SET title = ? WHERE id = ?"), {title, *id});
        if (cover)
            s.db().exec(QStringLiteral("UPDATE showcase_categories SET cover = ? WHERE id = ?"),
                        {s.records().keyOf(*cover), *id});
    } else {
        // The new id is put into the parameter itself, so the reply at the end works for both
        // branches. It must be tested before that, because a failed insert leaves it empty.
        id = s.db().insert(QStringLiteral("INSERT INTO showcase_categories (gid, kind, title, cover, order_num)"
                                          " VALUES (?, ?, ?, ?, ?)"),
                           {s.gid(), s.kind(), title,
                            cover ? QVariant(s.records().keyOf(*cover)) : QVariant(QMetaType(QMetaType::QString)),
                            RowOrder::last(s.db(), "showcase_categories", kItemScope, s.scope())});
        if (!id)
            return RouteHelpers::refused(QStringLiteral("创建失败"));
    }
    return RouteReply::success(s.records().category(s.gid(), *id));
}

RouteReply showcaseCategoryCreate(const Showcase &s)
{
    return saveCategory(s, std::nullopt);
}

RouteReply showcaseCategoryUpdate(const Showcase &s)
{
    // A missing id becomes 0, not nullopt. With nullopt, saveCategory would take a broken update
    // for a create and add a category.
    return saveCategory(s, RouteHelpers::integer(s.request(), "id").value_or(0));
}

// Removes a category with its tags and all links to either. The items filed under it stay and
// merely lose that filing.
RouteReply showcaseCategoryRemove(const Showcase &s)
{
    const qint64 id = RouteHelpers::integer(s.request(), "id").value_or(0);
    if (!s.ownsCategory(id))
        return missingCategory();
    const Database &db = s.db();
    // Has to come before the tags are deleted: the subquery finds the links through showcase_tags,
    // and once those rows were gone it would match nothing and the links would remain.
    db.exec(QStringLiteral("DELETE FROM showcase_item_tags WHERE tag_id IN"
                           " (SELECT id FROM showcase_tags WHERE category_id = ?)"),
            {id});
    db.exec(QStringLiteral("DELETE FROM showcase_tags WHERE category_id = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM showcase_item_categories WHERE category_id = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM showcase_categories WHERE id = ?"), {id});
    return RouteReply::success(true);
}

RouteReply showcaseCategoryReorder(const Showcase &s)
{
    const bool moved = RowOrder::move(s.db(), "showcase_categories", kItemScope, s.scope(),
                                      RouteHelpers::integer(s.request(), "oldId").value_or(0),
                                      RouteHelpers::integer(s.request(), "newId").value_or(0), true);
    return moved ? RouteReply::success(true) : missingCategory();
}

RouteReply missingTag()
{
    return RouteHelpers::refused(QStringLiteral("标签不存在"));
}

RouteReply showcaseTagList(const Showcase &s)
{
    // nullopt in place of a category list asks for tags without naming categories; the two routes
    // below pass a list.
    return RouteReply::success(s.records().tags(s.showcaseKind(), s.gid(), std::nullopt));
}

// The form for one category: a single cid is wrapped into a list, with 0 for a missing one, and
// goes the same way as in showcaseTagListCats.
RouteReply showcaseTagListCat(const Showcase &s)
{
    return RouteReply::success(s.records().tags(
        s.showcaseKind(), s.gid(), QList<qint64>{RouteHelpers::integer(s.request(), "cid").value_or(0)}));
}

RouteReply showcaseTagListCats(const Showcase &s)
{
    // An unreadable list is refused here. Handing the empty optional on to tags() would make the
    // same call as showcaseTagList and ask for more than the request meant.
    const auto cids = RouteHelpers::ids(s.request(), "cids");
    return cids ? RouteReply::success(s.records().tags(s.showcaseKind(), s.gid(), *cids)) : badParameter();
}

RouteReply showcaseTagCreate(const Showcase &s)
{
    const qint64 cid = RouteHelpers::integer(s.request(), "cid").value_or(0);
    const QString title = RouteHelpers::text(s.request(), "title").value_or(QString()).trimmed();
    // The category is checked before the insert, because the new tag takes its studio and kind
    // from the request but its category from the parameters.
    if (!s.ownsCategory(cid))
        return missingCategory();
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入标签名称"));
    // The order number is taken among the tags of the same category, the same group in which
    // showcaseTagReorder moves them.
    const auto id = s.db().insert(
        QStringLiteral("INSERT INTO showcase_tags (gid, kind, category_id, title, order_num) VALUES (?, ?, ?, ?, ?)"),
        {s.gid(), s.kind(), cid, title,
         RowOrder::last(s.db(), "showcase_tags", kTagScope, QVariantList{s.gid(), s.kind(), cid})});
    return id ? RouteReply::success(s.records().tag(s.gid(), *id)) : RouteHelpers::refused(QStringLiteral("创建失败"));
}

RouteReply showcaseTagUpdate(const Showcase &s)
{
    const qint64 id = RouteHelpers::integer(s.request(), "id").value_or(0);
    const QString title = RouteHelpers::text(s.request(), "title").value_or(QString()).trimmed();
    if (!s.ownsTag(id))
        return missingTag();
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入标签名称"));
    // Only the title can change. A tag keeps its category, so the links that Showcase::file made
    // for it stay consistent with the items' categories.
    s.db().exec(QStringLiteral("UPDATE showcase_tags SET title = ? WHERE id = ?"), {title, id});
    return RouteReply::success(s.records().tag(s.gid(), id));
}

RouteReply showcaseTagRemove(const Showcase &s)
{
    const qint64 id = RouteHelpers::integer(s.request(), "id").value_or(0);
    if (!s.ownsTag(id))
        return missingTag();
    // The links go before the tag itself, so no item is left with a link to a tag that is gone.
    s.db().exec(QStringLiteral("DELETE FROM showcase_item_tags WHERE tag_id = ?"), {id});
    s.db().exec(QStringLiteral("DELETE FROM showcase_tags WHERE id = ?"), {id});
    return RouteReply::success(true);
}

RouteReply showcaseTagReorder(const Showcase &s)
{
    // Tags move within their category.
    const qint64 oldId = RouteHelpers::integer(s.request(), "oldId").value_or(0);
    // The category is read from the moved tag, not from the request, and only within the studio
    // and kind. It then forms part of the scope for the move. When the tag is not found, the &&
    // below skips the move and the answer is a missing tag.
    const auto category = s.db().scalar(
        QStringLiteral("SELECT category_id FROM showcase_tags WHERE id = ? AND gid = ? AND kind = ?"),
        {oldId, s.gid(), s.kind()});
    const bool moved = category
        && RowOrder::move(s.db(), "showcase_tags", kTagScope, QVariantList{s.gid(), s.kind(), *category}, oldId,
                          RouteHelpers::integer(s.request(), "newId").value_or(0), true);
    return moved ? RouteReply::success(true) : missingTag();
}

// --- sample photos -----------------------------------------------------------

RouteReply showcasePhotoList(const Showcase &s)
{
    // The editors list up to 1,000 photos in one read.
    const auto page = RouteHelpers::offsetPage(s.request(), 20, 1000);
    return RouteReply::success(s.records().photos(s.showcaseKind(), s.gid(),
                                                  RouteHelpers::integer(s.request(), "pid").value_or(0),
                                                  page.offset, page.limit));
}

// Records one photo of an item by its object key, name, size and exif text. After the insert it
// may also set the item's cover, and it stamps the item as changed.
RouteReply showcasePhotoCreate(const Showcase &s)
{
    const qint64 pid = RouteHelpers::integer(s.request(), "pid").value_or(0);
    const QString key = RouteHelpers::text(s.request(), "key").value_or(QString());
    const QString name = RouteHelpers::text(s.request(), "name").value_or(QString());
    const auto size = RouteHelpers::integer(s.request(), "size");
    const QString exif = RouteHelpers::text(s.request(), "exif").value_or(QString());
    if (!s.ownsItem(pid))
        return s.missingItem();
    // The third argument turns exceptions off: broken text, the empty one included, gives a
    // discarded value, and is_object() is false for that. A photo without exif data therefore has
    // to send at least "{}".
    const Json exifJson = Json::parse(exif.toStdString(), nullptr, false);
    // A size of 0 is accepted; a missing or negative one is not.
    if (key.isEmpty() || name.isEmpty() || !size || *size < 0 || !exifJson.is_object())
        return badParameter();
    // Photos are numbered per item, so the scope carries the item's id after studio and kind.
    const QVariantList photoScope{s.gid(), s.kind(), pid};
    // The exif text is stored as it was sent; the parsed form serves only for the check above.
    const auto id = s.db().insert(
        QStringLiteral("INSERT INTO showcase_photos (gid, kind, owner_id, object_key, original_name, size, exif,"
                       " upload_time, order_num) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {s.gid(), s.kind(), pid, key, name, *size, exif, s.context().clock.nowMs(),
         RowOrder::last(s.db(), "showcase_photos", kPhotoScope, photoScope)});
    if (!id)
        return RouteHelpers::refused(QStringLiteral("保存失败"));
    // The first photo of an item without a cover (or with a new
    // portfolio's default one) becomes its cover.
    s.db().exec(QStringLiteral("UPDATE showcase_items SET cover = ? WHERE id = ? AND (cover = '' OR cover = ?)"),
                {key, pid, QString::fromLatin1(kPortfolioDefaultCover)});
    s.touch(pid);
    return RouteReply::success(s.records().photo(s.showcaseKind(), s.gid(), *id));
}

RouteReply showcasePhotoRemove(const Showcase &s)
{
    const qint64 pid = RouteHelpers::integer(s.request(), "pid").value_or(0);
    const auto ids = RouteHelpers::ids(s.request(), "ids");
    if (!s.ownsItem(pid))
        return s.missingItem();
    // An empty list is refused as well, so a request that removes nothing does not stamp the item
    // as changed.
    if (!ids || ids->isEmpty())
        return badParameter();
    // Each DELETE names the item and the kind besides the id. A photo id of another item matches
    // no row and is passed over, and the reply is still true.
    for (qint64 id : *ids)
        s.db().exec(QStringLiteral("DELETE FROM showcase_photos WHERE id = ? AND owner_id = ? AND kind = ?"),
                    {id, pid, s.kind()});
    s.touch(pid);
    return RouteReply::success(true);
}

RouteReply showcasePhotoReorder(const Showcase &s)
{
    const qint64 pid = RouteHelpers::integer(s.request(), "pid").value_or(0);
    // Photos move among those of the same item. Item and photo are not told apart in the refusal:
    // whatever keeps the move from happening is answered as a missing photo.
    const bool moved = RowOrder::move(s.db(), "showcase_photos", kPhotoScope, QVariantList{s.gid(), s.kind(), pid},
                                      RouteHelpers::integer(s.request(), "oldId").value_or(0),
                                      RouteHelpers::integer(s.request(), "newId").value_or(0), true);
    return moved ? RouteReply::success(true) : RouteHelpers::refused(QStringLiteral("照片不存在"));
}

// Renumbers all photos of an item by their original names. The id is the second sort key, so
// photos with equal names get the same order on every run.
RouteReply showcasePhotoReorderName(const Showcase &s)
{
    const qint64 pid = RouteHelpers::integer(s.request(), "pid").value_or(0);
    if (!s.ownsItem(pid))
        return s.missingItem();
    QSqlQuery query = s.db().exec(QStringLiteral("SELECT id FROM showcase_photos WHERE owner_id = ? AND kind = ?"
                                                 " ORDER BY original_name, id"),
                                  {pid, s.kind()});
    // The ids are collected before the first UPDATE, so rows are not changed while the SELECT is
    // still being read. The count is also needed for the numbering: three photos get 3, 2 and 1.
    QList<qint64> ids;
    while (query.next())
        ids << query.value(0).toLongLong();
    // The first name is shown first: it gets the highest number.
    for (qsizetype i = 0; i < ids.size(); ++i)
        s.db().exec(QStringLiteral("UPDATE showcase_photos SET order_num = ? WHERE id = ?"),
                    {ids.size() - i, ids[i]});
    return RouteReply::success(true);
}

// --- what only packages have -------------------------------------------------

// The variants of a settings save: the JSON text of [{id, specs, price,
// isDefault, status}], "specs" itself the JSON text of the items. Variants
// with a stored id keep it; the others are new; the rest are removed.
std::optional<RouteReply> saveSkus(const Showcase &s, qint64 comboId)
{
    // Missing or broken text parses to a discarded value, which is not an array, so it gets the
    // same answer as an empty list: a combo with variants needs at least one.
    const Json skus = Json::parse(RouteHelpers::text(s.request(), "skus").value_or(QString()).toStdString(), nullptr,
                                  false);
    if (!skus.is_array() || skus.empty())
        return RouteHelpers::refused(QStringLiteral("请设置规格价格"));
    // A variant that has passed its checks. The whole list is parsed and checked before the first
    // row is written, so a mistake in the last variant leaves the stored ones unchanged.
    struct Sku
    {
        qint64 id;
        // The option items written out again from the parsed JSON, so the spacing of the sent text
        // is not kept.
        std::string spec;
        qint64 price;
        qint64 isDefault;
        qint64 status;
    };
    QList<Sku> parsed;
    QSet<QString> combinations;
    int defaults = 0;
    for (const Json &sku : skus) {
        // value() with a null default turns a missing key into null, which fails the type test, so
        // one expression covers both absent and wrongly typed keys. The is_object() test must stay
        // first, as value() throws on anything that is not an object.
        if (!sku.is_object() || !sku.value("id", Json()).is_number_integer() || !sku.value("specs", Json()).is_string()
            || !sku.value("price", Json()).is_number_integer() || !sku.value("isDefault", Json()).is_number_integer()
            || !sku.value("status", Json()).is_number_integer())
            return badParameter();
        // "specs" is JSON text inside a JSON string, so it takes a second parse, again without
        // exceptions.
        const Json items = Json::parse(sku["specs"].get<std::string>(), nullptr, false);
        if (!items.is_array())
            return badParameter();
        const qint64 price = sku["price"].get<qint64>();
        // Prices are counted in hundredths of a yuan, as the message shows: 10 is 0.1 yuan, so 9
        // is refused and 10 passes.
        if (price < 10)
            return RouteHelpers::refused(QStringLiteral("价格不能低于0.1元"));
        // Both flags are brought to 0 or 1: any positive number becomes 1, zero and negative
        // numbers become 0. The checks below and the count of defaults rely on that.
        const qint64 isDefault = sku["isDefault"].get<qint64>() > 0 ? 1 : 0;
        const qint64 status = sku["status"].get<qint64>() > 0 ? 1 : 0;
        // The default variant has to be one that is on offer, so a default with status 0 is
        // refused.
        if (isDefault && !status)
            return RouteHelpers::refused(QStringLiteral("默认规格不能下架"));
        // A combination is its set of title and value pairs, in any order.
        QStringList pairs;
        for (const Json &item : items) {
            if (!item.is_object() || !item.value("specTitle", Json()).is_string() || !item.value("val", Json()).is_string())
                return badParameter();
            // A control character stands between title and value, and another one between pairs,
            // so different combinations do not run together: "ab" with "c" and "a" with "bc" would
            // both read "abc" if simply joined.
            pairs << QString::fromStdString(item["specTitle"].get<std::string>() + '\x1f' + item["val"].get<std::string>());
        }
        // Sorting makes the order of the items irrelevant: size L with colour red, and colour red
        // with size L, give the same key and count as a repeat. An empty list of items gives the
        // empty key, so at most one variant may come without items.
        pairs.sort();
        const QString combination = pairs.join(QChar(0x1e));
        if (combinations.contains(combination))
            return RouteHelpers::refused(QStringLiteral("规格组合重复"));
        combinations.insert(combination);
        defaults += int(isDefault);
        parsed.append({sku["id"].get<qint64>(), items.dump(), price, isDefault, status});
    }
    // No default at all is accepted; only a second one is refused.
    if (defaults > 1)
        return RouteHelpers::refused(QStringLiteral("只能设置一个默认规格"));
    // The ids that survive this save, both updated and newly inserted. Whatever else is stored for
    // the combo is removed at the end.
    QSet<qint64> kept;
    for (const Sku &sku : parsed) {
        // An id counts only when its row belongs to this combo. One from another combo, or one
        // already deleted, is treated as new and gets a fresh id, so another combo's variant is
        // not overwritten.
        const bool stored = sku.id > 0
            && RouteHelpers::count(s.db(), QStringLiteral("SELECT COUNT(*) FROM combo_skus WHERE id = ? AND combo_id = ?"),
                                   {sku.id, comboId})
                > 0;
        // The UPDATE and the INSERT both begin with spec, price, is_default and status, so they
        // share this list. Each appends its own last value: the variant's id or the combo's id.
        const QVariantList values{QString::fromStdString(sku.spec), sku.price, sku.isDefault, sku.status};
        if (stored) {
            s.db().exec(QStringLiteral("UPDATE combo_skus SET spec = ?, price = ?, is_default = ?, status = ?"
                                       " WHERE id = ?"),
                        values + QVariantList{sku.id});
            kept.insert(sku.id);
        } else if (const auto id = s.db().insert(QStringLiteral("INSERT INTO combo_skus (spec, price, is_default,"
                                                                " status, combo_id) VALUES (?, ?, ?, ?, ?)"),
                                                 values + QVariantList{comboId})) {
            // A new id must be noted too, or the cleanup below would delete the row just inserted.
            kept.insert(*id);
        }
    }
    QSqlQuery query = s.db().exec(QStringLiteral("SELECT id FROM combo_skus WHERE combo_id = ?"), {comboId});
    // The leftovers are collected first and deleted after the read is finished. If 1, 2 and 3 are
    // stored and the save sends 2 and a new variant that becomes 4, then 2 and 4 are kept and 1
    // and 3 go.
    QList<qint64> stale;
    while (query.next()) {
        if (!kept.contains(query.value(0).toLongLong()))
            stale << query.value(0).toLongLong();
    }
    for (qint64 id : stale)
        s.db().exec(QStringLiteral("DELETE FROM combo_skus WHERE id = ?"), {id});
    return std::nullopt;
}

// Saves the whole settings form of a combo. It checks its own keys first, then lets the filing,
// the variants and the watermark do their part, each of which may still refuse, and writes the
// item's own columns last.
RouteReply comboSettingSaveV2(const Showcase &s)
{
    const RouteRequest &request = s.request();
    const qint64 id = RouteHelpers::integer(request, "id").value_or(0);
    const QString title = RouteHelpers::text(request, "title").value_or(QString()).trimmed();
    if (!s.ownsItem(id))
        return s.missingItem();
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入名称"));

    // The integer keys of the form and their columns; absent ones keep
    // their value.
    static const QList<QPair<const char *, const char *>> integers = {
        {"captureCheck", "status_capture"}, {"isPublic", "is_public"},       {"downEnable", "down_enable"},
        {"displayMode", "display_mode"},    {"price", "price"},              {"priceDiscuss", "price_discuss"},
        {"draftCount", "draft_count"},      {"draftFree", "draft_free"},     {"finalCount", "final_count"},
        {"isOfferClothing", "is_offer_clothing"}, {"isOfferMake", "is_offer_make"},
        {"isOfferAlbum", "is_offer_album"}, {"status", "status"},            {"isMultiple", "is_multiple"},
        {"needPay", "need_pay"},
    };
    // Shared by the loop and the single reads below, so one test after them covers every integer
    // of the form.
    bool bad = false;
    QList<QPair<const char *, qint64>> updates;
    for (const auto &[key, column] : integers) {
        // Only keys that were sent are queued, which is what lets the absent ones keep their
        // value. Nothing is written yet, since a later key may still be bad.
        if (const auto value = optionalInteger(request, key, &bad))
            updates.append({column, *value});
    }
    // clothingNum, payRate and deposit are not in the table above because leaving them out clears
    // them. needPay, isMultiple and price are in it and are read again here only because the rules
    // below need their values; their columns are written through the queue.
    const auto clothingNum = optionalInteger(request, "clothingNum", &bad);
    const auto payRate = optionalInteger(request, "payRate", &bad);
    const auto deposit = optionalInteger(request, "deposit", &bad);
    const auto needPay = optionalInteger(request, "needPay", &bad);
    const auto isMultiple = optionalInteger(request, "isMultiple", &bad);
    const auto price = optionalInteger(request, "price", &bad);
    if (bad || (needPay && (*needPay < 1 || *needPay > 3)) || (price && *price < 0))
        return badParameter();
    // needPay 2 asks for a deposit, either as an amount or as a rate. With deposit 0 and payRate
    // 30 it passes; with neither it is refused.
    if (needPay.value_or(1) == 2 && deposit.value_or(0) == 0 && payRate.value_or(0) <= 0)
        return RouteHelpers::refused(QStringLiteral("请设置定金"));

    if (auto refused = s.file(id))
        return *refused;
    // A missing isMultiple counts as 0 and leads to the else branch, which removes the stored
    // variants.
    if (isMultiple.value_or(0) > 0) {
        if (auto refused = saveSkus(s, id))
            return *refused;
    } else {
        s.db().exec(QStringLiteral("DELETE FROM combo_skus WHERE combo_id = ?"), {id});
    }
    // The condition narrows the watermark update to this one item, whereas the global settings
    // save points the same helper at showcase_settings.
    if (auto refused = s.watermark("showcase_items", "id = ?", {id}))
        return *refused;
    // The column name is spliced into the SQL, since a name cannot be bound. It comes from the
    // fixed table above, never from the request.
    for (const auto &[column, value] : updates)
        s.db().exec(QStringLiteral("UPDATE showcase_items SET %1 = ? WHERE id = ?").arg(QLatin1String(column)),
                    {value, id});
    // An amount wins over a rate, so at most one of them is stored. needPay 2 with deposit 5000
    // and payRate 30 stores the deposit and a NULL rate; with deposit 0 it stores rate 30 and a
    // NULL deposit. With needPay left out or other than 2, both become NULL.
    const bool depositChosen = needPay.value_or(0) == 2 && deposit.value_or(0) > 0;
    // These columns are assigned without COALESCE: the form is taken as complete, so a text left
    // out or blank erases what was stored.
    s.db().exec(QStringLiteral("UPDATE showcase_items SET title = ?, duration = ?, address = ?, \"desc\" = ?, tips = ?,"
                               " clothing_num = ?, pay_rate = ?, deposit = ? WHERE id = ?"),
                {title, trimmedOrNull(request, "duration"), trimmedOrNull(request, "address"),
                 trimmedOrNull(request, "desc"), trimmedOrNull(request, "tips"), orNull(clothingNum),
                 orNull(needPay.value_or(0) == 2 && !depositChosen ? payRate : std::nullopt),
                 orNull(depositChosen ? deposit : std::nullopt), id});
    s.touch(id);
    return RouteReply::success(s.records().item(s.showcaseKind(), s.gid(), id));
}

// The portfolio's counterpart of comboSettingSaveV2, without variants and payment. Integers that
// are left out keep their stored values, but a missing description is cleared.
RouteReply portfolioSettingSaveV2(const Showcase &s)
{
    const RouteRequest &request = s.request();
    const qint64 id = RouteHelpers::integer(request, "id").value_or(0);
    const QString title = RouteHelpers::text(request, "title").value_or(QString()).trimmed();
    if (!s.ownsItem(id))
        return s.missingItem();
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入名称"));
    bool bad = false;
    const auto capture = optionalInteger(request, "captureCheck", &bad);
    // The key is "publicCheck" here and "isPublic" in the combo form, though both end up in
    // is_public.
    const auto isPublic = optionalInteger(request, "publicCheck", &bad);
    const auto downEnable = optionalInteger(request, "downEnable", &bad);
    const auto displayMode = optionalInteger(request, "displayMode", &bad);
    if (bad || (displayMode && *displayMode != 1 && *displayMode != 2))
        return badParameter();
    // Filing and watermark can both refuse, so they come before the UPDATE of the item's own
    // columns.
    if (auto refused = s.file(id))
        return *refused;
    if (auto refused = s.watermark("showcase_items", "id = ?", {id}))
        return *refused;
    s.db().exec(QStringLiteral("UPDATE showcase_items SET title = ?, \"desc\" = ?,"
                               " status_capture = COALESCE(?, status_capture), is_public = COALESCE(?, is_public),"
                               " down_enable = COALESCE(?, down_enable), display_mode = COALESCE(?, display_mode)"
                               " WHERE id = ?"),
                {title, trimmedOrNull(request, "desc"), orNull(capture), orNull(isPublic), orNull(downEnable),
                 orNull(displayMode), id});
    s.touch(id);
    return RouteReply::success(s.records().item(s.showcaseKind(), s.gid(), id));
}

// Stores the sent key as the cover directly. Unlike portfolioCoverSet, it does not ask for the
// picture to be one of the item's photos.
RouteReply comboCoverUpload(const Showcase &s)
{
    const qint64 pid = RouteHelpers::integer(s.request(), "pid").value_or(0);
    const QString key = RouteHelpers::text(s.request(), "key").value_or(QString());
    if (!s.ownsItem(pid))
        return s.missingItem();
    if (key.isEmpty())
        return badParameter();
    s.db().exec(QStringLiteral("UPDATE showcase_items SET cover = ? WHERE id = ?"), {key, pid});
    s.touch(pid);
    return RouteReply::success(true);
}

RouteReply comboSkuList(const Showcase &s)
{
    const qint64 cid = RouteHelpers::integer(s.request(), "cid").value_or(0);
    // skus() gets nothing but the combo's id, so the ownership check in front of it is what ties
    // the answer to the studio and the kind.
    return s.ownsItem(cid) ? RouteReply::success(s.records().skus(cid)) : s.missingItem();
}

// Option groups: the backend's own (gid 0) and the studio's.
RouteReply missingSpec()
{
    return RouteHelpers::refused(QStringLiteral("规格不存在"));
}

// Tells whether the studio may use an option group or, with `own`, whether the group is its own.
// For studio 12 the condition becomes gid IN (12, 0) without `own` and gid IN (12, 12) with it, so
// one statement serves both.
bool ownsSpec(const Showcase &s, qint64 id, bool own)
{
    return RouteHelpers::count(s.db(),
                               QStringLiteral("SELECT COUNT(*) FROM combo_specs WHERE id = ? AND gid IN (?, ?)"),
                               {id, s.gid(), own ? s.gid() : 0})
        > 0;
}

RouteReply comboSpecList(const Showcase &s)
{
    return RouteReply::success(s.records().specs(s.gid()));
}

// Creates an option group, or renames one when an id is sent.
RouteReply comboSpecSave(const Showcase &s)
{
    const QString title = RouteHelpers::text(s.request(), "title").value_or(QString()).trimmed();
    const auto id = RouteHelpers::integer(s.request(), "id");
    if (title.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入规格名称"));
    // A title must be unique among the studio's own groups and the shared ones it sees beside
    // them. The row being renamed is left out by its id, so saving an unchanged title is not taken
    // for a repeat; a new group passes 0 there.
    const qint64 same = RouteHelpers::count(
        s.db(), QStringLiteral("SELECT COUNT(*) FROM combo_specs WHERE gid IN (0, ?) AND title = ? AND id != ?"),
        {s.gid(), title, id.value_or(0)});
    if (same > 0)
        return RouteHelpers::refused(QStringLiteral("规格名称已存在"));
    if (id) {
        // Asks for the studio's own group, so a shared one cannot be renamed and is answered as
        // missing.
        if (!ownsSpec(s, *id, true))
            return missingSpec();
        s.db().exec(QStringLiteral("UPDATE combo_specs SET title = ? WHERE id = ?"), {title, *id});
    } else if (!s.db().insert(QStringLiteral("INSERT INTO combo_specs (gid, title, \"desc\", is_system,"
                                             " is_photo_count, is_must, order_num) VALUES (?, ?, '', 0, 0, 0, ?)"),
                              {s.gid(), title,
                               RowOrder::last(s.db(), "combo_specs", "gid = ?", QVariantList{s.gid()})})) {
        return RouteHelpers::refused(QStringLiteral("保存失败"));
    }
    return RouteReply::success(true);
}

RouteReply comboSpecRemove(const Showcase &s)
{
    const qint64 id = RouteHelpers::integer(s.request(), "id").value_or(0);
    // The two checks separate two refusals: a group the studio cannot see is missing, while a
    // shared one exists but may not be deleted. In the other order, both would get the second
    // message.
    if (!ownsSpec(s, id, false))
        return missingSpec();
    if (!ownsSpec(s, id, true))
        return RouteHelpers::refused(QStringLiteral("系统规格不可删除"));
    // The values go before their group, so none is left under a group that is gone.
    s.db().exec(QStringLiteral("DELETE FROM combo_spec_values WHERE spec_id = ?"), {id});
    s.db().exec(QStringLiteral("DELETE FROM combo_specs WHERE id = ?"), {id});
    return RouteReply::success(true);
}

RouteReply comboSpecValSave(const Showcase &s)
{
    const qint64 specId = RouteHelpers::integer(s.request(), "specId").value_or(0);
    const QString content = RouteHelpers::text(s.request(), "content").value_or(QString()).trimmed();
    const auto id = RouteHelpers::integer(s.request(), "id");
    // A shared group is enough here: the studio may add values of its own to it, and these carry
    // the studio's gid.
    if (!ownsSpec(s, specId, false))
        return missingSpec();
    if (content.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入规格值"));
    // Compared within the one group, against the shared values and the studio's own. Another
    // studio's equal value does not count, and neither does the value being changed.
    const qint64 same = RouteHelpers::count(
        s.db(),
        QStringLiteral("SELECT COUNT(*) FROM combo_spec_values WHERE spec_id = ? AND gid IN (0, ?) AND content = ?"
                       " AND id != ?"),
        {specId, s.gid(), content, id.value_or(0)});
    if (same > 0)
        return RouteHelpers::refused(QStringLiteral("规格值已存在"));
    // Holds the id to read back, whichever branch runs: the sent one after a change, the new one
    // after an insert. It is empty only when the insert failed.
    std::optional<qint64> saved = id;
    if (id) {
        // The value must belong to the named group and to the studio. A shared value, with gid 0,
        // is therefore answered as missing and not changed.
        if (RouteHelpers::count(s.db(),
                                QStringLiteral("SELECT COUNT(*) FROM combo_spec_values WHERE id = ? AND spec_id = ?"
                                               " AND gid = ?"),
                                {*id, specId, s.gid()})
            == 0)
            return RouteHelpers::refused(QStringLiteral("规格值不存在"));
        s.db().exec(QStringLiteral("UPDATE combo_spec_values SET content = ? WHERE id = ?"), {content, *id});
    } else {
        saved = s.db().insert(QStringLiteral("INSERT INTO combo_spec_values (gid, spec_id, content) VALUES (?, ?, ?)"),
                              {s.gid(), specId, content});
    }
    return saved ? RouteReply::success(s.records().specValue(*saved))
                 : RouteHelpers::refused(QStringLiteral("保存失败"));
}

RouteReply comboSpecValRemove(const Showcase &s)
{
    const qint64 specId = RouteHelpers::integer(s.request(), "specId").value_or(0);
    // A value is named by its content here, not by an id, and the text is used as sent, without
    // trimming.
    const QString content = RouteHelpers::text(s.request(), "content").value_or(QString());
    if (!ownsSpec(s, specId, false))
        return missingSpec();
    // Only the studio's own values go; the answer tells whether one did.
    const qint64 found = RouteHelpers::count(
        s.db(), QStringLiteral("SELECT COUNT(*) FROM combo_spec_values WHERE spec_id = ? AND gid = ? AND content = ?"),
        {specId, s.gid(), content});
    // The count had to be taken before this DELETE. Finding nothing is not refused but answered as
    // a success that carries false.
    s.db().exec(QStringLiteral("DELETE FROM combo_spec_values WHERE spec_id = ? AND gid = ? AND content = ?"),
                {specId, s.gid(), content});
    return RouteReply::success(found > 0);
}

RouteReply portfolioCoverSet(const Showcase &s)
{
    const qint64 pid = RouteHelpers::integer(s.request(), "pid").value_or(0);
    // The cover goes through keyOf before it is compared with the photos' object keys, and the
    // same key is then stored.
    const QString key = s.records().keyOf(RouteHelpers::text(s.request(), "cover").value_or(QString()));
    if (!s.ownsItem(pid))
        return s.missingItem();
    // The cover is one of the portfolio's own photos.
    const qint64 photos = RouteHelpers::count(
        s.db(),
        QStringLiteral("SELECT COUNT(*) FROM showcase_photos WHERE owner_id = ? AND kind = ? AND object_key = ?"),
        {pid, s.kind(), key});
    // Without this check the cover could be a picture that does not belong to the portfolio.
    if (photos == 0)
        return RouteHelpers::refused(QStringLiteral("请选择作品中的照片"));
    s.db().exec(QStringLiteral("UPDATE showcase_items SET cover = ? WHERE id = ?"), {key, pid});
    s.touch(pid);
    return RouteReply::success(true);
}

} // namespace

// Registers the shared table for both kinds and then each kind's extras. In all three tables Get
// and PostRead routes ask for the viewKey and PostWrite routes for the manageKey; a new row should
// keep to that pairing.
void ShowcaseRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    // The kinds are taken by address, and the routes go on referring to them after install
    // returns, so combo() and portfolio() have to return objects that last.
    for (const ShowcaseKind *each : {&ShowcaseKind::combo(), &ShowcaseKind::portfolio()}) {
        const ShowcaseKind &kind = *each;
        // The paths are built from the kind, and the info route is the one whose ending differs:
        // "/info" for combos and "/info/v2" for portfolios, with the same handler.
        installFor(routes, context, kind, {
            {Get, kind.path("/list"), kind.viewKey, showcaseItemList},
            {Get, kind.path("/count"), kind.viewKey, showcaseItemCount},
            {Get, kind.path(kind.isCombo() ? "/info" : "/info/v2"), kind.viewKey, showcaseItemInfo},
            {PostWrite, kind.path("/create"), kind.manageKey, showcaseItemCreate},
            {PostWrite, kind.path("/update"), kind.manageKey, showcaseItemUpdate},
            {PostWrite, kind.path("/reorder"), kind.manageKey, showcaseItemReorder},
            {PostWrite, kind.path("/remove/forever"), kind.manageKey, showcaseItemRemoveForever},
            {Get, kind.path("/global/setting"), kind.viewKey, showcaseItemGlobalSetting},
            {PostWrite, kind.path("/global/setting/save"), kind.manageKey, showcaseItemGlobalSettingSave},
            {PostRead, kind.path("/mini/code"), kind.viewKey, showcaseItemMiniCode},
            {PostRead, kind.path("/list/mini/code"), kind.viewKey, showcaseItemListMiniCode},
            {Get, kind.path("/category/list"), kind.viewKey, showcaseCategoryList},
            {PostWrite, kind.path("/category/create"), kind.manageKey, showcaseCategoryCreate},
            {PostWrite, kind.path("/category/update"), kind.manageKey, showcaseCategoryUpdate},
            {PostWrite, kind.path("/category/remove"), kind.manageKey, showcaseCategoryRemove},
            {PostWrite, kind.path("/category/reorder"), kind.manageKey, showcaseCategoryReorder},
            {Get, kind.path("/tag/list"), kind.viewKey, showcaseTagList},
            {Get, kind.path("/tag/list/cat"), kind.viewKey, showcaseTagListCat},
            {Get, kind.path("/tag/list/cats"), kind.viewKey, showcaseTagListCats},
            {PostWrite, kind.path("/tag/create"), kind.manageKey, showcaseTagCreate},
            {PostWrite, kind.path("/tag/update"), kind.manageKey, showcaseTagUpdate},
            {PostWrite, kind.path("/tag/remove"), kind.manageKey, showcaseTagRemove},
            {PostWrite, kind.path("/tag/reorder"), kind.manageKey, showcaseTagReorder},
            {Get, kind.photoPath("/list"), kind.viewKey, showcasePhotoList},
            {PostWrite, kind.photoPath("/create"), kind.manageKey, showcasePhotoCreate},
            {PostWrite, kind.photoPath("/remove"), kind.manageKey, showcasePhotoRemove},
            {PostWrite, kind.photoPath("/reorder"), kind.manageKey, showcasePhotoReorder},
            {PostWrite, kind.photoPath("/reorder/name"), kind.manageKey, showcasePhotoReorderName},
        });
    }
    // From here on the paths are written out in full, because these routes exist for one kind
    // only. The kind is still passed on, as the handlers use it for ownership checks.
    const ShowcaseKind &combo = ShowcaseKind::combo();
    installFor(routes, context, combo, {
        {PostWrite, "/combo/setting/save/v2", combo.manageKey, comboSettingSaveV2},
        {PostWrite, "/combo/cover/upload", combo.manageKey, comboCoverUpload},
        {Get, "/combo/sku/list", combo.viewKey, comboSkuList},
        {Get, "/combo/spec/list", combo.viewKey, comboSpecList},
        {PostWrite, "/combo/spec/save", combo.manageKey, comboSpecSave},
        {PostWrite, "/combo/spec/remove", combo.manageKey, comboSpecRemove},
        {PostWrite, "/combo/spec/val/save", combo.manageKey, comboSpecValSave},
        {PostWrite, "/combo/spec/val/remove", combo.manageKey, comboSpecValRemove},
    });
    const ShowcaseKind &portfolio = ShowcaseKind::portfolio();
    installFor(routes, context, portfolio, {
        {PostWrite, "/portfolio/setting/save/v2", portfolio.manageKey, portfolioSettingSaveV2},
        {PostWrite, "/portfolio/cover/set", portfolio.manageKey, portfolioCoverSet},
    });
}

} // namespace vantrel::standin
