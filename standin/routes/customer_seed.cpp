/*
 * Fills the database with one studio's demo register: dictionary entries first, then customers
 * with their tags, custom fields, consumption records and footprints, and last the unregistered
 * visitors. Nothing is random: each value follows from a loop index by modulo, and times and most
 * birthdays are counted from one reading of the context's clock, so a run at the same clock time
 * writes the same values. The dictionary pass also collects the ids in use per type, and the
 * customer loop draws on those lists, so it has to run first. Seeding ends with false as soon as a
 * dictionary entry, customer or visitor can't be inserted.
 */
#include "routes/customer_seed.h"

#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "stand_in_context.h"

#include <QDateTime>
#include <QHash>

namespace vantrel::standin {

namespace {

constexpr qint64 kDay = 86400000;

struct DicSeed
{
    // Rows of one type must stay next to each other in a table, because the sort number restarts
    // whenever the type changes.
    int type;
    const char *name;
    // Set for type 4 entries only; nullptr is stored as NULL.
    const char *form;
    // With 0 the entry is still stored, but no seeded customer refers to it.
    int isUse;
};

// The system's own entries: ids up to 10000, listed but never edited.
const DicSeed kSystemDics[] = {
    {1, "自然到店", nullptr, 1}, {1, "线上咨询", nullptr, 1}, {2, "其他消费", nullptr, 1},
    {2, "套餐消费", nullptr, 1}, {3, "新客户", nullptr, 1},   {3, "老客户", nullptr, 1},
    {4, "QQ号", "string", 0},   {4, "家庭住址", "address", 0}, {6, "非会员", nullptr, 1},
    {6, "体验会员", nullptr, 1},
};

// The studio's own entries, from id 10001. Colour marks are bare
// hexadecimal: six digits RRGGBB, or eight with the alpha first.
const DicSeed kStudioDics[] = {
    {1, "小红书", nullptr, 1},     {1, "抖音", nullptr, 1},         {1, "朋友介绍", nullptr, 1},
    {1, "大众点评", nullptr, 1},   {1, "门店到访", nullptr, 1},     {1, "美团", nullptr, 0},
    {2, "写真拍摄", nullptr, 1},   {2, "婚纱照", nullptr, 1},       {2, "儿童照", nullptr, 1},
    {2, "证件照", nullptr, 1},     {2, "加片", nullptr, 1},         {2, "相册升级", nullptr, 0},
    {3, "回头客", nullptr, 1},     {3, "爱拍照", nullptr, 1},       {3, "价格敏感", nullptr, 1},
    {3, "需回访", nullptr, 1},     {3, "转介绍达人", nullptr, 1},   {3, "学生党", nullptr, 0},
    {4, "微信号", "string", 1},    {4, "备注", "text", 1},          {4, "地址", "address", 1},
    {4, "职业", "string", 0},      {4, "纪念日", "string", 0},      {4, "拍摄偏好", "text", 0},
    {4, "工作地址", "address", 0}, {5, "FF5050", nullptr, 1},       {5, "FFB050", nullptr, 1},
    {5, "00E64B", nullptr, 1},     {5, "51BEFF", nullptr, 1},       {5, "CCB47CFF", nullptr, 1},
    {5, "80FF5FA2", nullptr, 1},   {6, "普通会员", nullptr, 1},     {6, "银卡会员", nullptr, 1},
    {6, "金卡会员", nullptr, 1},   {6, "钻石会员", nullptr, 1},
};

const char *const kSurnames[] = {"林", "陈", "王", "张", "刘", "赵", "黄", "周", "吴", "徐", "孙", "马",
                                 "朱", "胡", "郭", "何", "高", "罗", "郑", "梁"};
// The 27 given names are walked in steps of 7 beside the 20 surnames. Neither 7 and 27 nor 20 and
// 27 share a factor, so a full name would repeat only after 540 customers.
const char *const kGivenNames[] = {"小雨", "思远", "梓涵", "一诺", "嘉怡", "子墨", "诗琪", "沐阳", "欣然",
                                   "浩然", "雨桐", "若曦", "晨曦", "可欣", "俊杰", "雅静", "梦琪", "天佑",
                                   "语嫣", "思彤", "明轩", "佳宁", "书瑶", "宇航", "静怡", "子豪", "安琪"};

// Indexed with a literal % 5, so the table needs at least five titles.
const char *const kConsumeTitles[] = {"个人写真套系", "婚纱照全套", "宝宝百天照", "证件照", "加选精修10张"};

const char *const kVisitorNames[] = {"小鹿", "Momo", "晴天", "阿橙", "Luna", "木子", "糖糖", "Kevin", "一只猫",
                                     "Grace", "豆豆", "阿杰", "Yuki", "七七", "柚子", "Leo"};

// Also indexed with a literal % 5. The target id stored beside a title is its index plus 1.
const char *const kFootTitles[] = {"人像写真套系", "森系婚纱照", "宝宝周岁照", "情侣写真", "毕业季写真"};

constexpr int kCustomerCount = 180;
constexpr int kVisitorCount = 60;

} // namespace

bool CustomerSeed::seed(StandInContext &context)
{
    const Database &db = context.database;
    const qint64 gid = DemoData::studioId;
    // Read once, so that all rows share the same reference time.
    const qint64 now = context.clock.nowMs();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();

    QHash<int, QList<qint64>> dicsByType;
    // Customers point at the studio's own custom fields, never the system's.
    const auto addDics = [&](const auto &table, qint64 firstId) {
        int sortNo = 0;
        int lastType = 0;
        qint64 id = firstId;
        for (const DicSeed &d : table) {
            sortNo = d.type == lastType ? sortNo + 1 : 1;
            lastType = d.type;
            if (!db.insert(QStringLiteral("INSERT INTO customer_dics (id, gid, type, name, form, sort_no, is_use)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {id, gid, d.type, QString::fromUtf8(d.name),
                            d.form ? QVariant(QString::fromLatin1(d.form)) : QVariant(QMetaType(QMetaType::QString)),
                            sortNo, d.isUse}))
                return false;
            // Type 4 ends up as 10019, 10020, 10021, while type 1 starts with the system's 1 and 2
            // and goes on with 10001 to 10005.
            if (d.isUse && (d.type != 4 || firstId > 10000))
                dicsByType[d.type].append(id);
            ++id;
        }
        return true;
    };
    // The system table goes first so that its ids lead the lists; the source channel below relies
    // on this when it takes the first id of type 1.
    if (!addDics(kSystemDics, 1) || !addDics(kStudioDics, 10001))
        return false;
    // Wraps around the list of the type, which must not be empty or the modulo divides by zero.
    // With seven entries of type 1, pick(1, 8) gives the second, id 2.
    const auto pick = [&](int type, int i) { return dicsByType[type].at(i % dicsByType[type].size()); };
    const QVariant none(QMetaType(QMetaType::LongLong));
    const QVariant noText(QMetaType(QMetaType::QString));
    // Custom fields are chosen by position among the type 4 entries in use: 0 the WeChat number, 1
    // the remark, 2 the address. Reordering those rows or taking one out of use would put values
    // under the wrong field.
    const qint64 addressField = dicsByType[4].at(2);

    for (int i = 0; i < kCustomerCount; ++i) {
        // A dozen birthdays in the coming week, as many later this month or
        // next, one on 29 February, the others spread over the year.
        QDate birthday;
        if (i % 15 == 0)
            birthday = today.addDays(i / 15 % 8);
        else if (i % 15 == 5)
            birthday = today.addDays(9 + i / 15 % 20);
        else if (i == 7)
            birthday = QDate(1992, 2, 29);
        else if (i % 11 != 3)
            birthday = today.addDays(17 * i + 11);
        // Keeps month and day but moves the year to 1980 to 2001. A 29 February that doesn't exist
        // in the new year becomes the 28th; customer 7 is left out to keep the real leap day.
        if (birthday.isValid() && i != 7) {
            const QDate born(1980 + i % 22, birthday.month(), birthday.day());
            birthday = born.isValid() ? born : QDate(1980 + i % 22, birthday.month(), 28);
        }
        // Registrations go back two days per customer, the first 24 hours ago. The extra 0 to 6
        // hours vary the time of day without changing the order or reaching the future.
        const qint64 enter = now - qint64(i) * 2 * kDay - kDay + qint64(i % 7) * 3600000;
        const QString name = QString::fromUtf8(kSurnames[i % std::size(kSurnames)])
                             + QString::fromUtf8(kGivenNames[(i * 7) % std::size(kGivenNames)]);
        const auto id = db.insert(
            QStringLiteral("INSERT INTO customers (gid, nickname, mobile_num, avatar, gender, birthday, source_channel,"
                           " vip_level, color_mark, status, enter_time, update_time)"
                           " VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, 1, ?, ?)"),
            {gid, name,
             i % 9 == 8 ? noText : QVariant(QStringLiteral("1%1").arg(3800138000LL + i * 7919, 10, 10, QLatin1Char('0'))),
             i % 13 == 12 ? none : (i % 5 == 4 ? QVariant(0) : QVariant(i % 2 + 1)),
             birthday.isValid() ? QVariant(birthday.startOfDay().toMSecsSinceEpoch()) : none,
             i % 10 == 9 ? QVariant(dicsByType[1].first()) : QVariant(pick(1, i + 2)),
             i % 4 == 3 ? none : QVariant(pick(6, i)), i % 3 == 1 ? none : QVariant(pick(5, i)), enter, enter});
        if (!id)
            return false;
        // Up to five consecutive picks from seven tags in use, so a customer gets no tag twice.
        const int tagCount = i == 4 ? 5 : i % 4;
        for (int t = 0; t < tagCount; ++t)
            db.exec(QStringLiteral("INSERT OR IGNORE INTO customer_tags (customer_id, dic_id) VALUES (?, ?)"),
                    {*id, pick(3, i + t)});
        if (i % 2 == 0)
            db.exec(QStringLiteral("INSERT INTO customer_fields (customer_id, dic_id, value) VALUES (?, ?, ?)"),
                    {*id, dicsByType[4].at(0), QStringLiteral("wx_%1").arg(1000 + i)});
        if (i % 6 == 1)
            db.exec(QStringLiteral("INSERT INTO customer_fields (customer_id, dic_id, value) VALUES (?, ?, ?)"),
                    {*id, dicsByType[4].at(1), QStringLiteral("喜欢自然光，拍摄前一天电话确认")});
        if (i % 4 == 0)
            db.exec(QStringLiteral("INSERT INTO customer_fields (customer_id, dic_id, value) VALUES (?, ?, ?)"),
                    {*id, addressField,
                     i % 8 == 0 ? QStringLiteral("440000:广东省,440100:广州市,440106:天河区")
                                : QStringLiteral("310000:上海市,310100:市辖区,310104:徐汇区")});
        // Two regulars with long histories; the others a few records each.
        const int records = i == 1 || i == 2 ? 45 : i % 4;
        // The second bound steps back from now by half days, so the last record is at least 12
        // hours old. Customer 7 registered 15 days ago and has three records, 13, 11 and 9 days
        // ago.
        for (int k = 0; k < records; ++k) {
            // Every other day since registering, the latest a little before now.
            const qint64 at = qMin(enter + qint64(k + 1) * 2 * kDay, now - qint64(records - k) * kDay / 2);
            db.exec(QStringLiteral("INSERT INTO customer_consumes (gid, customer_id, title, consume_way, consume_type,"
                                   " amount, consume_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {gid, *id, QString::fromUtf8(kConsumeTitles[(i + k) % 5]), k == 0 ? 1 : 2, pick(2, i + k),
                     qint64(29900 + 10000 * ((i + k) % 7) + (k % 3) * 50), at, at});
        }
        // Even footprints have target type 2 with an id and title, odd ones type 1 with neither.
        // They lie an hour apart, starting i hours ago.
        const int footprints = i == 1 || i == 2 ? 60 : i % 3 + 1;
        for (int f = 0; f < footprints; ++f)
            db.exec(QStringLiteral("INSERT INTO customer_footprints (gid, customer_id, target_type, target_id,"
                                   " target_title, source, create_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {gid, *id, f % 2 == 0 ? 2 : 1, f % 2 == 0 ? QVariant(1 + f % 5) : none,
                     f % 2 == 0 ? QVariant(QString::fromUtf8(kFootTitles[f % 5])) : noText, f % 3 + 1,
                     now - qint64(f + i) * 3600000});
    }

    for (int v = 0; v < kVisitorCount; ++v) {
        // Action kinds 1 to 8 with a title where the kind has a target.
        const int kind = v % 8 + 1;
        const bool target = kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 8;
        QString name = QString::fromUtf8(kVisitorNames[v % std::size(kVisitorNames)]);
        // From the second round on, names get a number to stay distinct: visitor 16 is the first
        // name again with a 2, visitor 32 with a 3.
        if (v >= int(std::size(kVisitorNames)))
            name += QString::number(v / int(std::size(kVisitorNames)) + 1);
        // Every second visitor has a mobile number, whose last four digits are 1000 + v. Last
        // actions lie five hours apart, and the three most recent visitors are marked new.
        if (!db.insert(QStringLiteral("INSERT INTO source_customers (gid, nickname, avatar, mobile_num, gender,"
                                      " last_action_time, target_type, target_id, target_title, source, is_new)"
                                      " VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {gid, name, v % 2 == 0 ? QVariant(QStringLiteral("1370000%1").arg(1000 + v)) : noText, v % 3,
                        now - qint64(v) * 5 * 3600000, kind, target ? QVariant(1 + v % 5) : none,
                        target ? QVariant(QString::fromUtf8(kFootTitles[v % 5])) : noText, v % 3 + 1,
                        v < 3 ? 1 : 0}))
            return false;
    }
    return true;
}

} // namespace vantrel::standin
