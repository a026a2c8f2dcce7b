#pragma once

// The bytes of an XML part as the scanner reads them in place: the
// characters a part may hold, names, entity and character references, line
// ends, the UTF-16 length of a decoded text and the integers and column
// letters of cell references. Inline: they run for every token.

#include "utils/xlsx/xlsx_archive.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace vantrel::xlsxread {

// Local to each file that reads parts, as the scanner's own helpers.
namespace {

inline bool xlsxSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes that may start a name (1) or continue one (2); every byte past
// ASCII counts as a letter.
struct XlsxNameTable
{
    unsigned char kind[256] = {};
    constexpr XlsxNameTable()
    {
        for (int c = 0; c < 256; ++c) {
            const bool start = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
            const bool follow = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
            kind[c] = (start ? 1 : 0) | (follow ? 2 : 0);
        }
    }
};
inline constexpr XlsxNameTable kXlsxNames;

inline bool xlsxNameStart(char c)
{
    return kXlsxNames.kind[static_cast<unsigned char>(c)] & 1;
}

inline bool xlsxNameChar(char c)
{
    return kXlsxNames.kind[static_cast<unsigned char>(c)] & 2;
}

// The first `literal` of `n` bytes in [from, to), or null.
[[maybe_unused]] const char *xlsxFind(const char *from, const char *to, const char *literal, size_t n)
{
    while (size_t(to - from) >= n) {
        const char *hit = static_cast<const char *>(memchr(from, literal[0], size_t(to - from) - n + 1));
        if (!hit)
            return nullptr;
        if (memcmp(hit, literal, n) == 0)
            return hit;
        from = hit + 1;
    }
    return nullptr;
}

// Refuses bytes that are not well-formed UTF-8 of XML characters (no
// control characters but tab and line ends, no surrogates, no U+FFFE/FFFF).
inline void xlsxCheckCharacters(const char *from, const char *to)
{
    const auto *p = reinterpret_cast<const unsigned char *>(from);
    const auto *end = reinterpret_cast<const unsigned char *>(to);
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    while (p < end) {
        // Eight plain ASCII characters at a time: no high bit, none below 0x20.
        while (end - p >= 8) {
            quint64 word;
            memcpy(&word, p, 8);
            if ((word & highs) || ((word - ones * 0x20) & ~word & highs))
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: a control character"));
            ++p;
            continue;
        }
        int follow = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: not UTF-8"));
        }
        if (end - p <= follow || p[1] < low || p[1] > high)
            xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: not UTF-8"));
        for (int k = 2; k <= follow; ++k)
            if (p[k] < 0x80 || p[k] > 0xBF)
                xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: not UTF-8"));
        if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)
            xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: a non-character"));
        p += follow + 1;
    }
}

// UTF-16 units of well-formed UTF-8: one per lead byte, two for four-byte ones.
inline qsizetype xlsxUtf16Length(const char *data, size_t n)
{
    qsizetype units = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        units += (c & 0xC0) != 0x80;
        units += c >= 0xF0;
    }
    return units;
}

inline void xlsxPutUtf8(std::string &out, char32_t u)
{
    if (u < 0x80) {
        out.push_back(char(u));
    } else if (u < 0x800) {
        out.push_back(char(0xC0 | (u >> 6)));
        out.push_back(char(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(char(0xE0 | (u >> 12)));
        out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(char(0x80 | (u & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (u >> 18)));
        out.push_back(char(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(char(0x80 | (u & 0x3F)));
    }
}

// The character a reference "&…;" at `from` stands for; `to` is set past it.
inline char32_t xlsxReference(const char *from, const char *end, const char *&to)
{
    const char *semi = static_cast<const char *>(memchr(from, ';', size_t(std::min<ptrdiff_t>(end - from, 16))));
    if (!semi)
        xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: bad reference"));
    to = semi + 1;
    const std::string_view name(from + 1, size_t(semi - from - 1));
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    if (name.size() < 2 || name[0] != '#')
        xlsxRefuse(Failure::corrupt, QStringLiteral("DTD or entity in a part"));
    const bool hex = name[1] == 'x';
    char32_t u = 0;
    size_t i = hex ? 2 : 1;
    if (i >= name.size())
        xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: bad reference"));
    for (; i < name.size(); ++i) {
        const char c = name[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || u > 0x10FFFF)
            xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: bad reference"));
        u = u * (hex ? 16 : 10) + char32_t(digit);
    }
    const bool valid = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)
                       || (u >= 0x10000 && u <= 0x10FFFF);
    if (!valid)
        xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: bad reference"));
    return u;
}

// Decodes text or an attribute value in [from, to) onto `out` (or only
// checks it when `out` is null): references replaced, line ends folded to
// "\n" (in attributes every line end and tab to a space). False when `out`
// would grow past `cap` bytes.
inline bool xlsxDecode(const char *from, const char *to, std::string *out, bool attribute, size_t cap = SIZE_MAX)
{
    const char *p = from;
    while (p < to) {
        const char *q = p;
        while (q < to && *q != '&' && *q != '\r' && !(attribute && (*q == '\t' || *q == '\n')))
            ++q;
        if (out) {
            if (out->size() + size_t(q - p) > cap)
                return false;
            out->append(p, size_t(q - p));
        }
        if (q >= to)
            break;
        if (*q == '&') {
            const char32_t u = xlsxReference(q, to, p);
            if (out)
                xlsxPutUtf8(*out, u);
            continue;
        }
        if (out)
            out->push_back(attribute ? ' ' : '\n');
        p = q + ((*q == '\r' && q + 1 < to && q[1] == '\n') ? 2 : 1);
    }
    return !out || out->size() <= cap;
}

// A CDATA section's text onto `out`, line ends folded to "\n".
inline bool xlsxFoldLineEnds(const char *from, const char *to, std::string &out, size_t cap)
{
    while (from < to) {
        const char *cr = static_cast<const char *>(memchr(from, '\r', size_t(to - from)));
        const char *stop = cr ? cr : to;
        if (out.size() + size_t(stop - from) + 1 > cap + 1)
            return false;
        out.append(from, size_t(stop - from));
        if (!cr)
            break;
        out.push_back('\n');
        from = cr + ((cr + 1 < to && cr[1] == '\n') ? 2 : 1);
    }
    return out.size() <= cap;
}

// The part as UTF-8: a UTF-16 part (by its byte order mark) or one that
// declares another encoding is converted first.
inline QByteArray xlsxAsUtf8(const QByteArray &bytes)
{
    QByteArray encoding;
    if (bytes.startsWith("\xFF\xFE"))
        encoding = "UTF-16LE";
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = "UTF-16BE";
    else if (bytes.startsWith("<?xml")) {
        const qsizetype close = bytes.indexOf("?>");
        const QByteArray declaration = bytes.left(close < 0 ? 0 : close);
        const qsizetype at = declaration.indexOf("encoding");
        if (at >= 0) {
            qsizetype i = at + 8;
            while (i < declaration.size() && xlsxSpace(declaration.at(i)))
                ++i;
            if (i < declaration.size() && declaration.at(i) == '=')
                ++i;
            while (i < declaration.size() && xlsxSpace(declaration.at(i)))
                ++i;
            if (i < declaration.size() && (declaration.at(i) == '"' || declaration.at(i) == '\'')) {
                const qsizetype endQuote = declaration.indexOf(declaration.at(i), i + 1);
                if (endQuote > i)
                    encoding = declaration.mid(i + 1, endQuote - i - 1).toUpper();
            }
        }
        if (encoding == "UTF-8" || encoding == "UTF8")
            encoding.clear();
    }
    if (encoding.isEmpty())
        return bytes;
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid())
        xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: unknown encoding"));
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: not in its encoding"));
    QByteArray utf8 = text.toUtf8();
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8.remove(0, 3);
    return utf8;
}

// A decimal integer of at most `limit` in magnitude, blanks around it allowed.
inline bool xlsxInteger(std::string_view text, qint64 limit, qint64 &value)
{
    while (!text.empty() && (xlsxSpace(text.front()) || text.front() == '\v' || text.front() == '\f'))
        text.remove_prefix(1);
    while (!text.empty() && (xlsxSpace(text.back()) || text.back() == '\v' || text.back() == '\f'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 19)
        return false;
    quint64 magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + quint64(c - '0');
    }
    if (magnitude > quint64(limit))
        return false;
    value = negative ? -qint64(magnitude) : qint64(magnitude);
    return true;
}

// "A" gives 0, "AB" 27; -1 for anything else or past XFD.
inline int xlsxColumn(std::string_view letters)
{
    if (letters.empty() || letters.size() > 3)
        return -1;
    int index = 0;
    for (const char c : letters) {
        const char u = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        if (u < 'A' || u > 'Z')
            return -1;
        index = index * 26 + (u - 'A' + 1);
    }
    return index > 16384 ? -1 : index - 1;
}

} // namespace

} // namespace vantrel::xlsxread
