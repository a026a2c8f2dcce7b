/*
 * Holds the customer's JSON conversion, its text form and the editing of an address kept in an
 * extFields entry. Such an address is one text with province, city and district joined by commas;
 * the code of a province or city is what stands before its colon. entryFor finds the entry,
 * addressPart cuts a part out, and the setters rewrite the text, dropping the parts below the
 * changed one. So province, city and district have to be set in that order.
 */
#include "model/customer.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "model/record_text.h"

#include <QDebug>

namespace vantrel {

namespace {

// "12:Name" gives "12"; a part without a colon comes back whole.
std::optional<QString> regionCode(const std::optional<QString> &part)
{
    if (!part)
        return std::nullopt;
    return part->section(':', 0, 0);
}

} // namespace

// An empty argument means keep, so 0 can be set but a status cannot be cleared through this
// method.
Customer Customer::copyWith(std::optional<qint64> newAmountSummary, std::optional<qint64> newCountSummary,
                            std::optional<qint64> newStatus) const
{
    Customer copy = *this;
    if (newAmountSummary)
        copy.amountSummary = *newAmountSummary;
    if (newCountSummary)
        copy.countSummary = *newCountSummary;
    if (newStatus)
        copy.status = newStatus;
    return copy;
}

// With duplicate ids the first entry wins. The pointer leads into extFields and is good only until
// entries are added or the list is replaced.
const CustomerDataDic *Customer::entryFor(const std::optional<qint64> &fieldId) const
{
    if (!extFields)
        return nullptr;
    for (const CustomerDataDic &entry : *extFields) {
        if (entry.id == fieldId)
            return &entry;
    }
    return nullptr;
}

CustomerDataDic *Customer::entryFor(const std::optional<qint64> &fieldId)
{
    return const_cast<CustomerDataDic *>(std::as_const(*this).entryFor(fieldId));
}

// For "1:A,2:B" index 1 gives "2:B" and index 2 gives nothing. An empty value still splits into
// one empty part, so index 0 then gives an empty text, not nullopt.
std::optional<QString> Customer::addressPart(qint64 fieldId, qsizetype index, const char *label) const
{
    const CustomerDataDic *entry = entryFor(fieldId);
    if (!entry || !entry->value)
        return std::nullopt;
    const QStringList parts = entry->value->split(',');
    // The address is the customer's: the log names only the field.
    qDebug().noquote() << QString::fromUtf8(label) + QStringLiteral(" addressValueSplit: field") << fieldId << "of"
                       << parts.size() << "parts";
    if (index >= parts.size())
        return std::nullopt;
    return parts.at(index);
}

std::optional<QString> Customer::getProvinceValue(qint64 fieldId) const
{
    return addressPart(fieldId, 0, "省");
}

std::optional<QString> Customer::getCityValue(qint64 fieldId) const
{
    return addressPart(fieldId, 1, "市");
}

std::optional<QString> Customer::getRegionValue(qint64 fieldId) const
{
    return addressPart(fieldId, 2, "区");
}

std::optional<QString> Customer::getProvinceDataDicId(qint64 fieldId) const
{
    return regionCode(getProvinceValue(fieldId));
}

std::optional<QString> Customer::getCityDataDicId(qint64 fieldId) const
{
    return regionCode(getCityValue(fieldId));
}

// False means the province is already the stored one and city and district were left alone.
// Otherwise the whole value is replaced: "1:A,2:B,3:C" with province "4:D" becomes just "4:D",
// since the old city belongs to another province.
bool Customer::setProvinceValue(const CustomerDataDic &field, const QString &province)
{
    if (!extFields)
        extFields.emplace();
    CustomerDataDic *entry = entryFor(field.id);
    if (!entry) {
        CustomerDataDic added;
        added.id = field.id;
        added.name = field.name;
        added.form = field.form;
        added.value = province;
        extFields->append(added);
        return true;
    }
    if (entry->value && entry->value->section(',', 0, 0) == province)
        return false;
    entry->value = province;
    return true;
}

// False only when this city is already stored; true is also returned when nothing was written.
bool Customer::setCityValue(const CustomerDataDic &field, const QString &city)
{
    CustomerDataDic *entry = entryFor(field.id);
    // An empty value is caught too, because it would split into one empty part and leave a text
    // starting with a comma.
    if (!entry || !entry->value || entry->value->isEmpty())
        return true; // no province to put the city under
    const QStringList parts = entry->value->split(',');
    if (parts.size() >= 2 && parts.at(1) == city)
        return false;
    // Drops an old district: "1:A,2:B,3:C" with city "5:E" becomes "1:A,5:E".
    entry->value = parts.at(0) + ',' + city;
    return true;
}

bool Customer::setRegionValue(const CustomerDataDic &field, const QString &district)
{
    CustomerDataDic *entry = entryFor(field.id);
    if (!entry || !entry->value)
        return true;
    const QStringList parts = entry->value->split(',');
    if (parts.size() < 2)
        return true; // no city to put the district under
    if (parts.size() >= 3 && parts.at(2) == district)
        return false;
    entry->value = parts.at(0) + ',' + parts.at(1) + ',' + district;
    return true;
}

Customer Customer::fromJson(const Json &json)
{
    const JsonReader r(json);
    Customer c;
    c.tags = r.list<CustomerDataDic>("tags");
    c.extFields = r.list<CustomerDataDic>("extFields");
    c.id = r.optInteger("id");
    c.nickname = r.shortText("nickname");
    c.mobileNum = r.optShortText("mobileNum");
    c.avatar = r.optText("avatar");
    c.gender = r.optInteger("gender");
    c.genderStr = r.optShortText("genderStr");
    c.birthday = r.optIntOrText("birthday");
    c.birthdayStr = r.optShortText("birthdayStr");
    // Absent totals become 0 here, while the other optional numbers stay empty.
    c.countSummary = r.optCount("countSummary").value_or(0);
    c.amountSummary = r.optNonNegative("amountSummary").value_or(0);
    c.sourceChannel = r.optInteger("sourceChannel");
    c.sourceChannelName = r.optShortText("sourceChannelName");
    c.vipLevel = r.optInteger("vipLevel");
    c.vipLevelName = r.optShortText("vipLevelName");
    c.colorMark = r.optInteger("colorMark");
    c.colorMarkColor = r.optShortText("colorMarkColor");
    c.status = r.optInteger("status");
    c.updateTime = r.optIntOrText("updateTime");
    return c;
}

// One field list for both sinks, JsonWriter and RecordText, so JSON and text keep the same fields
// and order. A new sink needs an add that can be chained.
template <class Sink> void Customer::putFields(Sink &sink) const
{
    sink.add("id", id)
        .add("nickname", nickname)
        .add("mobileNum", mobileNum)
        .add("avatar", avatar)
        .add("gender", gender)
        .add("genderStr", genderStr)
        .add("birthday", birthday)
        .add("birthdayStr", birthdayStr)
        .add("countSummary", countSummary)
        .add("amountSummary", amountSummary)
        .add("sourceChannel", sourceChannel)
        .add("sourceChannelName", sourceChannelName)
        .add("vipLevel", vipLevel)
        .add("vipLevelName", vipLevelName)
        .add("colorMark", colorMark)
        .add("colorMarkColor", colorMarkColor)
        .add("tags", tags)
        .add("extFields", extFields)
        .add("status", status)
        .add("updateTime", updateTime);
}

Json Customer::toJson() const
{
    JsonWriter writer;
    putFields(writer);
    return writer.take();
}

QString Customer::toString() const
{
    RecordText text("Customer");
    putFields(text);
    return text.text();
}

} // namespace vantrel
