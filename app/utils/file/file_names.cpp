/*
 * Turns free text into one file or folder name that fits the byte limit, and compares names so
 * that digit runs count as numbers. `fit` cleans and cuts the tail first, because the bytes the
 * tail uses decide how much of the stem can stay. Both cuts measure with `utf8Bytes` and step by
 * whole graphemes. `naturalLess` stands apart from this and shares no state with it.
 */
#include "utils/file/file_names.h"

#include <QTextBoundaryFinder>

namespace vantrel {

namespace {

QString fileNamesDropUnsafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') && c.category() != QChar::Other_Control)
            out.append(c);
    return out;
}

QString fileNamesTrimFront(QString text)
{
    qsizetype start = 0;
    while (start < text.size() && (text.at(start) == QLatin1Char('.') || text.at(start).isSpace()))
        ++start;
    return text.mid(start);
}

// The longest front of `text`, whole characters only, within `bytes`.
QString fileNamesCut(const QString &text, qsizetype bytes)
{
    if (FileNames::utf8Bytes(text) <= bytes)
        return text;
    // Grapheme steps keep a base letter with its combining marks, and a surrogate pair in one
    // piece.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0, used = 0;
    // The finder gives -1 past the end, which stops the loop. With 5 bytes allowed and three
    // ideographs of 3 bytes each, the second would make 6, so one is kept.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        const qsizetype more = FileNames::utf8Bytes(text.mid(kept, at - kept));
        if (used + more > bytes)
            break;
        used += more;
        kept = at;
    }
    return text.left(kept);
}

} // namespace

qsizetype FileNames::utf8Bytes(const QString &text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            // A pair is one character of 4 bytes, so both units are consumed here. A surrogate
            // without its partner counts as 3.
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

QString FileNames::fit(const QString &stem, const QString &tail, const QString &fallback)
{
    const QString end = fileNamesCut(fileNamesDropUnsafe(tail), kMaxBytes);
    const auto build = [&end](const QString &front) {
        // Trimming comes after the drop, since dropping can bring a dot to the front: "/.a"
        // becomes ".a" and then "a". With the tail ".txt" the stem has 251 bytes left.
        const QString kept = fileNamesCut(fileNamesTrimFront(fileNamesDropUnsafe(front)), kMaxBytes - utf8Bytes(end));
        return kept.isEmpty() ? QString() : kept + end;
    };
    // Without leading dots the name is never "." or "..".
    QString name = build(stem);
    if (name.isEmpty())
        name = build(fallback);
    if (name.isEmpty()) {
        // No stem at all: the tail alone, never hidden.
        name = fileNamesTrimFront(end);
        if (name.isEmpty())
            name = QStringLiteral("_");
    }
    return name;
}

bool FileNames::naturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar x = a.at(i);
        const QChar y = b.at(j);
        if (x.isDigit() && y.isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Values compared without overflow: leading zeros off, then length, then digits.
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a.at(si) == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && b.at(sj) == QLatin1Char('0'))
                ++sj;
            // Without leading zeros the longer run is the larger number: "10" has two digits and
            // "2" has one.
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int digits = QStringView(a).sliced(si, ei - si).compare(QStringView(b).sliced(sj, ej - sj));
            if (digits != 0)
                return digits < 0;
            // Runs of equal value, such as "01" and "1", are passed over whole, so later
            // characters decide first.
            i = ei;
            j = ej;
            continue;
        }
        const QChar lx = x.toCaseFolded();
        const QChar ly = y.toCaseFolded();
        if (lx != ly)
            return lx < ly;
        ++i;
        ++j;
    }
    // One name ended first and is the front of the other, so it sorts first.
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();
    // Reached for names that differ at most in case or leading zeros. The plain comparison gives
    // "a01" and "a1" a fixed order and returns false for identical names, as sorting needs.
    return a < b;
}

} // namespace vantrel
