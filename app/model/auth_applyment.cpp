/*
 * Reads and writes the merchant verification record and turns its status into the texts and colour
 * a screen shows. One table of key and member pairs drives both fromJson and toMap, so a form
 * field added there is read and sent alike. The four status getters share statusRow, which picks
 * one constant row from the numeric status and, for status 2, from the state text inside wxInfo.
 * Nothing is cached: a changed status or wxInfo shows at the next call.
 */
#include "model/auth_applyment.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

#include <array>
#include <utility>

namespace vantrel {

namespace {

using TextField = std::optional<QString> AuthApplyment::*;

// The form fields in the order the save sends them, after "id".
const std::array<std::pair<const char *, TextField>, 25> formFields = {{
    {"subjectType", &AuthApplyment::subjectType},
    {"licenseCopy", &AuthApplyment::licenseCopy},
    {"licenseNumber", &AuthApplyment::licenseNumber},
    {"licenseAddress", &AuthApplyment::licenseAddress},
    {"periodBegin", &AuthApplyment::periodBegin},
    {"periodEnd", &AuthApplyment::periodEnd},
    {"legalPerson", &AuthApplyment::legalPerson},
    {"idCardCopy", &AuthApplyment::idCardCopy},
    {"idCardNational", &AuthApplyment::idCardNational},
    {"idCardName", &AuthApplyment::idCardName},
    {"idCardNumber", &AuthApplyment::idCardNumber},
    {"idCardAddress", &AuthApplyment::idCardAddress},
    {"cardPeriodBegin", &AuthApplyment::cardPeriodBegin},
    {"cardPeriodEnd", &AuthApplyment::cardPeriodEnd},
    {"contactEmail", &AuthApplyment::contactEmail},
    {"merchantName", &AuthApplyment::merchantName},
    {"merchantShortname", &AuthApplyment::merchantShortname},
    {"servicePhone", &AuthApplyment::servicePhone},
    {"bankAccountType", &AuthApplyment::bankAccountType},
    {"accountName", &AuthApplyment::accountName},
    {"accountBank", &AuthApplyment::accountBank},
    {"bankAddressCode", &AuthApplyment::bankAddressCode},
    {"bankBranchId", &AuthApplyment::bankBranchId},
    {"bankName", &AuthApplyment::bankName},
    {"accountNumber", &AuthApplyment::accountNumber},
}};

// Shared by the check in fromJson and the lookup in applymentState, so the entry that was checked
// is the one read later.
const char *const stateKey = "applyment_state";

struct StatusRow
{
    const char *desc;
    const char *tips;
    const char *button;
    // Alpha comes first: 0x80FFFFFF is white at alpha 128 of 255, 0xFF00E64B an opaque green.
    QRgb color;
};

const StatusRow draftRow{"草稿", "您的独立账户（微信）认证尚未提交。", "提交认证", 0x80FFFFFF};
const StatusRow reviewRow{"审核中", "您的独立账户认证（微信）正在审核中。", "查看", 0xFF00E64B};
const StatusRow toSignRow{"待签约", "您的独立账户认证（微信）已审核完成，请尽快完成签约，超时账户认证将失效。", "去签约",
                          0xFF00E64B};
const StatusRow signingRow{"开通权限中", "您的独立账户认证（微信）已审核完成，正在开通权限。", "查看", 0xFF00E64B};
const StatusRow firstPassRow{"已初审", "您的独立账户认证（微信）已初审通过，待微信官方复审。", "查看", 0xFF00E64B};
const StatusRow approvedRow{"审核通过", "恭喜你，您的独立账户认证（微信）已审核通过。", "查看", 0xFF00E64B};
const StatusRow rejectedRow{"已驳回", "您的独立账户（微信）认证申请已驳回。", "重新认证", 0xFFFF5050};
const StatusRow withdrawnRow{"已撤销", "您的独立账户（微信）认证申请已撤销。", "重新认证", 0x80FFFFFF};
// A state the application does not know: neutral, like a draft.
const StatusRow unknownRow{"", "", "查看", 0x80FFFFFF};

// The state counts for status 2 alone: 2 with "NEED_SIGN" gives toSignRow, while 3 with the same
// state still gives approvedRow. The rows live as long as the program, so the returned reference
// stays valid.
const StatusRow &statusRow(qint64 status, const std::optional<QString> &state)
{
    switch (status) {
    case 0:
        return draftRow;
    case 1:
        return reviewRow;
    case 2:
        // An empty optional equals no text, so a missing state fails both tests and ends at
        // firstPassRow, as does an unlisted one.
        if (state == QLatin1String("APPLYMENT_STATE_TO_BE_SIGNED") || state == QLatin1String("NEED_SIGN"))
            return toSignRow;
        if (state == QLatin1String("APPLYMENT_STATE_SIGNING") || state == QLatin1String("SIGNING"))
            return signingRow;
        return firstPassRow;
    case 3:
        return approvedRow;
    case -1:
    case -2:
        return rejectedRow;
    case -3:
        return withdrawnRow;
    default:
        return unknownRow;
    }
}

} // namespace

// Empty when wxInfo is absent or no object, or when the entry is missing or not a string. The
// member is public and may be replaced after fromJson checked it, so the kind is tested again
// here.
std::optional<QString> AuthApplyment::applymentState() const
{
    if (!wxInfo || !wxInfo->is_object())
        return std::nullopt;
    const auto state = wxInfo->find(stateKey);
    if (state == wxInfo->end() || !state->is_string())
        return std::nullopt;
    return JsonReader::asText(*state);
}

QString AuthApplyment::statusDesc() const
{
    return QString::fromUtf8(statusRow(status, applymentState()).desc);
}

QString AuthApplyment::statusTips() const
{
    return QString::fromUtf8(statusRow(status, applymentState()).tips);
}

QString AuthApplyment::statusButton() const
{
    return QString::fromUtf8(statusRow(status, applymentState()).button);
}

QColor AuthApplyment::statusColor() const
{
    // fromRgba keeps the alpha of the row; the QColor constructor taking a QRgb would drop it and
    // show the half-transparent white as solid.
    return QColor::fromRgba(statusRow(status, applymentState()).color);
}

QString AuthApplyment::typeDesc() const
{
    if (subjectType == QLatin1String("SUBJECT_TYPE_INDIVIDUAL"))
        return QStringLiteral("个体工商户");
    if (subjectType == QLatin1String("SUBJECT_TYPE_ENTERPRISE"))
        return QStringLiteral("企业");
    return QStringLiteral("个人");
}

AuthApplyment AuthApplyment::fromJson(const Json &json)
{
    const JsonReader r(json);
    AuthApplyment a;
    a.id = r.text("id");
    for (const auto &[key, field] : formFields)
        a.*field = r.optText(key);
    a.reviewMessage = r.optText("reviewMessage");
    a.status = r.integer("status");
    a.wxInfo = r.optObject("wxInfo");
    if (a.wxInfo) {
        // The state decides what the dashboard shows; one of another kind is
        // a malformed answer here, not a failure of every later look at it.
        try {
            // Called for its exception alone; applymentState reads the value again when needed.
            JsonReader(*a.wxInfo).optText(stateKey);
        } catch (const RecordError &error) {
            throw error.under("wxInfo");
        }
    }
    return a;
}

// Sends id and the table's fields only: reviewMessage, status and wxInfo are read by fromJson but
// not sent back.
Json AuthApplyment::toMap() const
{
    JsonWriter writer;
    writer.add("id", id);
    for (const auto &[key, field] : formFields)
        writer.add(key, this->*field);
    return writer.take();
}

} // namespace vantrel
