/*
 * Turns customer records into display texts and into an Excel workbook. The period export reads
 * the customers behind a loading dialog and hands them to the list export, which builds the sheet,
 * asks for a place to save and writes the file asynchronously. The sheet uses the same text
 * helpers as are offered singly here, and a missing value mostly becomes empty text, which leaves
 * its cell unwritten. Failures of reading or writing are shown to the user, while a cancelled save
 * dialog is only reported to the callback.
 */
#include "controller/customer/customer_util.h"

#include "platform/file_dialogs.h"
#include "service/customer/customer_service.h"
#include "service/error_bar.h"
#include "platform/platform_services.h"
#include "utils/color_util.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "utils/xlsx/xlsx_writer.h"
#include "widget/view_util.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace vantrel {

QString CustomerUtil::genderText(const std::optional<qint64> &gender)
{
    // No value gives empty text, which is different from a stored 0, shown as "未知".
    if (!gender)
        return {};
    switch (*gender) {
    case 0:
        return QStringLiteral("未知");
    case 1:
        return QStringLiteral("男");
    case 2:
        return QStringLiteral("女");
    default:
        return QStringLiteral("其他");
    }
}

QString CustomerUtil::amountText(qint64 cents)
{
    // The amount is kept in hundredths, so 12345 goes to the formatter as 123.45.
    return CommonUtil::formatPrice(double(cents) / 100.0);
}

QString CustomerUtil::secondsTimeText(qint64 ms)
{
    // The shared formatter copies "ss" as it stands, so the seconds are added here.
    const int seconds = QDateTime::fromMSecsSinceEpoch(ms).time().second();
    // The seconds are padded to two digits, so 7 is added as ":07".
    return DateFormatUtil::formatSimple(ms, {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"),
                                             QStringLiteral("-"), QStringLiteral("dd"), QStringLiteral("  "),
                                             QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")})
           + QStringLiteral(":%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

QString CustomerUtil::birthdayText(const std::optional<qint64> &birthdayMs)
{
    return birthdayMs ? DateFormatUtil::formatSimple(*birthdayMs) : QString();
}

std::optional<quint32> CustomerUtil::markColor(const std::optional<QString> &hex)
{
    // Missing and empty both mean no mark, so the colour parser is not asked to read an empty
    // text.
    if (!hex || hex->isEmpty())
        return std::nullopt;
    return ColorUtil::hexToInt(*hex);
}

// Takes comma-separated "code:name" parts and joins the names with dots: "11:甲,1101:乙" becomes
// "甲.乙". Only the first colon of a part divides it, so a name may contain colons itself.
QString CustomerUtil::addressNames(const QString &value)
{
    QStringList names;
    for (const QString &part : value.split(QLatin1Char(','))) {
        // A part without a code is shown whole.
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        names.append(colon < 0 ? part : part.mid(colon + 1));
    }
    return names.join(QLatin1Char('.'));
}

QString CustomerUtil::fieldValueText(const CustomerDataDic &field)
{
    const QString value = field.value.value_or(QString());
    if (value.isEmpty())
        return {};
    if (field.form == QStringLiteral("text") || field.form == QStringLiteral("string"))
        return value;
    // Forms other than text, string and address give nothing here, whereas extFieldsText() shows
    // their stored value unchanged.
    return field.form == QStringLiteral("address") ? addressNames(value) : QString();
}

QString CustomerUtil::extFieldsText(const Customer &customer)
{
    QStringList groups;
    if (!customer.extFields)
        return {};
    for (const CustomerDataDic &field : *customer.extFields) {
        QString value = field.value.value_or(QString());
        if (field.form == QStringLiteral("address") && !value.isEmpty())
            value = addressNames(value);
        // A field without a value still gets its name and the colon, so the reader sees that it
        // exists.
        groups.append(field.name.value_or(QString()) + QStringLiteral("：") + value);
    }
    return groups.join(QStringLiteral("\n\n"));
}

// Returns the message for the first rule broken, or nothing when the period is acceptable. The
// order matters: each time is known to be present before it is read, and a missing start is
// reported before a missing end.
std::optional<QString> CustomerUtil::checkExportPeriod(const std::optional<QDateTime> &start,
                                                       const std::optional<QDateTime> &end, const QDateTime &now)
{
    if (!start)
        return QStringLiteral("请选择开始时间");
    if (start->toMSecsSinceEpoch() > now.toMSecsSinceEpoch())
        return QStringLiteral("开始时间不能大于当前时间");
    if (!end)
        return QStringLiteral("请选择结束时间");
    const qint64 span = end->toMSecsSinceEpoch() - start->toMSecsSinceEpoch();
    if (span <= 0)
        return QStringLiteral("开始时间不能大于或等于结束时间");
    // The division drops part days: 365 days and 23 hours count as 365 and pass, while exactly 366
    // days are refused. This leaves room for a year that contains 29 February.
    if (span / 86400000 >= 366)
        return QStringLiteral("时间范围不能超过一年");
    return std::nullopt;
}

XlsxSheet CustomerUtil::enterCustomerSheet(const QList<Customer> &customers)
{
    // The order of these heads must match that of the texts built for each customer below, since
    // both are placed by their index.
    static const char *const heads[] = {"客户名称", "性别", "电话", "生日", "累计消费次数", "累计消费金额",
                                        "渠道", "标记", "客户等级", "标签", "更多信息"};
    XlsxSheet sheet;
    XlsxFormat titleLook;
    titleLook.title = true;
    const int title = sheet.format(titleLook);
    for (int column = 0; column < int(std::size(heads)); ++column)
        sheet.setText(0, column, QString::fromUtf8(heads[column]), title);
    // Row 0 holds the heads, so the customers start at 1.
    int row = 1;
    for (const Customer &customer : customers) {
        QStringList tags;
        if (customer.tags)
            for (const CustomerDataDic &tag : *customer.tags)
                tags.append(tag.name.value_or(QString()));
        const QString texts[] = {customer.nickname,
                                 genderText(customer.gender),
                                 customer.mobileNum.value_or(QString()),
                                 birthdayText(customer.birthday),
                                 QString::number(customer.countSummary),
                                 amountText(customer.amountSummary),
                                 customer.sourceChannelName.value_or(QString()),
                                 QString(),
                                 customer.vipLevelName.value_or(QString()),
                                 tags.join(QLatin1Char(',')),
                                 extFieldsText(customer)};
        // Empty texts make no cell at all, which also leaves the mark column untouched for a
        // customer without a colour.
        for (int column = 0; column < int(std::size(texts)); ++column)
            if (!texts[column].isEmpty())
                sheet.setText(row, column, texts[column]);
        // Column 7 is "标记". It shows the mark as a fill without text, and the mask keeps the lower
        // 24 bits of the colour. If a column is added before it, this number has to change as
        // well.
        if (const auto color = markColor(customer.colorMarkColor)) {
            XlsxFormat fill;
            fill.fill = *color & 0xFFFFFFu;
            sheet.setText(row, 7, {}, sheet.format(fill));
        }
        ++row;
    }
    return sheet;
}

QString CustomerUtil::exportFileName(qint64 nowMs)
{
    // The time in milliseconds keeps the suggested names of successive exports apart.
    return QStringLiteral("登记客户导出-%1.xlsx").arg(nowMs);
}

void CustomerUtil::exportEnterCustomerExcel(const QList<Customer> &customers, QObject *context,
                                            std::function<void(bool written)> done)
{
    FileDialogs *dialogs = platform::fileDialogs();
    // Without a dialog service nothing can be saved, and the caller still gets its answer, at
    // once.
    if (!dialogs) {
        if (done)
            done(false);
        return;
    }
    SaveLocationOptions options;
    options.title = QStringLiteral("导出Excel");
    options.suggestedName = exportFileName(QDateTime::currentMSecsSinceEpoch());
    options.filters = {FileFilter{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}};
    // The sheet is made before the dialog answers, so the list may change meanwhile.
    XlsxSheet sheet = enterCustomerSheet(customers);
    dialogs->saveLocation(options, context, [sheet = std::move(sheet), context, done](const QString &path) {
        // An empty path means that no place was chosen; no error is shown for it.
        if (path.isEmpty()) {
            if (done)
                done(false);
            return;
        }
        XlsxWriter::writeAsync({sheet}, path, context, [done](XlsxWriter::Outcome outcome) {
            // The message comes before the callback, which learns only whether the file was
            // written, not why it failed.
            if (!outcome.ok)
                ViewUtil::showGlobalInfoBar(QStringLiteral("导出失败："), outcome.error);
            if (done)
                done(outcome.ok);
        });
    });
}

void CustomerUtil::exportEnterPeriod(qint64 startMs, qint64 endMs, QObject *context,
                                     std::function<void(bool written)> done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    // The service call below is tied to the application, not to the context, so the context may be
    // destroyed before the answer. The guarded pointer then reads as null.
    QPointer<QObject> guard(context);
    // Answered on the application, so the loading dialog goes even when the
    // asking screen went meanwhile.
    CustomerService().getExportEnterList(startMs, endMs, QCoreApplication::instance(),
                                         [loading, guard, done](QList<Customer> customers, const CallStatus &status) {
                                             // Comes before every branch, so the loading dialog is
                                             // closed after success, after failure and when the
                                             // context is gone.
                                             ViewUtil::hideLoading(loading);
                                             // A failed read writes nothing: an
                                             // empty workbook would pass for
                                             // "no customers".
                                             if (!status.ok()) {
                                                 ErrorBar::titled(QStringLiteral("导出失败：")).show(status.message);
                                                 if (done)
                                                     done(false);
                                                 return;
                                             }
                                             // With the context gone, no save dialog opens,
                                             // nothing is written and done is not called.
                                             // Otherwise done is passed on and answered by the
                                             // export itself.
                                             if (guard)
                                                 exportEnterCustomerExcel(customers, guard, done);
                                         });
}

void CustomerUtil::loadCustomersByIds(const QList<qint64> &ids, QObject *context,
                                      std::function<void(QList<Customer>, const CallStatus &)> done)
{
    CustomerSearchDTO criteria;
    // The ids are the only criterion set here; the others keep the defaults of the search object.
    criteria.ids = ids;
    CustomerService().getList(0, criteria, context, [done](QList<Customer> customers, const CallStatus &status) {
        // A failed read reaches the caller through the status, and no message is shown here, so
        // the caller has to check it before using the list.
        if (done)
            done(std::move(customers), status);
    });
}

} // namespace vantrel
