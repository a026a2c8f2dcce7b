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
    int type;
    const char *name;
    const char *form;
};

const DicSeed kDics[] = {
    {1, "小红书", nullptr},     {1, "抖音", nullptr},       {1, "朋友介绍", nullptr},   {1, "大众点评", nullptr},
    {1, "门店到访", nullptr},   {2, "写真拍摄", nullptr},   {2, "婚纱照", nullptr},     {2, "儿童照", nullptr},
    {2, "证件照", nullptr},     {2, "加片", nullptr},       {3, "回头客", nullptr},     {3, "爱拍照", nullptr},
    {3, "价格敏感", nullptr},   {3, "需回访", nullptr},     {3, "转介绍达人", nullptr}, {4, "微信号", "string"},
    {4, "备注", "text"},        {4, "地址", "address"},     {5, "#FF5050", nullptr},    {5, "#FFB050", nullptr},
    {5, "#00E64B", nullptr},    {5, "#51BEFF", nullptr},    {5, "#B47CFF", nullptr},    {6, "普通会员", nullptr},
    {6, "银卡会员", nullptr},   {6, "金卡会员", nullptr},   {6, "钻石会员", nullptr},
};

const char *const kNames[] = {"林小雨", "陈思远", "王梓涵", "张一诺", "刘嘉怡", "赵子墨", "黄诗琪", "周沐阳",
                              "吴欣然", "徐浩然", "孙雨桐", "马若曦", "朱晨曦", "胡可欣", "郭俊杰", "何雅静",
                              "高梦琪", "罗天佑", "郑语嫣", "梁思彤", "谢明轩", "宋佳宁", "唐书瑶", "韩宇航"};

const char *const kConsumeTitles[] = {"个人写真套系", "婚纱照全套", "宝宝百天照", "证件照", "加选精修10张"};

const char *const kVisitors[] = {"小鹿", "Momo", "晴天", "阿橙", "Luna", "木子", "糖糖", "Kevin"};

} // namespace

bool CustomerSeed::seed(StandInContext &context)
{
    const Database &db = context.database;
    const qint64 gid = DemoData::studioId;
    const qint64 now = context.clock.nowMs();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();

    QHash<int, QList<qint64>> dicsByType;
    int sortNo = 0;
    int lastType = 0;
    for (const DicSeed &d : kDics) {
        sortNo = d.type == lastType ? sortNo + 1 : 1;
        lastType = d.type;
        const auto id = db.insert(QStringLiteral("INSERT INTO customer_dics (gid, type, name, form, sort_no)"
                                                 " VALUES (?, ?, ?, ?, ?)"),
                                  {gid, d.type, QString::fromUtf8(d.name),
                                   d.form ? QVariant(QString::fromLatin1(d.form)) : QVariant(QMetaType(QMetaType::QString)),
                                   sortNo});
        if (!id)
            return false;
        dicsByType[d.type].append(*id);
    }
    const auto pick = [&](int type, int i) { return dicsByType[type].at(i % dicsByType[type].size()); };
    const QVariant none(QMetaType(QMetaType::LongLong));

    const int count = int(std::size(kNames));
    for (int i = 0; i < count; ++i) {
        // Every third customer has a birthday in the coming week, the others
        // spread over the year.
        const QDate day = i % 3 == 0 ? today.addDays(i / 3) : today.addDays(17 * i + 11);
        const QDate birthday(1985 + i % 15, day.month(), day.day());
        const qint64 enter = now - qint64(i) * 5 * kDay - kDay;
        const auto id = db.insert(
            QStringLiteral("INSERT INTO customers (gid, nickname, mobile_num, avatar, gender, birthday, source_channel,"
                           " vip_level, color_mark, status, enter_time, update_time)"
                           " VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, 1, ?, ?)"),
            {gid, QString::fromUtf8(kNames[i]), QStringLiteral("1%1").arg(3800138000LL + i * 7919, 10, 10, QLatin1Char('0')),
             i % 5 == 4 ? QVariant(0) : QVariant(i % 2 + 1),
             birthday.isValid() ? QVariant(birthday.startOfDay().toMSecsSinceEpoch()) : none, pick(1, i),
             i % 4 == 3 ? none : QVariant(pick(6, i)), i % 3 == 1 ? none : QVariant(pick(5, i)), enter, enter});
        if (!id)
            return false;
        for (int t = 0; t < i % 3; ++t)
            db.exec(QStringLiteral("INSERT INTO customer_tags (customer_id, dic_id) VALUES (?, ?)"), {*id, pick(3, i + t)});
        if (i % 2 == 0)
            db.exec(QStringLiteral("INSERT INTO customer_fields (customer_id, dic_id, value) VALUES (?, ?, ?)"),
                    {*id, pick(4, 0), QStringLiteral("wx_%1").arg(1000 + i)});
        if (i % 4 == 0)
            db.exec(QStringLiteral("INSERT INTO customer_fields (customer_id, dic_id, value) VALUES (?, ?, ?)"),
                    {*id, pick(4, 2), QStringLiteral("440000:广东省,440100:广州市,440106:天河区")});
        for (int k = 0; k < i % 4; ++k) {
            const qint64 at = enter + qint64(k + 1) * 2 * kDay;
            db.exec(QStringLiteral("INSERT INTO customer_consumes (gid, customer_id, title, consume_way, consume_type,"
                                   " amount, consume_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {gid, *id, QString::fromUtf8(kConsumeTitles[(i + k) % 5]), k == 0 ? 1 : 2, pick(2, i + k),
                     qint64(29900 + 10000 * ((i + k) % 7)), at, at});
        }
        for (int f = 0; f < i % 3 + 1; ++f)
            db.exec(QStringLiteral("INSERT INTO customer_footprints (gid, customer_id, target_type, target_id,"
                                   " target_title, source, create_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {gid, *id, f % 2 == 0 ? 2 : 1, f % 2 == 0 ? QVariant(1 + f) : none,
                     f % 2 == 0 ? QVariant(QStringLiteral("人像写真套系")) : QVariant(QMetaType(QMetaType::QString)),
                     f % 3 + 1, now - qint64(f + i) * 3600000});
    }

    for (int v = 0; v < int(std::size(kVisitors)); ++v) {
        if (!db.insert(QStringLiteral("INSERT INTO source_customers (gid, nickname, avatar, mobile_num, gender,"
                                      " last_action_time, target_type, target_id, target_title, source, is_new)"
                                      " VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {gid, QString::fromUtf8(kVisitors[v]),
                        v % 2 == 0 ? QVariant(QStringLiteral("1370000%1").arg(1000 + v)) : QVariant(QMetaType(QMetaType::QString)),
                        v % 3, now - qint64(v) * 7 * 3600000, v % 2 == 0 ? 2 : 1, v % 2 == 0 ? QVariant(1) : none,
                        v % 2 == 0 ? QVariant(QStringLiteral("人像写真套系")) : QVariant(QMetaType(QMetaType::QString)),
                        v % 3 + 1, v < 3 ? 1 : 0}))
            return false;
    }
    return true;
}

} // namespace vantrel::standin
