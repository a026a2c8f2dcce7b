#include "utils/xlsx/xlsx_reader.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

namespace {

using Failure = XlsxReader::Failure;

// Raised inside the reader only; `read` turns it into the book's failure.
struct XlsxRefusal
{
    Failure failure;
    QString detail;
};

[[noreturn]] void xlsxRefuse(Failure failure, const QString &detail)
{
    throw XlsxRefusal{failure, detail};
}

// The archive's parts by name, inflated on demand within one budget.
class XlsxArchive
{
public:
    XlsxArchive(const QByteArray &bytes, const XlsxReader::Limits &limits) : _limits(limits)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            _zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!_zip) {
            if (source)
                zip_source_free(source);
            const QString why = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            xlsxRefuse(Failure::corrupt, QStringLiteral("not a zip archive: ") + why);
        }
        zip_error_fini(&error);
        // A refusal leaves the constructor unfinished, so no destructor
        // would close the archive.
        try {
            _listEntries();
        } catch (...) {
            zip_discard(_zip);
            _zip = nullptr;
            throw;
        }
    }
    ~XlsxArchive()
    {
        if (_zip)
            zip_discard(_zip);
    }
    XlsxArchive(const XlsxArchive &) = delete;
    XlsxArchive &operator=(const XlsxArchive &) = delete;

    void _listEntries()
    {
        const zip_int64_t count = zip_get_num_entries(_zip, 0);
        if (count > _limits.maxEntries)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("%1 archive entries").arg(count));
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *name = zip_get_name(_zip, zip_uint64_t(i), 0);
            if (!name)
                xlsxRefuse(Failure::corrupt, QStringLiteral("unnamed archive entry"));
            const QString key = QString::fromUtf8(name).toLower();
            if (_index.contains(key))
                xlsxRefuse(Failure::corrupt, QStringLiteral("duplicate archive entry"));
            _index.insert(key, zip_uint64_t(i));
        }
    }

    bool has(const QString &path) const { return _index.contains(path.toLower()); }

    QByteArray part(const QString &path)
    {
        const auto found = _index.constFind(path.toLower());
        if (found == _index.constEnd())
            xlsxRefuse(Failure::corrupt, QStringLiteral("missing part ") + path);
        zip_file_t *file = zip_fopen_index(_zip, *found, 0);
        if (!file)
            xlsxRefuse(Failure::corrupt, QStringLiteral("unreadable part ") + path);
        QByteArray out;
        // A part that says it is larger than the budget left is refused
        // before inflating; one that says less still has its bytes counted
        // as they come, the declared size only sizing the buffer.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(_zip, *found, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            const zip_uint64_t left = zip_uint64_t(_limits.maxInflatedBytes - _inflated);
            if (stat.size > left) {
                zip_fclose(file);
                xlsxRefuse(Failure::tooLarge, QStringLiteral("declared past the budget: ") + path);
            }
            out.reserve(qsizetype(stat.size));
        }
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
            if (got < 0) {
                zip_fclose(file);
                xlsxRefuse(Failure::corrupt, QStringLiteral("broken part ") + path);
            }
            if (got == 0)
                break;
            _inflated += got;
            if (_inflated > _limits.maxInflatedBytes) {
                zip_fclose(file);
                xlsxRefuse(Failure::tooLarge, QStringLiteral("inflated past the budget in ") + path);
            }
            out.append(buffer, qsizetype(got));
        }
        if (zip_fclose(file) != 0)
            xlsxRefuse(Failure::corrupt, QStringLiteral("broken part ") + path);
        return out;
    }

private:
    const XlsxReader::Limits &_limits;
    zip_t *_zip = nullptr;
    QHash<QString, zip_uint64_t> _index;
    qint64 _inflated = 0;
};

// A part path relative to the folder `base` ("" for the root); a path that
// climbs out of the archive is refused.
QString xlsxResolve(const QString &base, const QString &target)
{
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/')))
        parts = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (parts.isEmpty())
                xlsxRefuse(Failure::corrupt, QStringLiteral("part path leaves the archive: ") + target);
            parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    if (parts.isEmpty())
        xlsxRefuse(Failure::corrupt, QStringLiteral("empty part path"));
    return parts.join(QLatin1Char('/'));
}

QString xlsxFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

bool xlsxSpace(char c)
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
constexpr XlsxNameTable kXlsxNames;

bool xlsxNameStart(char c)
{
    return kXlsxNames.kind[static_cast<unsigned char>(c)] & 1;
}

bool xlsxNameChar(char c)
{
    return kXlsxNames.kind[static_cast<unsigned char>(c)] & 2;
}

// The first `literal` of `n` bytes in [from, to), or null.
const char *xlsxFind(const char *from, const char *to, const char *literal, size_t n)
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
void xlsxCheckCharacters(const char *from, const char *to)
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
qsizetype xlsxUtf16Length(const char *data, size_t n)
{
    qsizetype units = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        units += (c & 0xC0) != 0x80;
        units += c >= 0xF0;
    }
    return units;
}

void xlsxPutUtf8(std::string &out, char32_t u)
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
char32_t xlsxReference(const char *from, const char *end, const char *&to)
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
bool xlsxDecode(const char *from, const char *to, std::string *out, bool attribute, size_t cap = SIZE_MAX)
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
bool xlsxFoldLineEnds(const char *from, const char *to, std::string &out, size_t cap)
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
QByteArray xlsxAsUtf8(const QByteArray &bytes)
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
bool xlsxInteger(std::string_view text, qint64 limit, qint64 &value)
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
int xlsxColumn(std::string_view letters)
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

// A pull scanner over one XML part held in memory, for the parts that carry
// the cells (sheets, shared strings). They are machine-written and large, so
// the scanner reads the bytes in place: names, attribute values and texts
// are views into the part, decoded only where the reader wants them. It is
// as strict as a conforming parser on what a part may hold: well-formed UTF-8
// of XML characters, matched tags, quoted and unrepeated attributes, declared
// namespace prefixes, the five named entities and numeric references only,
// no DTD; anything else refuses the file.
class XlsxScan
{
public:
    enum Token { start, end, text, done };

    explicit XlsxScan(const QByteArray &bytes)
    {
        _bytes = xlsxAsUtf8(bytes);
        _at = _bytes.constData();
        _end = _at + _bytes.size();
        if (_end - _at >= 3 && memcmp(_at, "\xEF\xBB\xBF", 3) == 0)
            _at += 3;
        xlsxCheckCharacters(_at, _end);
        // The declaration may only open the part.
        if (_end - _at >= 6 && memcmp(_at, "<?xml", 5) == 0 && xlsxSpace(_at[5]))
            _skipPast("?>", 2);
    }

    Token next()
    {
        if (_pendingEnd) {
            _pendingEnd = false;
            _popElement();
            return end;
        }
        for (;;) {
            if (_at >= _end) {
                if (!_open.empty() || !_rootSeen)
                    _malformed("premature end of document");
                return done;
            }
            if (*_at != '<')
                return _text();
            if (_end - _at < 2)
                _malformed("premature end of document");
            const char c = _at[1];
            if (c == '/')
                return _endTag();
            if (c == '?') {
                if (_end - _at >= 6 && memcmp(_at, "<?xml", 5) == 0 && !xlsxNameChar(_at[5]))
                    _malformed("declaration not at the start");
                _skipPast("?>", 2);
                continue;
            }
            if (c == '!') {
                if (_starts("<!--")) {
                    _at += 4;
                    const char *close = xlsxFind(_at, _end, "--", 2);
                    if (!close || close + 2 >= _end || close[2] != '>')
                        _malformed("bad comment");
                    _at = close + 3;
                    continue;
                }
                if (_starts("<![CDATA[")) {
                    if (_open.empty())
                        _malformed("CDATA outside the root");
                    const char *from = _at + 9;
                    const char *close = xlsxFind(from, _end, "]]>", 3);
                    if (!close)
                        _malformed("unterminated CDATA");
                    _textFrom = from;
                    _textTo = close;
                    _textRaw = true;
                    _at = close + 3;
                    return text;
                }
                if (_starts("<!DOCTYPE"))
                    xlsxRefuse(Failure::corrupt, QStringLiteral("DTD or entity in a part"));
                _malformed("unexpected markup");
            }
            return _startTag();
        }
    }

    // The local name of the element just started or ended.
    std::string_view name() const { return _local; }

    // An attribute of the element just started, by its qualified name,
    // references decoded; "" when it is absent. Valid until the next call.
    std::string_view attribute(std::string_view qualified)
    {
        for (const XlsxAttr &a : _attrs) {
            if (a.name != qualified)
                continue;
            if (!a.decode)
                return a.value;
            _scratch.clear();
            xlsxDecode(a.value.data(), a.value.data() + a.value.size(), &_scratch, true);
            return _scratch;
        }
        return {};
    }

    // Appends the text just read to `out` as UTF-8 (line ends folded,
    // references decoded); returns how many UTF-16 units it added, or
    // -1 when `out` would pass `cap` bytes.
    qsizetype appendText(std::string &out, size_t cap) const
    {
        const size_t before = out.size();
        const bool fits = _textRaw ? xlsxFoldLineEnds(_textFrom, _textTo, out, cap)
                                   : xlsxDecode(_textFrom, _textTo, &out, false, cap);
        return fits ? xlsxUtf16Length(out.data() + before, out.size() - before) : -1;
    }

private:
    struct XlsxAttr
    {
        std::string_view name;
        std::string_view value;
        size_t colon = std::string_view::npos; // of the prefix
        bool decode = false;
    };
    struct XlsxPrefix
    {
        std::string_view prefix;
        size_t depth;
    };

    [[noreturn]] static void _malformed(const char *why)
    {
        xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: ") + QLatin1String(why));
    }

    bool _starts(const char *literal) const
    {
        const size_t n = strlen(literal);
        return size_t(_end - _at) >= n && memcmp(_at, literal, n) == 0;
    }

    void _skipPast(const char *close, size_t n)
    {
        const char *found = xlsxFind(_at + 2, _end, close, n);
        if (!found)
            _malformed("unterminated markup");
        _at = found + n;
    }

    std::string_view _readName()
    {
        const char *from = _at;
        if (_at >= _end || !xlsxNameStart(*_at))
            _malformed("bad name");
        int colons = 0;
        const char *colon = nullptr;
        for (; _at < _end && xlsxNameChar(*_at); ++_at) {
            if (*_at == ':') {
                ++colons;
                colon = _at;
            }
        }
        if (colons > 1 || (colon && (colon == from || colon + 1 == _at)))
            _malformed("bad qualified name");
        _colon = colon ? size_t(colon - from) : std::string_view::npos;
        return std::string_view(from, size_t(_at - from));
    }

    void _skipSpace()
    {
        while (_at < _end && xlsxSpace(*_at))
            ++_at;
    }

    bool _declared(std::string_view prefix) const
    {
        if (prefix == "xml")
            return true;
        for (const XlsxPrefix &p : _prefixes)
            if (p.prefix == prefix)
                return true;
        return false;
    }

    Token _startTag()
    {
        if (_rootSeen && _open.empty())
            _malformed("extra content at the end");
        ++_at;
        const std::string_view qualified = _readName();
        const size_t colon = _colon;
        _attrs.clear();
        for (;;) {
            const char *before = _at;
            _skipSpace();
            if (_at >= _end)
                _malformed("unterminated tag");
            if (*_at == '>' || *_at == '/')
                break;
            if (_at == before)
                _malformed("attributes without space between");
            XlsxAttr attr;
            attr.name = _readName();
            attr.colon = _colon;
            _skipSpace();
            if (_at >= _end || *_at != '=')
                _malformed("attribute without value");
            ++_at;
            _skipSpace();
            if (_at >= _end || (*_at != '"' && *_at != '\''))
                _malformed("unquoted attribute");
            const char quote = *_at++;
            const char *close = _at;
            bool reference = false;
            for (; close < _end && *close != quote; ++close) {
                const char c = *close;
                if (c == '<')
                    _malformed("'<' in an attribute");
                if (c == '&')
                    reference = attr.decode = true;
                else if (c == '\t' || c == '\n' || c == '\r')
                    attr.decode = true;
            }
            if (close >= _end)
                _malformed("unterminated attribute");
            attr.value = std::string_view(_at, size_t(close - _at));
            if (reference)
                xlsxDecode(attr.value.data(), attr.value.data() + attr.value.size(), nullptr, true);
            _at = close + 1;
            for (const XlsxAttr &other : _attrs)
                if (other.name == attr.name)
                    _malformed("attribute repeated");
            _attrs.push_back(attr);
        }
        const bool empty = *_at == '/';
        if (empty && (_end - _at < 2 || _at[1] != '>'))
            _malformed("bad empty tag");
        _at += empty ? 2 : 1;
        // Namespace declarations first, then every prefix must be known.
        const size_t depth = _open.size() + 1;
        for (const XlsxAttr &a : _attrs) {
            if (a.colon == 5 && a.name.substr(0, 5) == "xmlns") {
                if (a.value.empty())
                    _malformed("empty namespace");
                _prefixes.push_back({a.name.substr(6), depth});
            }
        }
        for (const XlsxAttr &a : _attrs) {
            if (a.colon != std::string_view::npos && a.name.substr(0, a.colon) != "xmlns"
                && !_declared(a.name.substr(0, a.colon)))
                _malformed("undeclared prefix");
        }
        if (colon != std::string_view::npos && !_declared(qualified.substr(0, colon)))
            _malformed("undeclared prefix");
        _local = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
        _open.push_back(qualified);
        _rootSeen = true;
        _pendingEnd = empty;
        return start;
    }

    Token _endTag()
    {
        _at += 2;
        const std::string_view qualified = _readName();
        _skipSpace();
        if (_at >= _end || *_at != '>')
            _malformed("bad end tag");
        ++_at;
        if (_open.empty() || _open.back() != qualified)
            _malformed("mismatched end tag");
        const size_t colon = _colon;
        _local = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
        _popElement();
        return end;
    }

    void _popElement()
    {
        const size_t depth = _open.size();
        while (!_prefixes.empty() && _prefixes.back().depth >= depth)
            _prefixes.pop_back();
        _open.pop_back();
    }

    Token _text()
    {
        // One pass to the next tag, noting what needs a second look.
        const char *from = _at;
        bool reference = false;
        bool bracket = false;
        bool blank = true;
        for (; _at < _end && *_at != '<'; ++_at) {
            const char c = *_at;
            reference |= c == '&';
            bracket |= c == ']';
            blank &= xlsxSpace(c);
        }
        _textFrom = from;
        _textTo = _at;
        _textRaw = false;
        if (_open.empty()) {
            if (!blank)
                _malformed("text outside the root");
            return next();
        }
        if (reference)
            xlsxDecode(from, _at, nullptr, false);
        if (bracket && xlsxFind(from, _at, "]]>", 3))
            _malformed("']]>' in text");
        return text;
    }

    QByteArray _bytes;
    const char *_at = nullptr;
    const char *_end = nullptr;
    std::vector<std::string_view> _open; // qualified names of the open elements
    std::vector<XlsxPrefix> _prefixes;
    std::vector<XlsxAttr> _attrs;
    std::string _scratch;
    std::string_view _local;
    size_t _colon = std::string_view::npos; // in the name read last
    const char *_textFrom = nullptr;
    const char *_textTo = nullptr;
    bool _textRaw = false;
    bool _pendingEnd = false;
    bool _rootSeen = false;
};

// The next token of a part; a DTD or malformed XML refuses the file.
QXmlStreamReader::TokenType xlsxNext(QXmlStreamReader &xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        xlsxRefuse(Failure::corrupt, QStringLiteral("DTD or entity in a part"));
    if (token == QXmlStreamReader::Invalid)
        xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: ") + xml.errorString());
    return token;
}

// The relationship attribute "r:id" of the current element.
QString xlsxRelId(const QXmlStreamReader &xml)
{
    for (const QXmlStreamAttribute &attribute : xml.attributes()) {
        if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
            return attribute.value().toString();
    }
    return {};
}

struct XlsxRelation
{
    QString type; // the last segment of the type URI, e.g. "worksheet"
    QString target; // resolved part path; empty for an external target
};

QHash<QString, XlsxRelation> xlsxRelations(XlsxArchive &archive, const QString &owner)
{
    QHash<QString, XlsxRelation> relations;
    const QString folder = xlsxFolderOf(owner);
    const QString relsPath = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
                             + owner.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
    if (!archive.has(relsPath))
        return relations;
    QXmlStreamReader xml(archive.part(relsPath));
    while (xlsxNext(xml) != QXmlStreamReader::EndDocument) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString type = attributes.value(QLatin1String("Type")).toString();
        XlsxRelation relation{type.mid(type.lastIndexOf(QLatin1Char('/')) + 1), {}};
        if (attributes.value(QLatin1String("TargetMode")) != QLatin1String("External"))
            relation.target = xlsxResolve(folder, attributes.value(QLatin1String("Target")).toString());
        relations.insert(attributes.value(QLatin1String("Id")).toString(), relation);
    }
    return relations;
}

QString xlsxRelationOfType(const QHash<QString, XlsxRelation> &relations, const QString &type)
{
    for (const XlsxRelation &relation : relations) {
        if (relation.type == type && !relation.target.isEmpty())
            return relation.target;
    }
    return {};
}

// Text runs of a string item (<si> or <is>) onto `out`: the <t> texts,
// phonetic runs left out. Called at the item's start element; returns at its
// end with the UTF-16 units it added.
qsizetype xlsxStringItem(XlsxScan &xml, int maxChars, std::string &out)
{
    qsizetype units = 0;
    int depth = 1;
    bool inText = false;
    int phonetic = 0;
    while (depth > 0) {
        switch (xml.next()) {
        case XlsxScan::start:
            ++depth;
            if (xml.name() == "rPh")
                ++phonetic;
            inText = xml.name() == "t";
            break;
        case XlsxScan::end:
            --depth;
            if (xml.name() == "rPh")
                --phonetic;
            inText = false;
            break;
        case XlsxScan::text:
            if (inText && phonetic == 0) {
                const qsizetype added = xml.appendText(out, 3 * size_t(maxChars));
                if (added < 0 || (units += added) > maxChars)
                    xlsxRefuse(Failure::tooLarge, QStringLiteral("a text past the cell limit"));
            }
            break;
        case XlsxScan::done:
            xlsxRefuse(Failure::corrupt, QStringLiteral("unterminated string item"));
        }
    }
    return units;
}

QStringList xlsxSharedStrings(XlsxArchive &archive, const QString &path, const XlsxReader::Limits &limits)
{
    QStringList strings;
    if (path.isEmpty())
        return strings;
    XlsxScan xml(archive.part(path));
    std::string text;
    for (XlsxScan::Token token; (token = xml.next()) != XlsxScan::done;) {
        if (token != XlsxScan::start || xml.name() != "si")
            continue;
        if (strings.size() >= 1048576)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("too many shared strings"));
        text.clear();
        xlsxStringItem(xml, limits.maxCellChars, text);
        strings.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    return strings;
}

// For every cell format (<cellXfs>), whether it shows a date or time.
QList<bool> xlsxDateStyles(XlsxArchive &archive, const QString &path)
{
    QList<bool> dates;
    if (path.isEmpty())
        return dates;
    QHash<int, QString> codes;
    QList<int> formatIds;
    bool inCellFormats = false;
    QXmlStreamReader xml(archive.part(path));
    while (xlsxNext(xml) != QXmlStreamReader::EndDocument) {
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellFormats = false;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")) {
            codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                         attributes.value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellFormats = true;
        } else if (inCellFormats && xml.name() == QLatin1String("xf")) {
            if (formatIds.size() >= 65536)
                xlsxRefuse(Failure::tooLarge, QStringLiteral("too many cell formats"));
            formatIds.append(attributes.value(QLatin1String("numFmtId")).toInt());
        }
    }
    for (int id : std::as_const(formatIds))
        dates.append(XlsxReader::isDateFormat(id, codes.value(id)));
    return dates;
}

struct XlsxParts
{
    QStringList strings;
    QList<bool> dateStyles;
};

// A cell's kind and value from its type, children and style.
bool xlsxFinishCell(XlsxReader::Cell &cell, std::string_view type, bool formula, bool hasValue,
                    const std::string &value, bool hasInline, const XlsxParts &parts)
{
    using Kind = XlsxReader::Kind;
    if (type == "s" && !formula) {
        if (!hasValue)
            return false;
        qint64 index = 0;
        if (!xlsxInteger(value, std::numeric_limits<qint64>::max(), index) || index < 0
            || index >= parts.strings.size())
            xlsxRefuse(Failure::corrupt, QStringLiteral("bad shared string index"));
        cell.kind = Kind::text;
        cell.value = parts.strings.at(qsizetype(index));
        return true;
    }
    cell.value = QString::fromUtf8(value.data(), qsizetype(value.size()));
    if (formula) {
        cell.kind = Kind::formula;
        return true;
    }
    if (type == "inlineStr") {
        cell.kind = Kind::text;
        return hasInline;
    }
    if (!hasValue)
        return false;
    if (type == "str")
        cell.kind = Kind::text;
    else if (type == "b")
        cell.kind = Kind::boolean;
    else if (type == "e")
        cell.kind = Kind::error;
    else if (type == "d")
        cell.kind = Kind::date;
    else if (type.empty() || type == "n")
        cell.kind = Kind::number;
    else
        xlsxRefuse(Failure::corrupt, QStringLiteral("unknown cell type"));
    return true;
}

XlsxReader::Sheet xlsxSheet(XlsxArchive &archive, const QString &path, const XlsxParts &parts,
                            const XlsxReader::Limits &limits, qint64 &cellBudget)
{
    XlsxReader::Sheet sheet;
    XlsxScan xml(archive.part(path));
    const size_t cap = 3 * size_t(limits.maxCellChars);
    bool inData = false;
    int rowNumber = 0;
    int column = -1;
    XlsxReader::Row row;
    bool rowHeldValue = false;

    XlsxReader::Cell cell;
    std::string cellType;
    bool inCell = false, formula = false, hasValue = false, hasInline = false, inValue = false;
    std::string value; // the value's text as UTF-8
    qsizetype units = 0; // and its length in UTF-16 units

    auto endRow = [&] {
        if (rowNumber > limits.maxRow) {
            if (rowHeldValue)
                ++sheet.ignoredRows;
        } else if (!row.cells.isEmpty()) {
            sheet.rows.append(std::move(row));
        }
        row = {};
        rowHeldValue = false;
    };

    for (XlsxScan::Token token; (token = xml.next()) != XlsxScan::done;) {
        if (token == XlsxScan::start) {
            const std::string_view name = xml.name();
            if (name == "sheetData") {
                inData = true;
            } else if (!inData) {
                continue;
            } else if (name == "row") {
                const std::string_view r = xml.attribute("r");
                qint64 number = rowNumber + 1;
                if (!r.empty() && !xlsxInteger(r, std::numeric_limits<int>::max(), number))
                    number = 0;
                if (number <= rowNumber || number > 1048576)
                    xlsxRefuse(Failure::corrupt, QStringLiteral("row numbers out of order"));
                rowNumber = int(number);
                row.number = rowNumber;
                row.cells.reserve(std::min(limits.maxColumns, 16));
                column = -1;
            } else if (name == "c") {
                if (row.number == 0)
                    xlsxRefuse(Failure::corrupt, QStringLiteral("cell outside a row"));
                const std::string_view ref = xml.attribute("r");
                int at = column + 1;
                if (!ref.empty()) {
                    size_t letters = 0;
                    while (letters < ref.size() && ((ref[letters] | 0x20) >= 'a' && (ref[letters] | 0x20) <= 'z'))
                        ++letters;
                    // A letter past ASCII is no column letter either.
                    at = letters < ref.size() && static_cast<unsigned char>(ref[letters]) >= 0x80
                             ? -1
                             : xlsxColumn(ref.substr(0, letters));
                }
                if (at <= column || at < 0 || at >= 16384)
                    xlsxRefuse(Failure::corrupt, QStringLiteral("cell references out of order"));
                column = at;
                cell = {};
                cell.column = at;
                cellType = xml.attribute("t");
                const std::string_view style = xml.attribute("s");
                if (!style.empty()) {
                    qint64 index = 0;
                    if (!xlsxInteger(style, std::numeric_limits<int>::max(), index) || index < 0
                        || (index >= parts.dateStyles.size() && index > 0))
                        xlsxRefuse(Failure::corrupt, QStringLiteral("bad cell style index"));
                    cell.dateStyle = index < parts.dateStyles.size() && parts.dateStyles.at(qsizetype(index));
                }
                inCell = true;
                formula = hasValue = hasInline = inValue = false;
                value.clear();
                units = 0;
            } else if (inCell && name == "f") {
                formula = true;
            } else if (inCell && name == "v") {
                inValue = hasValue = true;
            } else if (inCell && name == "is") {
                hasInline = true;
                value.clear();
                units = xlsxStringItem(xml, limits.maxCellChars, value);
            }
        } else if (token == XlsxScan::text && inValue) {
            const qsizetype added = xml.appendText(value, cap);
            if (added < 0 || (units += added) > limits.maxCellChars)
                xlsxRefuse(Failure::tooLarge, QStringLiteral("a value past the cell limit"));
        } else if (token == XlsxScan::end && inData) {
            const std::string_view name = xml.name();
            if (name == "v") {
                inValue = false;
            } else if (name == "c") {
                inCell = false;
                if (cell.column >= limits.maxColumns)
                    continue;
                if (!xlsxFinishCell(cell, cellType, formula, hasValue, value, hasInline, parts))
                    continue;
                rowHeldValue = true;
                if (rowNumber > limits.maxRow)
                    continue;
                if (--cellBudget < 0)
                    xlsxRefuse(Failure::tooLarge, QStringLiteral("too many cells"));
                row.cells.append(std::move(cell));
            } else if (name == "row") {
                endRow();
            } else if (name == "sheetData") {
                inData = false;
            }
        }
    }
    return sheet;
}

XlsxReader::Book xlsxBook(const QByteArray &bytes, const XlsxReader::Limits &limits)
{
    if (bytes.size() > limits.maxFileBytes)
        xlsxRefuse(Failure::tooLarge, QStringLiteral("file of %1 bytes").arg(bytes.size()));
    XlsxArchive archive(bytes, limits);
    // The root's relationships ("_rels/.rels") name the workbook part.
    QString workbook = xlsxRelationOfType(xlsxRelations(archive, QString()), QStringLiteral("officeDocument"));
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    const QHash<QString, XlsxRelation> relations = xlsxRelations(archive, workbook);
    XlsxParts parts;
    parts.strings = xlsxSharedStrings(archive, xlsxRelationOfType(relations, QStringLiteral("sharedStrings")), limits);
    parts.dateStyles = xlsxDateStyles(archive, xlsxRelationOfType(relations, QStringLiteral("styles")));

    struct Listed
    {
        QString name;
        QString path;
    };
    QList<Listed> listed;
    QXmlStreamReader xml(archive.part(workbook));
    while (xlsxNext(xml) != QXmlStreamReader::EndDocument) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        const auto relation = relations.constFind(xlsxRelId(xml));
        if (relation == relations.constEnd() || relation->target.isEmpty())
            xlsxRefuse(Failure::corrupt, QStringLiteral("sheet without its part"));
        if (relation->type != QLatin1String("worksheet"))
            continue; // a chart or dialog sheet holds no cells
        if (listed.size() >= limits.maxEntries)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("too many sheets"));
        listed.append({xml.attributes().value(QLatin1String("name")).toString(), relation->target});
    }
    XlsxReader::Book book;
    qint64 cellBudget = 4LL << 20;
    for (const Listed &entry : std::as_const(listed)) {
        XlsxReader::Sheet sheet = xlsxSheet(archive, entry.path, parts, limits, cellBudget);
        sheet.name = entry.name;
        book.sheets.append(std::move(sheet));
    }
    return book;
}

} // namespace

XlsxReader::Book XlsxReader::read(const QByteArray &bytes, const Limits &limits)
{
    try {
        return xlsxBook(bytes, limits);
    } catch (const XlsxRefusal &refusal) {
        Book book;
        book.failure = refusal.failure;
        book.detail = refusal.detail;
        return book;
    } catch (const std::bad_alloc &) {
        Book book;
        book.failure = Failure::tooLarge;
        book.detail = QStringLiteral("out of memory");
        return book;
    }
}

QString XlsxReader::failureText(Failure failure)
{
    switch (failure) {
    case Failure::none:
        return {};
    case Failure::tooLarge:
        return QStringLiteral("文件内容过大，无法读取");
    case Failure::corrupt:
        break;
    }
    return QStringLiteral("文件已损坏或不是xlsx文件");
}

bool XlsxReader::isDateFormat(int numFmtId, const QString &formatCode)
{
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
    if (whole < digits.size()) {
        for (qsizetype k = qMax<qsizetype>(whole, 0); k < digits.size(); ++k) {
            if (digits.at(k) != QLatin1Char('0'))
                return {};
        }
    }
    if (whole > 18)
        return {};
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
    if (letters.size() > 3)
        return -1;
    char ascii[3];
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (letters.at(i).unicode() >= 0x80)
            return -1;
        ascii[i] = char(letters.at(i).unicode());
    }
    return xlsxColumn(std::string_view(ascii, size_t(letters.size())));
}

} // namespace vantrel
