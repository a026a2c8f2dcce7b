#pragma once

#include "model/customer.h"
#include "service/call_status.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vantrel {

class XlsxSheet;

// The customer texts shared by the register's screens and its export.
class CustomerUtil
{
public:
    // none "", 0 "未知", 1 "男", 2 "女", any other "其他".
    static QString genderText(const std::optional<qint64> &gender);
    // Cents as yuan ("10.5", "10", "0").
    static QString amountText(qint64 cents);
    // The local "yyyy-mm-dd  HH:nn:ss" (two spaces).
    static QString secondsTimeText(qint64 ms);
    // The local year-month-day, "" without a birthday.
    static QString birthdayText(const std::optional<qint64> &birthdayMs);
    // The colour of a mark's hexadecimal text as 0xAARRGGBB (six digits are
    // opaque), none when it is no colour.
    static std::optional<quint32> markColor(const std::optional<QString> &hex);
    // An address value's names joined by "." (a part without a code whole).
    static QString addressNames(const QString &value);
    // A custom field's value as the detail page shows it: a text as stored,
    // an address by its names, any other form "".
    static QString fieldValueText(const CustomerDataDic &field);
    // The custom fields as "name：value" groups a blank line apart; an
    // address shows its names joined by ".".
    static QString extFieldsText(const Customer &customer);

    // The refusal of an export period, or none when it may be exported.
    static std::optional<QString> checkExportPeriod(const std::optional<QDateTime> &start,
                                                    const std::optional<QDateTime> &end, const QDateTime &now);
    // The header row and one row per customer, every cell as text.
    static XlsxSheet enterCustomerSheet(const QList<Customer> &customers);
    static QString exportFileName(qint64 nowMs);
    // Asks where to save, then writes the workbook off the UI thread; a
    // failure shows "导出失败：" with the reason. `done` gets whether a
    // file was written (false also when the user cancelled).
    static void exportEnterCustomerExcel(const QList<Customer> &customers, QObject *context,
                                         std::function<void(bool written)> done = {});
    // The customers registered in the period (with the loading dialog
    // while they are read), then exportEnterCustomerExcel.
    static void exportEnterPeriod(qint64 startMs, qint64 endMs, QObject *context,
                                  std::function<void(bool written)> done = {});
    // The current records of these customers: one page, the backend's order.
    static void loadCustomersByIds(const QList<qint64> &ids, QObject *context,
                                   std::function<void(QList<Customer>, const CallStatus &)> done);
};

} // namespace vantrel
