#include "utils/shown_text.h"

#include "utils/entered_text.h"

namespace vantrel {

namespace {

enum class Kind { Keep, Space, Drop };

Kind kindOf(char16_t c, bool lines)
{
    if (c == u'\n' || c == u'\r' || c == u'\t')
        return lines ? Kind::Keep : Kind::Space;
    if (lines && (c == 0x200c || c == 0x200d))
        return Kind::Keep;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return Kind::Drop;
    switch (c) {
    case 0x061c: // arabic letter mark
    case 0x180e: // mongolian vowel separator
    case 0x200b: // zero width space
    case 0x200c: // zero width non-joiner
    case 0x200d: // zero width joiner
    case 0x200e: // left-to-right mark
    case 0x200f: // right-to-left mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0x2060: // word joiner
    case 0xfeff: // zero width no-break space
    case 0xfff9: // interlinear annotation marks
    case 0xfffa:
    case 0xfffb:
        return Kind::Drop;
    default:
        break;
    }
    if (c >= 0x202a && c <= 0x202e) // embeddings and overrides
        return Kind::Drop;
    if (c >= 0x2066 && c <= 0x2069) // isolates
        return Kind::Drop;
    return Kind::Keep;
}

bool needsCleaningIn(const QString &text, bool lines)
{
    for (QChar c : text)
        if (kindOf(c.unicode(), lines) != Kind::Keep)
            return true;
    return false;
}

QString cleaned(const QString &text, bool lines)
{
    if (!needsCleaningIn(text, lines))
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (kindOf(c.unicode(), lines)) {
        case Kind::Keep:
            out.append(c);
            break;
        case Kind::Space:
            out.append(QLatin1Char(' '));
            break;
        case Kind::Drop:
            break;
        }
    }
    return out;
}

} // namespace

bool ShownText::needsCleaning(const QString &text)
{
    return EnteredText::needsCleaning(text);
}

QString ShownText::clean(const QString &text)
{
    // One line: what nobody sees goes, as from what is put in.
    return EnteredText::clean(text);
}

QString ShownText::cleanKeepingLines(const QString &text)
{
    return cleaned(text, true);
}

} // namespace vantrel
