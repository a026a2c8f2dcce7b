#pragma once

#include "utils/xlsx/xlsx_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::xlsxread {

namespace {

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
                _skipInstruction();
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

    // A processing instruction: "<?", its target's name, then "?>" or a
    // space and anything up to "?>". A target named "xml" is a declaration
    // out of its place.
    void _skipInstruction()
    {
        const char *target = _at + 2;
        const char *p = target;
        if (p >= _end || !xlsxNameStart(*p))
            _malformed("bad processing instruction");
        while (p < _end && xlsxNameChar(*p))
            ++p;
        if (p - target == 3 && memcmp(target, "xml", 3) == 0)
            _malformed("declaration not at the start");
        const bool closes = _end - p >= 2 && p[0] == '?' && p[1] == '>';
        if (!closes && !(p < _end && xlsxSpace(*p)))
            _malformed("bad processing instruction");
        _skipPast("?>", 2);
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


// Text runs of a string item (<si> or <is>) onto `out`: the <t> texts,
// phonetic runs left out. Called at the item's start element; returns at its
// end with the UTF-16 units it added.
inline qsizetype xlsxStringItem(XlsxScan &xml, int maxChars, std::string &out)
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

} // namespace

} // namespace vantrel::xlsxread
