#pragma once

#include "service/customer/customer_ext.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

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

    // The note for the rows past the limit, empty when there were none.
    QString ignoredNote() const;

    static const QStringList &columns();
    // All or nothing: a refused file has no rows.
    static CustomerImportRead fromBytes(const QByteArray &bytes);

    // The rows sent to the pre-check with the backend's answer laid over
    // them by mark, in the sent order. A sent row the answer lacks is kept,
    // not passed; answer rows that match no sent row are left out.
    static QList<CustomerExt> matchPreCheck(const QList<CustomerExt> &sent, const QList<CustomerExt> &answer);
};

} // namespace vantrel
