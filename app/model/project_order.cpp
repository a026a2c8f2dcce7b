#include "model/project_order.h"

#include "model/json_reader.h"

namespace vantrel {

namespace {

// Cents as the price text of the screens: yuan without trailing zeros
// ("50", "19.9", "0.05"), "0" for nothing or less. Worked out on the integer
// cents, so no binary fraction can creep in.
QString yuanText(qint64 cents)
{
    if (cents <= 0)
        return QStringLiteral("0");
    QString text = QString::number(cents / 100);
    const qint64 fraction = cents % 100;
    if (fraction == 0)
        return text;
    text += '.' + QString::number(fraction / 10);
    if (fraction % 10 != 0)
        text += QString::number(fraction % 10);
    return text;
}

} // namespace

QList<PhotosPack> ProjectOrder::packs() const
{
    return getPacks(addServicePrice);
}

QList<PhotosPack> ProjectOrder::getPacks(const std::optional<QString> &addServicePrice)
{
    QList<PhotosPack> packs;
    if (!addServicePrice)
        return packs;
    for (const QString &piece : addServicePrice->split(','))
        packs.append(PhotosPack::fromStr(piece));
    return packs;
}

QString ProjectOrder::getAddService(const std::optional<QString> &addServicePrice)
{
    if (!addServicePrice)
        return QStringLiteral("无");
    QStringList lines;
    for (const PhotosPack &pack : getPacks(addServicePrice))
        lines.append(pack.title + QStringLiteral("（￥") + yuanText(pack.price) + QStringLiteral("）"));
    return lines.join(QStringLiteral("，"));
}

ProjectOrder ProjectOrder::fromJson(const Json &json)
{
    const JsonReader r(json);
    ProjectOrder o;
    o.id = r.text("id");
    o.projectId = r.integer("projectId");
    o.amount = r.nonNegative("amount");
    o.payWay = r.integer("payWay");
    r.integer("payChannel"); // checked, not kept
    o.subMchid = r.optText("subMchid");
    r.optNonNegative("refundAmount"); // checked, not kept
    o.status = r.integer("status");
    o.payTime = r.numericText("payTime");
    o.statusWithdraw = r.integer("statusWithdraw");
    r.optText("withdrawTime"); // checked, not kept
    o.type = r.numericText("type");
    o.addServicePrice = r.optText("addServicePrice");
    o.project = r.record<ProjectSimple>("project");
    o.staff = r.optRecord<StaffSimple>("staff");
    return o;
}

} // namespace vantrel
