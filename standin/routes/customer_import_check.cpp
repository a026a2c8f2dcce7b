/*
 * Checks rows of a customer import and answers each with its cleaned values, the ids found for its
 * names, and a verdict and error text per column. Rows are taken in order, because mobile numbers
 * seen earlier are remembered to spot duplicates, next to those already in the database. Nothing
 * is written to the database here.
 */
#include "routes/customer_import_check.h"

#include "database.h"
#include "routes/customer_records.h"

#include <QDate>
#include <QRegularExpression>

namespace vantrel::standin {

namespace {

using Json = CustomerImportCheck::Json;

// A missing key, a null and a value that is not a string all read as empty, so a mobile number
// sent as a JSON number counts as an empty column.
QString textOf(const Json &row, const char *key)
{
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>()).trimmed();
}

// One column's verdict: passed, or failed with an error text; an empty
// column fails without one (there is nothing to import).
struct Column
{
    Json &row;
    Json &errors;
    Json &passes;

    // The keys are built from the field name: "mobileNum" gives "mobileNumPass" and
    // "mobileNumError".
    void pass(const char *field) { passes[std::string(field) + "Pass"] = true; }
    void fail(const char *field, const QString &error = {})
    {
        passes[std::string(field) + "Pass"] = false;
        if (!error.isEmpty())
            errors[std::string(field) + "Error"] = error.toStdString();
    }
};

} // namespace

CustomerImportCheck::CustomerImportCheck(const Database &db, qint64 gid) : _db(db), _gid(gid) {}

// A row that is no object is checked as an empty one, so the answer keeps one entry per row in the
// same order. The seen numbers are not cleared between calls: a second call on the same object
// reports numbers of the first as duplicates.
Json CustomerImportCheck::check(const Json &rows)
{
    Json checked = Json::array();
    for (const Json &row : rows)
        checked.push_back(_checkRow(row.is_object() ? row : Json::object()));
    return checked;
}

// Text columns are echoed even when they fail, with null for empty optional ones, while derived
// values such as the gender number, birthday and ids are set only when the column passes.
Json CustomerImportCheck::_checkRow(const Json &in)
{
    Json out = Json::object();
    Json errors = Json::object();
    Json passes = Json::object();
    Column column{out, errors, passes};

    const QString nickname = textOf(in, "nickname");
    out["nickname"] = nickname.toStdString();
    if (nickname.isEmpty())
        column.fail("nickname", QStringLiteral("姓名不能为空"));
    else if (nickname.size() > maxNameLength)
        column.fail("nickname", QStringLiteral("姓名不能超过%1个字").arg(maxNameLength));
    else
        column.pass("nickname");

    const QString genderStr = textOf(in, "genderStr");
    out["genderStr"] = genderStr.isEmpty() ? Json(nullptr) : Json(genderStr.toStdString());
    // The position in this list is the gender number sent back, 未知 0, 男 1, 女 2, so the order must
    // not change.
    static const QStringList genders{QStringLiteral("未知"), QStringLiteral("男"), QStringLiteral("女")};
    if (genderStr.isEmpty()) {
        column.fail("genderStr");
    } else if (const qsizetype gender = genders.indexOf(genderStr); gender >= 0) {
        out["gender"] = qint64(gender);
        column.pass("genderStr");
    } else {
        column.fail("genderStr", QStringLiteral("性别只能是男、女或未知"));
    }

    const QString mobile = textOf(in, "mobileNum");
    out["mobileNum"] = mobile.isEmpty() ? Json(nullptr) : Json(mobile.toStdString());
    // Eleven digits in all: a 1, a digit from 3 to 9, then nine more.
    static const QRegularExpression mobilePattern(QStringLiteral("^1[3-9]\\d{9}$"));
    if (mobile.isEmpty()) {
        column.fail("mobileNum");
    } else if (!mobilePattern.match(mobile).hasMatch()) {
        column.fail("mobileNum", QStringLiteral("手机号格式不正确"));
    } else {
        // Duplicates are imported all the same (the studio merges them later);
        // the row only learns about them.
        if (_seenMobiles.contains(mobile)
            || _db.scalar(QStringLiteral("SELECT 1 FROM customers WHERE gid = ? AND mobile_num = ?"), {_gid, mobile}))
            errors["mobileNumError"] = "手机号已存在";
        // Inserted after the lookup, or each number would match itself. Of two equal numbers in
        // the list only the second is reported, unless the database already has the number.
        _seenMobiles.insert(mobile);
        column.pass("mobileNum");
    }

    const QString birthdayStr = textOf(in, "birthdayStr");
    out["birthdayStr"] = birthdayStr.isEmpty() ? Json(nullptr) : Json(birthdayStr.toStdString());
    const QDate birthday = QDate::fromString(birthdayStr, QStringLiteral("yyyy-M-d"));
    // The pattern tells a wrong date from a wrong format. "2023-2-30" has the right shape but no
    // such day exists, so it gets the first message; "1990/5/6" falls through to the format
    // message, as does a real date before 1900.
    static const QRegularExpression dayPattern(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    if (birthdayStr.isEmpty())
        column.fail("birthdayStr");
    else if (!birthday.isValid() && dayPattern.match(birthdayStr).hasMatch())
        column.fail("birthdayStr", QStringLiteral("生日日期不存在，请检查月份和日期"));
    else if (birthday.isValid() && birthday > QDate::currentDate())
        column.fail("birthdayStr", QStringLiteral("生日不能晚于今天"));
    else if (!birthday.isValid() || birthday.year() < 1900)
        column.fail("birthdayStr", QStringLiteral("生日格式应为年-月-日，如1990-5-6"));
    else {
        // Milliseconds since the epoch at the start of that day in the local time zone, so the
        // number depends on the machine's zone.
        out["birthday"] = birthday.startOfDay().toMSecsSinceEpoch();
        column.pass("birthdayStr");
    }

    // Turns a name into the id of the studio's entry of the given type; an unknown name fails with
    // the label and the name in its text.
    const auto byName = [&](const char *field, const char *idKey, qint64 type, const QString &label) {
        const QString name = textOf(in, field);
        out[field] = name.isEmpty() ? Json(nullptr) : Json(name.toStdString());
        if (name.isEmpty()) {
            column.fail(field);
        } else if (const auto id = CustomerRecords::findDataDicByName(_db, _gid, type, name)) {
            out[idKey] = *id;
            column.pass(field);
        } else {
            column.fail(field, QStringLiteral("%1“%2”不存在").arg(label, name));
        }
    };
    byName("sourceChannelName", "sourceChannel", 1, QStringLiteral("客户来源"));
    byName("vipLevelName", "vipLevel", 6, QStringLiteral("客户等级"));
    byName("colorMarkColor", "colorMark", 5, QStringLiteral("颜色标记"));

    out["countSummary"] = 0;
    out["amountSummary"] = 0;
    // The remark gets no verdict and is passed on as sent, without trimming; anything but a string
    // becomes null.
    const auto mark = in.find("mark");
    out["mark"] = mark != in.end() && mark->is_string() ? *mark : Json(nullptr);
    out["errorColumnMap"] = errors;
    out["passColumnMap"] = passes;
    // Only the nickname decides whether the row passes: with a good name and the mobile number
    // "123", passed is true while mobileNumPass is false. Each nickname branch above sets its
    // flag, so the value is there to read.
    out["passed"] = passes["nicknamePass"].get<bool>();
    return out;
}

} // namespace vantrel::standin
