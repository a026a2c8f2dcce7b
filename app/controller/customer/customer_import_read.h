#pragma once

#include "service/customer/customer_ext.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel {

// The customer rows of an import spreadsheet, and what of it was not read.
// Each sheet's row 1 is its header; rows 2 to 501 are customers, columns A to
// G name, gender, phone, birthday, source channel, level and colour mark.
struct CustomerImportRead
{
    static constexpr qint64 maxFileBytes = 1048576;
    static constexpr int maxRowsPerSheet = 500;

    QString failure; // the refusal's text; empty when the file was read
    QList<CustomerExt> rows; // marks "1", "2", … on the first sheet, "2-1", … on the second
    // mark -> "<column>" -> why that cell gave nothing
    QHash<QString, QHash<QString, QString>> cellTips;
    int ignoredRows = 0; // rows past the limit, over all sheets
    // The marks of the rows whose name lost control or invisible characters.
    QStringList cleanedNames;

    // The note for the rows past the limit and the names cleaned, empty
    // when there were none.
    QString ignoredNote() const;

    // The reasons of the cell tips made here.
    static QString cleanedNameTip() { return QStringLiteral("姓名中的控制字符或不可见字符已去除"); }
    static QString missingDayTip() { return QStringLiteral("生日日期不存在，请检查月份和日期"); }
    static QString futureDayTip() { return QStringLiteral("生日不能晚于今天"); }

    static const QStringList &columns();
    // All or nothing: a refused file has no rows.
    static CustomerImportRead fromBytes(const QByteArray &bytes);

    // The rows sent to the pre-check with the backend's answer laid over
    // them by mark, in the sent order. A sent row the answer lacks is kept,
    // not passed; answer rows that match no sent row are left out.
    static QList<CustomerExt> matchPreCheck(const QList<CustomerExt> &sent, const QList<CustomerExt> &answer);
};

} // namespace vantrel
