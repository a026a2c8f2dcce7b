/*
 * Interprets the number-related strings of a sheet: format codes, numeric text and column letters.
 * The functions do not depend on one another and keep no state that changes between calls. Input
 * that fails their own checks yields false, an empty string or -1.
 */
#include "utils/xlsx/xlsx_reader.h"

#include "utils/xlsx/xlsx_text.h"

// The reader's number handling: which formats show dates, exact integers
// and column letters.

namespace vantrel {

bool XlsxReader::isDateFormat(int numFmtId, const QString &formatCode)
{
    // These ids settle the answer by number alone, so id 14 with an empty code is a date. Other
    // ids depend on the scan of the code.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 45 && numFmtId <= 47)
        || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    static const QString dateLetters = QStringLiteral("ymdhs");
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = formatCode.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return false;
            // Quoted letters are literal text: 0" days" stays a number despite its d, y and s. The
            // loop's own step then passes the closing quote.
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as it is
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = formatCode.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            // [h], [mm], [ss] count elapsed time; colours and conditions do not.
            const QString inner = formatCode.mid(i + 1, end - i - 1).toLower();
            bool elapsed = !inner.isEmpty();
            for (QChar e : inner)
                elapsed = elapsed && (e == QLatin1Char('h') || e == QLatin1Char('m') || e == QLatin1Char('s'));
            if (elapsed)
                return true;
            // Skips the whole bracket, or the d in [Red]0.00 would pass for a day.
            i = end;
        } else if (dateLetters.contains(c.toLower())) {
            return true;
        }
    }
    return false;
}

QString XlsxReader::integerText(const QString &number)
{
    const QString text = number.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    QString digits;
    qsizetype pointAt = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
        else if (c == QLatin1Char('.') && pointAt < 0)
            pointAt = digits.size();
        else
            break;
    }
    if (digits.isEmpty())
        return {};
    qsizetype exponent = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        bool ok = false;
        const QString rest = text.mid(i + 1);
        // Four characters at most, sign included, keep the exponent small enough to add to the
        // digit count.
        if (rest.size() > 4)
            return {};
        exponent = rest.toInt(&ok);
        if (!ok)
            return {};
        i = text.size();
    }
    if (i != text.size())
        return {};
    // The digits with the point moved by the exponent: the integer part
    // holds `whole` digits.
    const qsizetype whole = (pointAt < 0 ? digits.size() : pointAt) + exponent;
    // Digits behind the moved point must be zeros. 120E-1 has whole 2 and drops a 0, leaving 12;
    // 12.5 would drop a 5 and is no integer.
    if (whole < digits.size()) {
        for (qsizetype k = qMax<qsizetype>(whole, 0); k < digits.size(); ++k) {
            if (digits.at(k) != QLatin1Char('0'))
                return {};
        }
    }
    // Eighteen digits fit a signed 64-bit integer whatever they are. Leading zeros count here,
    // being stripped only later.
    if (whole > 18)
        return {};
    // 1.5E3 has digits 15 and whole 4, so two zeros are appended: 1500. For .0 whole is 0, nothing
    // is taken, and the result becomes 0.
    QString integer = whole <= 0 ? QString() : digits.left(whole);
    integer += QString(qMax<qsizetype>(0, whole - digits.size()), QLatin1Char('0'));
    while (integer.size() > 1 && integer.front() == QLatin1Char('0'))
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    if (negative && integer != QLatin1String("0"))
        integer.prepend(QLatin1Char('-'));
    return integer;
}

int XlsxReader::columnIndex(QStringView letters)
{
    // The buffer below holds three characters, so longer input has to be turned away before the
    // copy.
    if (letters.size() > 3)
        return -1;
    char ascii[3];
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (letters.at(i).unicode() >= 0x80)
            return -1;
        ascii[i] = char(letters.at(i).unicode());
    }
    return xlsxread::xlsxColumn(std::string_view(ascii, size_t(letters.size())));
}

} // namespace vantrel
