/*
 * Defines the tables behind a studio's packages, portfolios and mini-program home page, and fills
 * them with demonstration data. The schema module pairs the statements with a seeding function,
 * which builds one ShowcaseSeeder on the context it is given and runs it. The seeder writes rows
 * through `insert` and takes object keys from Pictures, which either declares a picture for later
 * drawing or renders and stores it at once. Ids returned by the earlier steps feed the later ones,
 * so the order in `run` matters. A failed insert does not stop the run: it clears `ok`, which
 * becomes the function's result.
 */
#include "routes/showcase_schema.h"

#include "cdn/cdn_pictures.h"
#include "cdn/picture_painter.h"
#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "object_store.h"
#include "routes/route_helpers.h"
#include "stand_in_context.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

namespace {

using Json = nlohmann::ordered_json;

// Packages and portfolios share the showcase tables and are told apart by `kind`, "combo" or
// "portfolio". IF NOT EXISTS makes the statements repeatable, but it also means that a column
// added here does not reach a table that already exists. No foreign keys are declared, so deleting
// an item leaves its links, photos and variants behind unless they are deleted too. "desc" is
// quoted because it is an SQL keyword.
const QStringList kStatements = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS showcase_items ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, gid INTEGER NOT NULL, kind TEXT NOT NULL,"
                   " title TEXT NOT NULL, cover TEXT NOT NULL DEFAULT '', \"desc\" TEXT,"
                   " status INTEGER NOT NULL DEFAULT 1, read_count INTEGER NOT NULL DEFAULT 0,"
                   " order_num INTEGER NOT NULL DEFAULT 0, watermark TEXT,"
                   " watermark_type INTEGER NOT NULL DEFAULT 1, watermark_opacity INTEGER NOT NULL DEFAULT 50,"
                   " status_capture INTEGER NOT NULL DEFAULT 0, display_mode INTEGER NOT NULL DEFAULT 1,"
                   " is_public INTEGER NOT NULL DEFAULT 1, down_enable INTEGER NOT NULL DEFAULT 0,"
                   " create_time INTEGER NOT NULL, update_time INTEGER NOT NULL,"
                   " is_multiple INTEGER NOT NULL DEFAULT 0, price INTEGER NOT NULL DEFAULT 0,"
                   " price_discuss INTEGER NOT NULL DEFAULT 0, tips TEXT, hours INTEGER, duration TEXT,"
                   " address TEXT, draft_count INTEGER NOT NULL DEFAULT 0, draft_free INTEGER NOT NULL DEFAULT 0,"
                   " final_count INTEGER NOT NULL DEFAULT 0, is_offer_clothing INTEGER NOT NULL DEFAULT 0,"
                   " clothing_num INTEGER, is_offer_make INTEGER NOT NULL DEFAULT 0,"
                   " is_offer_album INTEGER NOT NULL DEFAULT 0, need_pay INTEGER NOT NULL DEFAULT 1,"
                   " pay_rate INTEGER, deposit INTEGER)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS showcase_categories ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, gid INTEGER NOT NULL, kind TEXT NOT NULL,"
                   " title TEXT NOT NULL, cover TEXT, order_num INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS showcase_tags ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, gid INTEGER NOT NULL, kind TEXT NOT NULL,"
                   " category_id INTEGER NOT NULL, title TEXT NOT NULL, order_num INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS showcase_item_categories ("
                   " item_id INTEGER NOT NULL, category_id INTEGER NOT NULL, PRIMARY KEY (item_id, category_id))"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS showcase_item_tags ("
                   " item_id INTEGER NOT NULL, tag_id INTEGER NOT NULL, PRIMARY KEY (item_id, tag_id))"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS showcase_photos ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, gid INTEGER NOT NULL, kind TEXT NOT NULL,"
                   " owner_id INTEGER NOT NULL, object_key TEXT NOT NULL, original_name TEXT NOT NULL,"
                   " size INTEGER NOT NULL, exif TEXT NOT NULL, upload_time INTEGER NOT NULL,"
                   " order_num INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS showcase_settings ("
                   " gid INTEGER NOT NULL, kind TEXT NOT NULL, watermark TEXT, watermark_type INTEGER,"
                   " watermark_opacity INTEGER, status_capture INTEGER NOT NULL DEFAULT 0,"
                   " need_pay INTEGER NOT NULL DEFAULT 1, pay_rate INTEGER,"
                   " hidden_display INTEGER NOT NULL DEFAULT 1, hidden_password TEXT, PRIMARY KEY (gid, kind))"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS combo_specs ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, gid INTEGER NOT NULL, title TEXT NOT NULL,"
                   " \"desc\" TEXT NOT NULL DEFAULT '', is_system INTEGER NOT NULL DEFAULT 0,"
                   " is_photo_count INTEGER NOT NULL DEFAULT 0, is_must INTEGER NOT NULL DEFAULT 0,"
                   " order_num INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS combo_spec_values ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, gid INTEGER NOT NULL, spec_id INTEGER NOT NULL,"
                   " content TEXT NOT NULL, cover TEXT)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS combo_skus ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, combo_id INTEGER NOT NULL, spec TEXT NOT NULL,"
                   " price INTEGER NOT NULL, is_default INTEGER NOT NULL DEFAULT 0,"
                   " status INTEGER NOT NULL DEFAULT 1)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS home_pages ("
                   " gid INTEGER PRIMARY KEY, template INTEGER NOT NULL DEFAULT 1,"
                   " template_combo INTEGER NOT NULL DEFAULT 1, template_portfolio INTEGER NOT NULL DEFAULT 1,"
                   " reservable INTEGER NOT NULL DEFAULT 0, read_count INTEGER NOT NULL DEFAULT 0,"
                   " combo_ids TEXT NOT NULL DEFAULT '[]', portfolio_ids TEXT NOT NULL DEFAULT '[]',"
                   " tabs TEXT NOT NULL DEFAULT '[]')"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS home_swipers ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, gid INTEGER NOT NULL, cover TEXT NOT NULL,"
                   " target_type INTEGER NOT NULL DEFAULT 0, target_id INTEGER,"
                   " order_num INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS home_members ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, gid INTEGER NOT NULL, name TEXT NOT NULL,"
                   " title TEXT NOT NULL, cover TEXT NOT NULL DEFAULT '', intro TEXT,"
                   " order_num INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS home_template_categories ("
                   " id INTEGER PRIMARY KEY, title TEXT NOT NULL, order_num INTEGER NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS home_templates ("
                   " id INTEGER PRIMARY KEY, cat_id INTEGER NOT NULL, name TEXT NOT NULL, cover TEXT NOT NULL,"
                   " order_index INTEGER NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS home_cases ("
                   " id INTEGER PRIMARY KEY, title TEXT NOT NULL, cover TEXT NOT NULL, code TEXT NOT NULL,"
                   " order_num INTEGER NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS mp_bindings ("
                   " gid INTEGER PRIMARY KEY, open_id TEXT NOT NULL, msg_open INTEGER NOT NULL DEFAULT 0)"),
};

// The seed's pictures, under object keys that carry their pixel size
// between two "-", as uploaded photos do. Covers are painted when first
// asked for; photos at once, as their byte size is kept with them.
class Pictures
{
public:
    // Keeps references only, so the database and the object store must outlive this object.
    Pictures(const Database &db, ObjectStore &objects)
        : _db(db)
        , _objects(objects)
    {
    }

    // Only registers the picture's description under its key; no image is made here. The result is
    // empty when the declaration fails, and the callers decide what goes into the row then.
    std::optional<QString> cover(const QString &name, int width = 240, int height = 160)
    {
        const QString key = keyOf(name, width, height);
        // The key is passed twice: as the name the picture is found under and as the text inside
        // its description.
        if (!CdnPictures::declare(_db, key, {PictureKind::Cover, {width, height}, key}))
            return std::nullopt;
        return key;
    }

    // A template's cover: the mini program's home page on a phone screen in
    // the template's colours (status bar, banner, title, a grid of package
    // covers and the tab bar), stored at once as JPEG.
    std::optional<QString> screen(const QString &name, const QString &title, int width, int height)
    {
        const QString key = keyOf(name, width, height);
        // Colours come from a hash of the name, not from a random source, so a template looks the
        // same each time it is seeded.
        const quint32 hash = PicturePainter::stableHash(name);
        // The remainder stays within 0 to 359, the range fromHsv accepts for a hue.
        const QColor accent = QColor::fromHsv(int(hash % 360), 150, 210);
        // Uses higher bits than the hue does. Since 360 is divisible by 3, a plain hash % 3 would
        // be fixed by the hue, and dark screens would be tied to certain colours.
        const bool dark = (hash >> 10) % 3 == 0;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(dark ? QColor(24, 24, 28) : QColor(246, 246, 248));
        {
            // The inner block ends the painter's life before the image is encoded below, so
            // drawing is finished by then.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor ink = dark ? QColor(240, 240, 240) : QColor(30, 30, 30);
            // Nearly all positions are fractions of the width or height, so the layout scales with
            // the size asked for. At 279 x 600 this side margin is 13.95 pixels.
            const qreal m = width * 0.05;
            QFont font = p.font();
            // Integer division gives 12 pixels at a height of 600. The lower bound keeps small
            // screens legible and the size above zero, which setPixelSize requires.
            font.setPixelSize(qMax(8, height / 48));
            p.setFont(font);
            p.setPen(ink);
            p.drawText(QRectF(m, 0, width - 2 * m, height * 0.045), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("9:41"));
            p.drawText(QRectF(m, 0, width - 2 * m, height * 0.045), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("100%"));
            // At a height of 600 the banner runs from 36 to 192. For a QRectF, bottom() is exactly
            // y plus height, and the title, button and grid below are placed from it.
            const QRectF banner(m, height * 0.06, width - 2 * m, height * 0.26);
            QPainterPath round;
            round.addRoundedRect(banner, 8, 8);
            // The clip rounds the picture's corners, as drawImage itself fills the whole
            // rectangle.
            p.setClipPath(round);
            p.drawImage(banner, PicturePainter::paint({PictureKind::Cover, banner.size().toSize(), name + QStringLiteral("-banner")}));
            // Without this the title, which lies below the banner, would be clipped away entirely.
            p.setClipping(false);
            font.setPixelSize(qMax(9, height / 36));
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRectF(m, banner.bottom() + 6, width - 2 * m, height * 0.06), Qt::AlignVCenter | Qt::AlignLeft, title);
            // Stays in force to the end of the block, so the button, the tab bar and its dots are
            // drawn without an outline. Text needs a pen, so it has to be drawn before this line.
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawRoundedRect(QRectF(width - m - width * 0.22, banner.bottom() + 10, width * 0.22, height * 0.035), 6, 6);
            // At 279 x 600 the grid starts at 240. The cell height is then chosen so that two rows
            // and one gap end at 0.88 of the height, 528, which leaves 24 pixels free above the
            // tab bar at 552.
            const qreal top = banner.bottom() + height * 0.08;
            const qreal gap = m * 0.6;
            const qreal cell = (width - 2 * m - gap) / 2;
            const qreal cellHeight = (height * 0.88 - top - gap) / 2;
            for (int i = 0; i < 4; ++i) {
                // The remainder picks the column and the integer division the row: card 3 lands in
                // column 1, row 1, at the lower right.
                const QRectF card(m + (i % 2) * (cell + gap), top + (i / 2) * (cellHeight + gap), cell, cellHeight);
                QPainterPath clip;
                clip.addRoundedRect(card, 6, 6);
                p.setClipPath(clip);
                p.drawImage(card, PicturePainter::paint({PictureKind::Cover, card.size().toSize(), name + QString::number(i)}));
                p.setClipping(false);
            }
            // Painted after the grid and without a clip, across the full width and down to the
            // lower edge.
            const QRectF bar(0, height * 0.92, width, height * 0.08);
            p.fillRect(bar, dark ? QColor(36, 36, 40) : Qt::white);
            for (int i = 0; i < 4; ++i) {
                p.setBrush(i == 0 ? accent : QColor(160, 160, 166));
                // The centres sit at 1/8, 3/8, 5/8 and 7/8 of the width, the middles of four equal
                // columns. The first dot takes the accent colour, as the home tab is the open one.
                p.drawEllipse(QPointF(width * (i * 2 + 1) / 8.0, bar.center().y()), height * 0.012, height * 0.012);
            }
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QString error;
        // Encoding and storing are tried in that order, so nothing is stored when encoding fails.
        // The error text is not passed on; the caller sees only the empty result.
        if (!image.save(&buffer, "JPEG", 85) || !_objects.put(key, jpeg, &error))
            return std::nullopt;
        return key;
    }

    // Renders and stores the photo now, because the row needs its real byte size. `size` is
    // written only on success, so a caller should set it beforehand.
    std::optional<QString> photo(const QString &name, const QString &exif, int width, int height, qint64 *size)
    {
        const QString key = keyOf(name, width, height);
        const QByteArray jpeg = CdnPictures::render({PictureKind::Photo, {width, height}, key, exif});
        QString error;
        // An empty array means that rendering failed; it is caught here so that no empty object is
        // stored.
        if (jpeg.isEmpty() || !_objects.put(key, jpeg, &error))
            return std::nullopt;
        *size = jpeg.size();
        return key;
    }

private:
    // "combo-cover-1" at 240 x 160 becomes "seed/combo-cover-1-240x160-.jpg". The size is part of
    // the key, so one name at two sizes gives two objects. The name is filled in first, so it must
    // not hold a marker such as "%2", which the later arg calls would replace.
    static QString keyOf(const QString &name, int width, int height)
    {
        return QStringLiteral("seed/%1-%2x%3-.jpg").arg(name).arg(width).arg(height);
    }

    const Database &_db;
    ObjectStore &_objects;
};

// Template covers are phone screens at the ratio the selector shows
// them (0.465).
constexpr int kPhoneWidth = 279;
// 279 / 600 is exactly 0.465, so the two constants have to change together.
constexpr int kPhoneHeight = 600;

// Holds what the seeding steps share: the studio's id, one timestamp, the picture helper and the
// running result. It is an aggregate built from the context alone, and the other members take
// their defaults from it, so `context` must remain the first member.
struct ShowcaseSeeder
{
    StandInContext &context;
    Database &db = context.database;
    Pictures pictures{context.database, context.objects};
    // Goes into the rows that belong to the studio. System option groups use 0 instead, and the
    // template and case tables have no such column.
    qint64 gid = DemoData::studioId;
    // Read once, so that the creation and upload times below are offsets from the same instant.
    qint64 now = context.clock.nowMs();
    // Starts true and can only turn false: each update has the form `ok = ok && ...`, so a later
    // success cannot hide an earlier failure.
    bool ok = true;

    // The one path for adding rows. The values are bound by position, so their order must match
    // the column list in the statement.
    std::optional<qint64> insert(const QString &sql, const QVariantList &values)
    {
        const auto id = db.insert(sql, values);
        // The row is written before `ok` is consulted, so inserts go on after a failure. Where a
        // declaration or a store call stands to the right of `ok &&`, it is skipped once `ok` is
        // false.
        ok = ok && id.has_value();
        return id;
    }

    // A case's mini-program code: a real QR code of its page, stored as PNG.
    QVariant caseCode(int id)
    {
        // These keys carry no pixel size, unlike the keys built by Pictures.
        const QString key = QStringLiteral("seed/case-code-%1.png").arg(id);
        const QByteArray png = RouteHelpers::qrPng(QStringLiteral("vantrel://case/detail?id=%1").arg(id), 240);
        // An empty PNG ends the chain before anything is stored. The key is returned in either
        // case; the failure is reported through `ok` alone.
        ok = ok && !png.isEmpty() && context.objects.put(key, png, nullptr);
        return key;
    }

    // Adapts the optional key to a value that can be bound: a failure clears `ok` and yields an
    // empty string, so the caller can still build its row.
    QVariant screen(const QString &name, const QString &title)
    {
        const auto key = pictures.screen(name, title, kPhoneWidth, kPhoneHeight);
        ok = ok && key.has_value();
        return key.value_or(QString());
    }

    // The same adapter for covers declared at the default size of 240 x 160. Different rows need
    // different names, or they share one picture.
    QVariant picture(const QString &name)
    {
        const auto key = pictures.cover(name);
        ok = ok && key.has_value();
        return key.value_or(QString());
    }

    // The cover's name is built from the kind and the order, not from the title: "combo" with
    // order 2 gives "combo-cat-2". Two categories of one kind with the same order would therefore
    // share a cover. Returns 0 when the insert fails.
    qint64 category(const char *kind, const QString &title, int order)
    {
        return insert(QStringLiteral("INSERT INTO showcase_categories (gid, kind, title, cover, order_num)"
                                     " VALUES (?, ?, ?, ?, ?)"),
                      {gid, QLatin1String(kind), title, picture(QStringLiteral("%1-cat-%2").arg(kind).arg(order)),
                       order})
            .value_or(0);
    }

    // The kind is stored again next to the category id, and the table does not compare the two, so
    // the caller must pass the kind its category was created with. Returns 0 on failure.
    qint64 tag(const char *kind, qint64 categoryId, const QString &title, int order)
    {
        return insert(QStringLiteral("INSERT INTO showcase_tags (gid, kind, category_id, title, order_num)"
                                     " VALUES (?, ?, ?, ?, ?)"),
                      {gid, QLatin1String(kind), categoryId, title, order})
            .value_or(0);
    }

    // Files an item under one category and at most one tag. The link tables have the pair as
    // primary key, so filing the same pair twice fails and clears `ok`.
    void file(qint64 itemId, qint64 categoryId, qint64 tagId)
    {
        insert(QStringLiteral("INSERT INTO showcase_item_categories (item_id, category_id) VALUES (?, ?)"),
               {itemId, categoryId});
        // 0 stands for "no tag". It cannot clash with a real one, since SQLite starts these
        // automatic ids at 1.
        if (tagId)
            insert(QStringLiteral("INSERT INTO showcase_item_tags (item_id, tag_id) VALUES (?, ?)"), {itemId, tagId});
    }

    // For small sets only, as each photo is rendered and stored during seeding. The item id is
    // part of the key, so the item has to be inserted first.
    void photos(const char *kind, qint64 itemId, int count)
    {
        const QString exif = QStringLiteral("{\"Model\":\"Demo Camera\",\"ISOSpeedRatings\":\"200\"}");
        for (int i = 1; i <= count; ++i) {
            // Remains 0 when rendering fails; the row is still inserted then, with `ok` already
            // false.
            qint64 size = 0;
            const auto key =
                pictures.photo(QStringLiteral("%1-%2-photo-%3").arg(kind).arg(itemId).arg(i), exif, 320, 480, &size);
            ok = ok && key.has_value();
            // The item id is padded to three digits and the photo number follows directly: photo 2
            // of item 3 is "IMG_0032.jpg". Upload times go back one minute per photo, so photo 1
            // has the latest time and the lowest order number.
            insert(QStringLiteral("INSERT INTO showcase_photos (gid, kind, owner_id, object_key, original_name, size,"
                                  " exif, upload_time, order_num) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {gid, QLatin1String(kind), itemId, key.value_or(QString()),
                    QStringLiteral("IMG_%1%2.jpg").arg(itemId, 3, 10, QLatin1Char('0')).arg(i), size,
                    exif, now - i * 60000, i});
        }
    }

    // Photos drawn when first asked for, portrait or landscape.
    void lazyPhotos(const char *kind, qint64 itemId, int count, int width, int height)
    {
        // The ISO value differs from the one in `photos`, so the two sets can be told apart by
        // their EXIF data.
        const QString exif = QStringLiteral("{\"Model\":\"Demo Camera\",\"ISOSpeedRatings\":\"100\"}");
        for (int i = 1; i <= count; ++i) {
            // Photo 1 of item 9 at 320 x 480 gives "seed/combo-9-shot-1-320x480-.jpg". The key
            // ends like those of Pictures, while "shot" instead of "photo" keeps the two sets from
            // colliding.
            const QString key = QStringLiteral("seed/%1-%2-shot-%3-%4x%5-.jpg")
                                    .arg(QLatin1String(kind)).arg(itemId).arg(i).arg(width).arg(height);
            // Registers the description only, which keeps an item of a thousand photos cheap to
            // seed.
            ok = ok && CdnPictures::declare(db, key, {PictureKind::Photo, {width, height}, key, exif});
            // Nothing has been rendered, so the size is an invented one that differs per photo:
            // 48017 bytes for the first. Order numbers run backwards, unlike in `photos`: of six
            // photos the first gets 6 and the last gets 1. The time offset is an int product,
            // 94,500,000 ms for photo 1050, and would overflow above 23,860 photos.
            insert(QStringLiteral("INSERT INTO showcase_photos (gid, kind, owner_id, object_key, original_name, size,"
                                  " exif, upload_time, order_num) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {gid, QLatin1String(kind), itemId, key,
                    QStringLiteral("DSC_%1_%2.jpg").arg(itemId).arg(i, 3, 10, QLatin1Char('0')), 48000 + i * 17,
                    exif, now - i * 90000, count + 1 - i});
        }
    }

    // Adds an option group owned by the studio, with is_system 0 and the studio's id; `spec` is
    // the counterpart for system groups. Returns the group's id, which `skus` writes into its
    // variants.
    qint64 studioSpec(const QString &title, const QStringList &values, int order)
    {
        const qint64 id = insert(QStringLiteral("INSERT INTO combo_specs (gid, title, \"desc\", is_system,"
                                                " is_photo_count, is_must, order_num) VALUES (?, ?, '', 0, 0, 0, ?)"),
                                 {gid, title, order})
                              .value_or(0);
        // The values refer to the group by id, so the group has to be inserted first.
        for (const QString &value : values)
            insert(QStringLiteral("INSERT INTO combo_spec_values (gid, spec_id, content) VALUES (?, ?, ?)"),
                   {gid, id, value});
        return id;
    }

    // SKUs of every combination of two option groups: prices from `price`
    // up; `defaultAt` is the default row and `withdrawnAt` a withdrawn one
    // (-1: none).
    void skus(qint64 comboId, const QList<QPair<qint64, QString>> &specs, const QList<QStringList> &values,
              qint64 price, int defaultAt, int withdrawnAt)
    {
        // Numbers the combinations with the second group running fastest: row = index of first *
        // size of second + index of second. `defaultAt` and `withdrawnAt` count in this order.
        // Only entries 0 and 1 of `specs` and `values` are read, and both must exist.
        int row = 0;
        for (const QString &first : values[0]) {
            for (const QString &second : values[1]) {
                // The variant stores the group ids together with copies of the titles and chosen
                // values as JSON text, one object per group. Renaming a group later does not
                // change the variants already written.
                Json items = Json::array();
                const QStringList picked{first, second};
                for (int s = 0; s < 2; ++s)
                    items.push_back({{"specId", specs[s].first}, {"specTitle", specs[s].second.toStdString()},
                                     {"isCount", 0}, {"isSystem", 0}, {"val", picked[s].toStdString()},
                                     {"cover", nullptr}});
                // The price grows by 20000 per row: with a start of 69900, row 11 costs 289900. A
                // withdrawn variant keeps its row and gets status 0.
                insert(QStringLiteral("INSERT INTO combo_skus (combo_id, spec, price, is_default, status)"
                                      " VALUES (?, ?, ?, ?, ?)"),
                       {comboId, QString::fromStdString(items.dump()), price + row * 20000, row == defaultAt ? 1 : 0,
                        row == withdrawnAt ? 0 : 1});
                ++row;
            }
        }
        // The column defaults to 0, so an item counts as having variants only once this flag is
        // set next to its combo_skus rows.
        db.exec(QStringLiteral("UPDATE showcase_items SET is_multiple = 1 WHERE id = ?"), {comboId});
    }

    // Packages of every state a studio meets, filed under the three
    // categories, newest (highest order) first.
    void morePackages(const QList<qint64> &cats, const QList<qint64> &tags)
    {
        // The position in this list decides a package's state, since nearly all columns below are
        // computed from the index. Append new titles at the end; one inserted in the middle shifts
        // the states of those after it.
        static const char *const titles[] = {
            "森系小清新写真", "海边旅拍婚纱", "宝宝百天纪念照", "毕业季闺蜜照", "情侣轻婚纱",
            "新中式汉服写真", "商务形象照", "孕妈大肚照", "全家福豪华版", "儿童生日派对跟拍",
            "城市夜景婚纱", "胶片风情侣照", "职业证件照套餐", "复古民国风写真", "婚礼全程跟拍",
            "秋日森林外景", "韩式简约婚纱", "亲子户外套系", "宠物合影套系", "工作室内景婚纱",
            "个人艺术写真", "老人寿辰纪念", "小清新闺蜜套系", "雪景婚纱（冬季限定）", "求婚跟拍",
            "周岁宴跟拍", "高端定制婚纱", "校园青春写真",
        };
        // The groups come before the packages because the variants need their ids. The value texts
        // are written out again in the `skus` calls below, and the two lists must be kept alike.
        const qint64 size = studioSpec(QStringLiteral("尺寸"), {QStringLiteral("大"), QStringLiteral("中"),
                                                              QStringLiteral("小")}, 10);
        const qint64 style = studioSpec(QStringLiteral("风格"), {QStringLiteral("简约"), QStringLiteral("复古"),
                                                               QStringLiteral("森系"), QStringLiteral("韩式")}, 11);
        const qint64 place = studioSpec(QStringLiteral("场地"), {QStringLiteral("内景"), QStringLiteral("外景")}, 12);
        const qint64 dress = studioSpec(QStringLiteral("礼服"), {QStringLiteral("一套"), QStringLiteral("两套")}, 13);
        const QString defaultCover = QStringLiteral("image/default_combo_cover.jpg");
        // Declared once before the loop; the package at index 4 then uses this key instead of a
        // cover of its own.
        ok = ok && CdnPictures::declare(db, defaultCover, {PictureKind::Cover, {360, 360}, defaultCover});
        const int count = int(sizeof(titles) / sizeof(titles[0]));
        for (int i = 0; i < count; ++i) {
            // Continues after the four packages of `seedPackages`, which take 1 to 4, so these 28
            // run from 5 to 32.
            const int order = 5 + i;
            const bool portraitCover = i % 3 == 1;
            const QVariant cover = i == 4 ? QVariant(defaultCover)
                                          : QVariant(pictures.cover(QStringLiteral("combo-more-%1").arg(i),
                                                                    portraitCover ? 240 : 360,
                                                                    portraitCover ? 360 : 240)
                                                         .value_or(QString()));
            // Prices rise in steps of 10000, from 59900 at index 0 to 329900 at index 27. Index 1
            // gets the one amount that is not a multiple of 100.
            const qint64 price = i == 1 ? 12345 : 59900 + i * 10000;
            // The remainders spread the states over the list: status 0 falls on 2, 9, 16 and 23, a
            // price to be discussed on 3, 12 and 21. pay_rate is set only where need_pay is 2, and
            // a deposit only on some of those. Index 1 gives three hours with the matching
            // duration text, 25 drafts, 7 finals, two outfits, need_pay 2, rate 30 and deposit
            // 50000.
            const auto id = insert(
                QStringLiteral("INSERT INTO showcase_items (gid, kind, title, cover, \"desc\", status, order_num,"
                               " create_time, update_time, price, price_discuss, hours, duration, address, draft_count,"
                               " final_count, draft_free, is_offer_clothing, clothing_num, is_offer_make,"
                               " is_offer_album, need_pay, pay_rate, deposit, tips, read_count, is_public)"
                               " VALUES (?, 'combo', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                               " ?, ?, ?)"),
                {gid, QString::fromUtf8(titles[i]), cover, QStringLiteral("拍摄当天提供妆造，成片七个工作日交付。"),
                 i % 7 == 2 ? 0 : 1, order, now - qint64(i + 5) * 86400000LL, now, price, i % 9 == 3 ? 1 : 0,
                 2 + i % 4, i % 2 ? QVariant(QStringLiteral("%1小时").arg(2 + i % 4)) : QVariant(),
                 QStringLiteral("本店摄影棚"), 20 + i * 5, 6 + i, i % 4 == 0 ? 1 : 0, i % 2, i % 2 ? QVariant(1 + i % 3) : QVariant(),
                 1, i % 3 == 0 ? 1 : 0, 1 + i % 3, i % 3 == 1 ? QVariant(30) : QVariant(),
                 i % 6 == 1 ? QVariant(50000) : QVariant(), QStringLiteral("请提前三天预约。"), 15 * i, 1});
            // Without an id there is nothing to link photos or variants to; `insert` has already
            // recorded the failure.
            if (!id)
                continue;
            // Needs three categories and at least one tag, as the remainder by tags.size() must
            // not divide by zero. Only each fifth package gets a tag, alternating between the two
            // that `run` passes.
            file(*id, cats[i % 3], i % 5 == 0 ? tags[i % tags.size()] : 0);
            // Index 0 gets a long list of 120 photos. The remaining indexes divisible by 4, and
            // those with remainder 3, match no branch, so packages without photos occur as well.
            if (i == 0)
                lazyPhotos("combo", *id, 120, 320, 480);
            else if (i % 4 == 1)
                lazyPhotos("combo", *id, 6, 480, 320);
            else if (i % 4 == 2)
                lazyPhotos("combo", *id, 5, 320, 480);
            // Three sizes by four styles make twelve variants. Row 0 is the default, and row 11,
            // the last combination, is withdrawn.
            if (i == 3)
                skus(*id, {{size, QStringLiteral("尺寸")}, {style, QStringLiteral("风格")}},
                     {{QStringLiteral("大"), QStringLiteral("中"), QStringLiteral("小")},
                      {QStringLiteral("简约"), QStringLiteral("复古"), QStringLiteral("森系"), QStringLiteral("韩式")}},
                     69900, 0, 11);
            // Four variants at 99900, 119900, 139900 and 159900. Row 1, indoors with two outfits,
            // is the default; row 2, outdoors with one outfit, is withdrawn.
            if (i == 5)
                skus(*id, {{place, QStringLiteral("场地")}, {dress, QStringLiteral("礼服")}},
                     {{QStringLiteral("内景"), QStringLiteral("外景")}, {QStringLiteral("一套"), QStringLiteral("两套")}},
                     99900, 1, 2);
        }
    }

    // The columns in which the first four packages differ; `combo` supplies the rest as constants
    // or works them out from the order.
    struct ComboSeed
    {
        const char *title;
        qint64 price;
        int hours;
        int drafts;
        int finals;
        // Takes the values 1 to 3 here. `combo` stores a pay rate only when it is 2.
        int needPay;
    };

    // `order` is more than the sort position: it also names the cover, sets the age in days and
    // the read count, and switches the album offer on for odd numbers. Order 1 is one day old with
    // 40 reads. Returns 0 when the insert fails.
    qint64 combo(const ComboSeed &seed, int order)
    {
        const QVariant cover = picture(QStringLiteral("combo-cover-%1").arg(order));
        return insert(QStringLiteral("INSERT INTO showcase_items (gid, kind, title, cover, \"desc\", status, order_num,"
                                     " create_time, update_time, price, hours, address, draft_count, final_count,"
                                     " is_offer_clothing, clothing_num, is_offer_make, is_offer_album, need_pay,"
                                     " pay_rate, tips, read_count)"
                                     " VALUES (?, 'combo', ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, 1, 2, 1, ?, ?, ?, ?, ?)"),
                      {gid, QString::fromUtf8(seed.title), cover,
                       QStringLiteral("含精修与底片，拍摄当天可选服装造型。"), order, now - order * 86400000LL, now,
                       seed.price, seed.hours, QStringLiteral("本店摄影棚"), seed.drafts, seed.finals,
                       order % 2, seed.needPay, seed.needPay == 2 ? QVariant(20) : QVariant(),
                       QStringLiteral("请提前一天确认拍摄时间。"), 40 * order})
            .value_or(0);
    }

    // The order drives the variations here too: display mode 2 for odd and 1 for even numbers, 120
    // reads per step, and order 4 is the one that is not public.
    qint64 portfolio(const QString &title, int order)
    {
        const QVariant cover = picture(QStringLiteral("portfolio-cover-%1").arg(order));
        return insert(QStringLiteral("INSERT INTO showcase_items (gid, kind, title, cover, \"desc\", status, order_num,"
                                     " create_time, update_time, display_mode, read_count, is_public)"
                                     " VALUES (?, 'portfolio', ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"),
                      {gid, title, cover, QStringLiteral("本店近期作品。"), order, now - order * 86400000LL, now,
                       1 + order % 2, 120 * order, order == 4 ? 0 : 1})
            .value_or(0);
    }

    // Portfolios of every state a studio meets: public and not, both
    // layouts, read counts, custom marks, screenshot protection, and one
    // work of 1,050 photos (more than the editor lists). Portrait and
    // landscape shots carry camera-like names.
    void morePortfolios(const QList<qint64> &cats, const QList<qint64> &tags)
    {
        // As with the packages, the index decides the state, so new titles belong at the end.
        static const char *const titles[] = {
            "樱花季情侣写真", "海岛婚纱旅拍", "百天宝宝纪念", "毕业季学士服", "新中式汉服",
            "秋日银杏大道", "雪山婚纱", "森林里的童话", "复古胶片人像", "城市夜色",
            "周岁生日派对", "闺蜜下午茶", "婚礼当天跟拍", "全家福合影", "江南水乡",
            "工作室内景婚纱", "职场形象照", "孕期纪念", "宠物与主人", "草原骑行",
            "老街时光", "海边日落", "民国风情", "冬日暖阳",
        };
        // One watermark picture is declared once and shared by the portfolios that carry a custom
        // mark.
        const QString watermark = QStringLiteral("image/watermark/portfolio-seed-400x160-.png");
        ok = ok && CdnPictures::declare(db, watermark, {PictureKind::Watermark, {400, 160}, watermark});
        const int count = int(sizeof(titles) / sizeof(titles[0]));
        for (int i = 0; i < count; ++i) {
            const int order = 5 + i;
            // Two of three covers are portrait here, the reverse of the packages, where landscape
            // is the more frequent.
            const bool portraitCover = i % 3 != 1;
            const QString cover = pictures.cover(QStringLiteral("portfolio-more-%1").arg(i), portraitCover ? 240 : 360,
                                                 portraitCover ? 360 : 240)
                                      .value_or(QString());
            // An empty key stands for a failed declaration and has to be recorded here, as this
            // cover does not go through `picture`.
            ok = ok && !cover.isEmpty();
            // Type 2 occurs at indexes 1, 9 and 17, which all satisfy i % 4 == 1 and so carry the
            // watermark picture as well. Opacity is 40 + i on marked works, 61 at most with 24
            // titles. Index 9 gives display mode 2, 345 reads, public, type 2 and opacity 49.
            const auto id = insert(
                QStringLiteral("INSERT INTO showcase_items (gid, kind, title, cover, \"desc\", status, order_num,"
                               " create_time, update_time, display_mode, read_count, is_public, down_enable,"
                               " status_capture, watermark, watermark_type, watermark_opacity)"
                               " VALUES (?, 'portfolio', ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {gid, QString::fromUtf8(titles[i]), cover, QStringLiteral("用光影记录每一个值得珍藏的瞬间。"),
                 order, now - qint64(i + 5) * 86400000LL, now, 1 + i % 2, 37 * i + 12, i % 5 == 3 ? 0 : 1,
                 i % 4 == 0 ? 1 : 0, i % 6 == 2 ? 1 : 0, i % 4 == 1 ? QVariant(watermark) : QVariant(),
                 i % 8 == 1 ? 2 : 1, i % 4 == 1 ? 40 + i : 30});
            if (!id)
                continue;
            // `run` passes tags of the wedding category only, and i % 3 == 0 is exactly when
            // cats[0], that category, is chosen, so tag and category fit together. With seven tags
            // the indexes 0, 3, 6 and so on reach each of them.
            file(*id, cats[i % 3], i % 3 == 0 ? tags[i % tags.size()] : 0);
            // The order of the tests matters: index 2 also satisfies i % 3 == 2 and would get five
            // portrait photos if its own test came later. Other indexes divisible by 3 match no
            // branch and stay without photos.
            if (i == 0)
                lazyPhotos("portfolio", *id, 1050, 320, 480);
            else if (i == 2)
                lazyPhotos("portfolio", *id, 60, 480, 320);
            else if (i % 3 == 1)
                lazyPhotos("portfolio", *id, 4 + i % 5, 480, 320);
            else if (i % 3 == 2)
                lazyPhotos("portfolio", *id, 3 + i % 4, 320, 480);
        }
    }

    // Adds a system option group: gid 0 and is_system 1, so it does not belong to the demo studio.
    // With `isPhotoCount` set, a value is a pair of numbers such as "30,9", for 30 negatives and 9
    // retouched photos.
    qint64 spec(const QString &title, const QString &desc, int isPhotoCount, int order,
                const QStringList &values)
    {
        const qint64 id = insert(QStringLiteral("INSERT INTO combo_specs (gid, title, \"desc\", is_system,"
                                                " is_photo_count, is_must, order_num) VALUES (0, ?, ?, 1, ?, 0, ?)"),
                                 {title, desc, isPhotoCount, order})
                              .value_or(0);
        // The values repeat gid 0, like the group they belong to.
        for (const QString &value : values)
            insert(QStringLiteral("INSERT INTO combo_spec_values (gid, spec_id, content) VALUES (0, ?, ?)"),
                   {id, value});
        return id;
    }

    // The packages' categories and tags, the ones the later seeds file under.
    struct PackageSeeds
    {
        // Five ids of one type, filled by position in the return statement of `seedPackages`. A
        // changed order here would swap them without a compile error.
        qint64 wedding, portrait, family, outdoor, retro;
        // In order of seeding. The home page takes the first two.
        QList<qint64> ids;
    };
    // Creates categories and tags first, then the packages, then the links and photos that need
    // the ids of both. The ids are returned so that the home page and the later packages can refer
    // to them.
    PackageSeeds seedPackages()
    {
        // Packages.
        const qint64 wedding = category("combo", QStringLiteral("婚纱照"), 1);
        // The category ids are kept because they are both filed under here and handed on to
        // `morePackages`.
        const qint64 portrait = category("combo", QStringLiteral("个人写真"), 2);
        const qint64 family = category("combo", QStringLiteral("亲子全家福"), 3);
        const qint64 outdoor = tag("combo", wedding, QStringLiteral("外景"), 1);
        // The id is dropped, as no seeded package is filed under this tag.
        tag("combo", wedding, QStringLiteral("内景"), 2);
        const qint64 retro = tag("combo", portrait, QStringLiteral("复古"), 1);
        tag("combo", portrait, QStringLiteral("清新"), 2);

        const ComboSeed combos[] = {
            {"浪漫外景婚纱套系", 599900, 6, 80, 30, 2},
            {"复古港风写真", 129900, 2, 30, 9, 1},
            {"温馨全家福", 89900, 2, 20, 6, 3},
            {"证件照精修", 9900, 1, 5, 2, 1},
        };
        // Filled in the order of `combos`, so index 1 below is the portrait package and index 3
        // the ID-photo one.
        QList<qint64> comboIds;
        for (int i = 0; i < 4; ++i)
            comboIds << combo(combos[i], i + 1);
        file(comboIds[0], wedding, outdoor);
        file(comboIds[1], portrait, retro);
        file(comboIds[2], family, 0);
        file(comboIds[3], portrait, 0);
        for (int i = 0; i < 4; ++i)
            photos("combo", comboIds[i], 3);
        // `combo` inserts with status 1, so the one package that is to have status 0 is changed
        // afterwards.
        db.exec(QStringLiteral("UPDATE showcase_items SET status = 0 WHERE id = ?"), {comboIds[3]});

        // The first value, "30,9", repeats the draft and final counts of the portrait package
        // itself.
        const qint64 counts = spec(QStringLiteral("照片数量"), QStringLiteral("底片与精修张数"), 1, 1,
                                   {QStringLiteral("30,9"), QStringLiteral("50,15")});
        const qint64 outfits = spec(QStringLiteral("服装套数"), QStringLiteral("拍摄可换服装"), 0, 2,
                                    {QStringLiteral("1套"), QStringLiteral("2套")});
        // The portrait package comes in four priced variants.
        db.exec(QStringLiteral("UPDATE showcase_items SET is_multiple = 1 WHERE id = ?"), {comboIds[1]});
        // Must repeat the texts given to `spec` above, since a variant stores the text of a value
        // and not its id.
        const QStringList countValues{QStringLiteral("30,9"), QStringLiteral("50,15")};
        const QStringList outfitValues{QStringLiteral("1套"), QStringLiteral("2套")};
        // Starts at the package's own price and rises by 30000 per variant: 129900, 159900,
        // 189900, 219900. The outfits change fastest, so the second variant is "30,9" with two
        // outfits.
        qint64 price = 129900;
        for (const QString &countValue : countValues) {
            for (const QString &outfitValue : outfitValues) {
                // The same shape as in `skus`, but isSystem is 1 for both groups, and isCount is 1
                // for the group whose value is a pair of photo counts.
                const Json items = Json::array({
                    {{"specId", counts}, {"specTitle", "照片数量"}, {"isCount", 1}, {"isSystem", 1},
                     {"val", countValue.toStdString()}, {"cover", nullptr}},
                    {{"specId", outfits}, {"specTitle", "服装套数"}, {"isCount", 0}, {"isSystem", 1},
                     {"val", outfitValue.toStdString()}, {"cover", nullptr}},
                });
                // Only the first variant still has the starting price, so the comparison marks
                // exactly one as default. The literal must follow if the starting price changes.
                insert(QStringLiteral("INSERT INTO combo_skus (combo_id, spec, price, is_default, status)"
                                      " VALUES (?, ?, ?, ?, 1)"),
                       {comboIds[1], QString::fromStdString(items.dump()), price, price == 129900 ? 1 : 0});
                price += 30000;
            }
        }
        // Positional: the order must match the members of PackageSeeds.
        return {wedding, portrait, family, outdoor, retro, comboIds};
    }

    // Filled by position as well, with the category ids first. `weddingTags` holds tags of the
    // wedding category alone, which `morePortfolios` relies on when it files by index.
    struct PortfolioSeeds
    {
        qint64 wedding, portrait, kids;
        QList<qint64> weddingTags;
        QList<qint64> ids;
    };
    // Mirrors `seedPackages` for the kind "portfolio", but without variants, and with four
    // rendered photos per work instead of three.
    PortfolioSeeds seedPortfolios()
    {
        // Portfolios.
        const qint64 weddingWorks = category("portfolio", QStringLiteral("婚纱"), 1);
        const qint64 portraitWorks = category("portfolio", QStringLiteral("个人写真"), 2);
        const qint64 kids = category("portfolio", QStringLiteral("儿童"), 3);
        const qint64 seaside = tag("portfolio", weddingWorks, QStringLiteral("海边"), 1);
        tag("portfolio", weddingWorks, QStringLiteral("城市"), 2);
        const qint64 film = tag("portfolio", portraitWorks, QStringLiteral("胶片感"), 1);
        // The wedding category files its works under eight tags; the
        // children's has none.
        const QStringList moreWeddingTags{QStringLiteral("森系"), QStringLiteral("中式"), QStringLiteral("韩式"),
                                          QStringLiteral("教堂"), QStringLiteral("草坪"), QStringLiteral("夜景")};
        // Starts with the seaside tag and gains six more. The city tag is created above but not
        // collected, so the list holds seven of the category's eight tags.
        QList<qint64> weddingTags{seaside};
        // Order numbers continue at 3, after the two tags created above, and end at 8.
        for (int i = 0; i < moreWeddingTags.size(); ++i)
            weddingTags << tag("portfolio", weddingWorks, moreWeddingTags[i], 3 + i);
        const QStringList titles{QStringLiteral("海边的誓言"), QStringLiteral("胶片里的夏天"),
                                 QStringLiteral("周岁纪念"), QStringLiteral("城市漫步")};
        QList<qint64> portfolioIds;
        for (int i = 0; i < 4; ++i)
            portfolioIds << portfolio(titles[i], i + 1);
        // Filing follows the titles by index: the first and fourth works go to the wedding
        // category, the fourth without a tag.
        file(portfolioIds[0], weddingWorks, seaside);
        file(portfolioIds[1], portraitWorks, film);
        file(portfolioIds[2], kids, 0);
        file(portfolioIds[3], weddingWorks, 0);
        for (int i = 0; i < 4; ++i)
            photos("portfolio", portfolioIds[i], 4);
        return {weddingWorks, portraitWorks, kids, weddingTags, portfolioIds};
    }

    // One row per kind. The primary key is (gid, kind), so seeding the same studio a second time
    // would fail here.
    void seedSettings()
    {
        // need_pay 2 comes with a pay rate, as it does in `combo`. The columns for hidden works
        // are left at their defaults.
        insert(QStringLiteral("INSERT INTO showcase_settings (gid, kind, watermark_type, watermark_opacity,"
                              " status_capture, need_pay, pay_rate) VALUES (?, 'combo', 1, 50, 0, 2, 20)"),
               {gid});
        // Leaves out the payment columns, so need_pay takes its default of 1 and pay_rate stays
        // NULL.
        insert(QStringLiteral("INSERT INTO showcase_settings (gid, kind, watermark_type, watermark_opacity,"
                              " status_capture, hidden_display, hidden_password) VALUES (?, 'portfolio', 1, 50, 0, 2, ?)"),
               {gid, QStringLiteral("sample 2026")});
    }

    // Needs at least two ids in each list, which it reads without a check, so packages and
    // portfolios must be seeded before.
    void seedHomePage(const QList<qint64> &comboIds, const QList<qint64> &portfolioIds)
    {
        // The home page.
        const Json tabs = Json::array({{{"title", "首页"}, {"action", 1}},
                                       {{"title", "套系"}, {"action", 2}},
                                       {{"title", "作品"}, {"action", 3}},
                                       {{"title", "关于我们"}, {"action", 4}}});
        // The featured ids and the tabs are stored as JSON text inside the row. An item deleted
        // later therefore stays in these lists until the row is rewritten.
        insert(QStringLiteral("INSERT INTO home_pages (gid, template, template_combo, template_portfolio,"
                              " reservable, read_count, combo_ids, portfolio_ids, tabs)"
                              " VALUES (?, 1, 2, 3, 1, 360, ?, ?, ?)"),
               {gid, QString::fromStdString(Json::array({comboIds[0], comboIds[1]}).dump()),
                QString::fromStdString(Json::array({portfolioIds[0], portfolioIds[1]}).dump()),
                QString::fromStdString(tabs.dump())});
        // Target type 1 goes with a package id, type 2 in the next banner with a portfolio id.
        insert(QStringLiteral("INSERT INTO home_swipers (gid, cover, target_type, target_id, order_num)"
                              " VALUES (?, ?, 1, ?, 1)"),
               {gid, picture(QStringLiteral("swiper-1")), comboIds[0]});
        insert(QStringLiteral("INSERT INTO home_swipers (gid, cover, target_type, target_id, order_num)"
                              " VALUES (?, ?, 2, ?, 2)"),
               {gid, picture(QStringLiteral("swiper-2")), portfolioIds[0]});
        insert(QStringLiteral("INSERT INTO home_members (gid, name, title, cover, intro, order_num)"
                              " VALUES (?, ?, ?, ?, ?, 1)"),
               {gid, QStringLiteral("林摄影"), QStringLiteral("首席摄影师"),
                picture(QStringLiteral("member-1")),
                QStringLiteral("十年婚纱与人像拍摄经验。")});
        // This member has no intro, so the case of a NULL text is present in the data.
        insert(QStringLiteral("INSERT INTO home_members (gid, name, title, cover, intro, order_num)"
                              " VALUES (?, ?, ?, ?, NULL, 2)"),
               {gid, QStringLiteral("周化妆"), QStringLiteral("造型师"),
                picture(QStringLiteral("member-2"))});
        insert(QStringLiteral("INSERT INTO home_members (gid, name, title, cover, intro, order_num)"
                              " VALUES (?, ?, ?, ?, ?, 3)"),
               {gid, QStringLiteral("陈修图"), QStringLiteral("后期修图师"), picture(QStringLiteral("member-3")),
                QStringLiteral("擅长肤色与光影的细腻处理。")});
        // A banner whose package was deleted since: it keeps its type.
        insert(QStringLiteral("INSERT INTO home_swipers (gid, cover, target_type, target_id, order_num)"
                              " VALUES (?, ?, 1, 999999, 3)"),
               {gid, picture(QStringLiteral("swiper-3"))});
        // The open id is made up from the studio's id; gid is the primary key, so a studio has one
        // binding at most.
        insert(QStringLiteral("INSERT INTO mp_bindings (gid, open_id, msg_open) VALUES (?, ?, 0)"),
               {gid, QStringLiteral("demo-open-id-%1").arg(gid)});
    }

    // These tables have no gid and their ids are written out, because the templates refer to
    // categories 1 to 3 by number. A second run on the same tables would fail on the primary keys.
    // Templates are drawn and stored at once, while case covers and layout pictures are only
    // declared.
    void seedTemplates()
    {
        // What the backend offers every studio.
        insert(QStringLiteral("INSERT INTO home_template_categories (id, title, order_num) VALUES (1, ?, 1)"),
               {QStringLiteral("简约")});
        insert(QStringLiteral("INSERT INTO home_template_categories (id, title, order_num) VALUES (2, ?, 2)"),
               {QStringLiteral("时尚")});
        insert(QStringLiteral("INSERT INTO home_template_categories (id, title, order_num) VALUES (3, ?, 3)"),
               {QStringLiteral("节日")});
        // Runs parallel to `categories` below: entry i of both describes template i + 1, so the
        // lists must keep the same length as the loop.
        const QStringList names{QStringLiteral("清爽白"), QStringLiteral("雅致灰"), QStringLiteral("活力橙"),
                                QStringLiteral("深邃黑"), QStringLiteral("森林绿"), QStringLiteral("樱花粉"),
                                QStringLiteral("海盐蓝"), QStringLiteral("新春红"), QStringLiteral("圣诞夜"),
                                QStringLiteral("中秋月")};
        // Ten templates in three categories; the last two share their
        // order index, so both are marked when it is the one in use.
        const int categories[] = {1, 1, 2, 2, 1, 2, 1, 3, 3, 3};
        for (int i = 0; i < 10; ++i) {
            // Ids run from 1 to 10. The order index equals the id up to 9, and the tenth template
            // repeats 9.
            insert(QStringLiteral("INSERT INTO home_templates (id, cat_id, name, cover, order_index)"
                                  " VALUES (?, ?, ?, ?, ?)"),
                   {i + 1, categories[i], names[i],
                    screen(QStringLiteral("template-%1").arg(i + 1), names[i]),
                    i < 9 ? i + 1 : 9});
        }
        // Counts from 1, since the number serves as id, sort position and part of the title, of
        // the cover's name and of the code's target.
        for (int i = 1; i <= 7; ++i) {
            insert(QStringLiteral("INSERT INTO home_cases (id, title, cover, code, order_num) VALUES (?, ?, ?, ?, ?)"),
                   {i, QStringLiteral("优秀案例 %1").arg(i),
                    picture(QStringLiteral("case-%1").arg(i)),
                    caseCode(i), i});
        }
        // The layout pictures the application names under "/static/img/".
        for (const char *layout : {"combo", "port"})
            for (int i = 1; i <= 3; ++i)
                ok = ok && CdnPictures::declare(db, QStringLiteral("static/img/temp_%1_%2.jpg").arg(QLatin1String(layout)).arg(i),
                                                {PictureKind::Cover, {239, 462}, QStringLiteral("%1-layout-%2").arg(QLatin1String(layout)).arg(i)});
    }

    // The home page comes after packages and portfolios because its banners and lists use their
    // ids. Both kinds share one id sequence: on tables without earlier rows the first packages get
    // 1 to 4, the first portfolios 5 to 8, the further packages 9 to 36 and the further portfolios
    // 37 to 60.
    void run()
    {
        // The returned ids are kept until the end of the run, as the last two steps file under the
        // same categories and tags.
        const PackageSeeds packages = seedPackages();
        const PortfolioSeeds works = seedPortfolios();
        seedSettings();
        seedHomePage(packages.ids, works.ids);
        seedTemplates();
        // Packages of every state; seeded last, so that the ids above stay.
        morePackages({packages.wedding, packages.portrait, packages.family}, {packages.outdoor, packages.retro});
        morePortfolios({works.wedding, works.portrait, works.kids}, works.weddingTags);
    }
};

} // namespace

// Only describes the module; nothing is created or seeded by this call. The lambda captures
// nothing and builds its seeder when it is invoked, so the clock is read at that moment. It
// returns false if a recorded step failed, though rows written before and after the failure have
// been inserted.
SchemaModule ShowcaseSchema::schema()
{
    return {QStringLiteral("showcase"), kStatements, [](StandInContext &context) {
                ShowcaseSeeder seeder{context};
                seeder.run();
                return seeder.ok;
            }};
}

} // namespace vantrel::standin
