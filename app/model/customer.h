#pragma once

#include "model/customer_data_dic.h"
#include "model/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One customer of the studio's register. A customer made in code (the
// editor's starting record) has the nickname "", both counts 0 and every
// other field absent, the two lists included; one read from JSON always has
// the two lists.
//
// An "address" custom field holds in its "value" up to three parts joined by
// ",": province, city and district, each "<region code>:<name>".
class Customer
{
public:
    std::optional<qint64> id; // none for a customer not yet saved
    QString nickname;
    std::optional<QString> mobileNum;
    std::optional<QString> avatar;
    std::optional<qint64> gender; // see Gender
    std::optional<QString> genderStr;
    std::optional<qint64> birthday; // epoch ms
    std::optional<QString> birthdayStr;
    qint64 countSummary = 0;
    qint64 amountSummary = 0; // cents
    std::optional<qint64> sourceChannel;
    std::optional<QString> sourceChannelName;
    std::optional<qint64> vipLevel;
    std::optional<QString> vipLevelName;
    std::optional<qint64> colorMark;
    std::optional<QString> colorMarkColor; // hexadecimal colour text
    std::optional<QList<CustomerDataDic>> tags;
    std::optional<QList<CustomerDataDic>> extFields; // custom fields with the customer's "value"
    std::optional<qint64> status;
    std::optional<qint64> updateTime;

    // A new customer with the same fields, each given argument replacing its
    // field; the lists are shared with this one until either is changed.
    Customer copyWith(std::optional<qint64> newAmountSummary = std::nullopt,
                      std::optional<qint64> newCountSummary = std::nullopt,
                      std::optional<qint64> newStatus = std::nullopt) const;

    // The province, city or district part of the address value of the
    // custom field with this id; none when the customer has no such part.
    std::optional<QString> getProvinceValue(qint64 fieldId) const;
    std::optional<QString> getCityValue(qint64 fieldId) const;
    std::optional<QString> getRegionValue(qint64 fieldId) const;
    // The region code of the province or city part.
    std::optional<QString> getProvinceDataDicId(qint64 fieldId) const;
    std::optional<QString> getCityDataDicId(qint64 fieldId) const;

    // Change the address value of `field` (an "address" custom field). Each
    // answers false when the value already held that part, true when it
    // changed or when there was nothing to change it in: a province starts a
    // missing entry; a city or district is not set while the entry, or the
    // parts before it, are missing.
    bool setProvinceValue(const CustomerDataDic &field, const QString &province);
    bool setCityValue(const CustomerDataDic &field, const QString &city);
    bool setRegionValue(const CustomerDataDic &field, const QString &district);

    static Customer fromJson(const Json &json);
    // The 20 keys in order; an absent field or list as null.
    Json toJson() const;
    QString toString() const;

private:
    const CustomerDataDic *entryFor(const std::optional<qint64> &fieldId) const;
    CustomerDataDic *entryFor(const std::optional<qint64> &fieldId);
    std::optional<QString> addressPart(qint64 fieldId, qsizetype index, const char *label) const;

    template <class Sink> void putFields(Sink &sink) const;
};

} // namespace vantrel
