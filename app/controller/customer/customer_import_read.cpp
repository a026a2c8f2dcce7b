#include "controller/customer/customer_import_read.h"

#include "utils/entered_text.h"
#include "utils/xlsx/xlsx_reader.h"

#include <QDate>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

const QString &customerImportSkippedTip()
{
    static const QString tip = QStringLiteral("单元格不是文本或整数，未读取");
    return tip;
}

// A cell's text by the import's rules: trimmed text, or an integer's digits.
std::optional<QString> customerImportCellText(const XlsxReader::Cell &cell)
{
    if (cell.kind == XlsxReader::Kind::text)
        return cell.value.trimmed();
    if (cell.kind == XlsxReader::Kind::number && !cell.dateStyle) {
        const QString digits = XlsxReader::integerText(cell.value);
        if (!digits.isEmpty())
            return digits;
    }
    return std::nullopt;
}

// Why a birthday written as year-month-day is no birthday: a day that does
// not exist, or one after today; "" when it is one, or when it is not
// written so (the format's own tip tells that).
QString customerImportDayTip(const QString &text)
{
    static const QRegularExpression written(QStringLiteral("\\A(\\d{4})-(\\d{1,2})-(\\d{1,2})\\z"));
    const QRegularExpressionMatch match = written.match(text);
    if (!match.hasMatch())
        return {};
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!day.isValid())
        return CustomerImportRead::missingDayTip();
    if (day > QDate::currentDate())
        return CustomerImportRead::futureDayTip();
    return {};
}

// Puts a cell's text into the row; answers the tip of the cell, "" for none.
QString customerImportPut(CustomerExt &row, int column, const QString &text)
{
    // A cell may carry line breaks, tabs and characters nobody sees, which
    // go before anything is checked: a number with a zero-width space in it
    // is checked and stored as its digits.
    const QString cleaned = EnteredText::clean(text).trimmed();
    const std::optional<QString> value = cleaned.isEmpty() ? std::nullopt : std::optional<QString>(cleaned);
    switch (column) {
    case 0:
        row.nickname = cleaned;
        return row.nickname != text ? CustomerImportRead::cleanedNameTip() : QString();
    case 1: row.genderStr = value; break;
    case 2: row.mobileNum = value; break;
    case 3:
        row.birthdayStr = value ? std::optional<QString>(QString(*value).replace(QLatin1Char('/'), QLatin1Char('-'))) : value;
        return row.birthdayStr ? customerImportDayTip(*row.birthdayStr) : QString();
    case 4: row.sourceChannelName = value; break;
    case 5: row.vipLevelName = value; break;
    default: row.colorMarkColor = value; break;
    }
    return {};
}

} // namespace

QString CustomerImportRead::ignoredNote() const
{
    QStringList notes;
    if (ignoredRows > 0)
        notes << QStringLiteral("每个工作表最多读取%1行，已忽略%2行").arg(maxRowsPerSheet).arg(ignoredRows);
    if (!cleanedNames.isEmpty()) {
        // The first rows by their number; the count tells the rest.
        const QStringList shown = cleanedNames.mid(0, 10);
        notes << QStringLiteral("%1行的姓名已去除控制字符或不可见字符（第%2行%3）")
                     .arg(cleanedNames.size())
                     .arg(shown.join(QStringLiteral("、")), cleanedNames.size() > shown.size() ? QStringLiteral("等") : QString());
    }
    return notes.join(QLatin1Char('\n'));
}

const QStringList &CustomerImportRead::columns()
{
    static const QStringList names{QStringLiteral("nickname"),          QStringLiteral("genderStr"),
                                   QStringLiteral("mobileNum"),         QStringLiteral("birthdayStr"),
                                   QStringLiteral("sourceChannelName"), QStringLiteral("vipLevelName"),
                                   QStringLiteral("colorMarkColor")};
    return names;
}

CustomerImportRead CustomerImportRead::fromBytes(const QByteArray &bytes)
{
    CustomerImportRead read;
    XlsxReader::Limits limits;
    limits.maxFileBytes = maxFileBytes;
    limits.maxRow = maxRowsPerSheet + 1;
    limits.maxColumns = int(columns().size());
    const XlsxReader::Book book = XlsxReader::read(bytes, limits);
    if (book.failure != XlsxReader::Failure::none) {
        read.failure = XlsxReader::failureText(book.failure);
        return read;
    }
    qsizetype total = 0;
    for (const XlsxReader::Sheet &sheet : book.sheets)
        total += sheet.rows.isEmpty() ? 0 : std::max(0, sheet.rows.constLast().number - 1);
    read.rows.reserve(total);
    for (qsizetype s = 0; s < book.sheets.size(); ++s) {
        const XlsxReader::Sheet &sheet = book.sheets.at(s);
        read.ignoredRows += sheet.ignoredRows;
        // Every sheet row from 2 to the last one holding a cell is a customer,
        // so an empty row in between still shows.
        qsizetype next = 0;
        const int last = sheet.rows.isEmpty() ? 0 : sheet.rows.constLast().number;
        for (int number = 2; number <= last; ++number) {
            while (next < sheet.rows.size() && sheet.rows.at(next).number < number)
                ++next;
            // Filled in place: a customer is large to copy.
            CustomerExt &row = read.rows.emplaceBack();
            row.mark = s == 0 ? QString::number(number - 1) : QStringLiteral("%1-%2").arg(s + 1).arg(number - 1);
            row.countSummary = 0;
            row.amountSummary = 0;
            if (next < sheet.rows.size() && sheet.rows.at(next).number == number) {
                for (const XlsxReader::Cell &cell : sheet.rows.at(next).cells) {
                    if (const std::optional<QString> text = customerImportCellText(cell)) {
                        const QString tip = customerImportPut(row, cell.column, *text);
                        if (!tip.isEmpty())
                            read.cellTips[*row.mark].insert(columns().at(cell.column), tip);
                        if (tip == cleanedNameTip())
                            read.cleanedNames.append(*row.mark);
                    } else
                        read.cellTips[*row.mark].insert(columns().at(cell.column), customerImportSkippedTip());
                }
            }
        }
    }
    return read;
}

QList<CustomerExt> CustomerImportRead::matchPreCheck(const QList<CustomerExt> &sent, const QList<CustomerExt> &answer)
{
    QHash<QString, qsizetype> byMark;
    for (qsizetype i = answer.size() - 1; i >= 0; --i) {
        if (answer.at(i).mark)
            byMark.insert(*answer.at(i).mark, i);
    }
    QList<CustomerExt> matched;
    matched.reserve(sent.size());
    for (const CustomerExt &row : sent) {
        const auto found = row.mark ? byMark.constFind(*row.mark) : byMark.constEnd();
        if (found == byMark.constEnd()) {
            CustomerExt kept = row;
            kept.passed = false;
            matched.append(std::move(kept));
            continue;
        }
        matched.append(answer.at(*found));
        byMark.erase(found); // a mark answers one row only
    }
    return matched;
}

} // namespace vantrel
