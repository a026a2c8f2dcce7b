#include "utils/entered_text.h"

#include <QChar>

namespace vantrel {

namespace {

enum class EntryKind { Keep, Space, Drop };

EntryKind entryKindOf(char32_t c)
{
    if (c == u'\n' || c == u'\r' || c == u'\t' || c == 0x2028 || c == 0x2029)
        return EntryKind::Space;
    switch (QChar::category(c)) {
    case QChar::Other_Format:  // zero-width, direction, BOM, soft hyphen, tags
    case QChar::Other_Control: // C0, DEL, C1
        return EntryKind::Drop;
    default:
        break;
    }
    // Characters that show nothing but are filed among the letters and
    // marks: the grapheme joiner, the Mongolian vowel separator, the Hangul
    // fillers.
    if (c == 0x034f || c == 0x180e || c == 0x115f || c == 0x1160 || c == 0x3164 || c == 0xffa0)
        return EntryKind::Drop;
    return EntryKind::Keep;
}

// Calls `each(character, index, length)` for every character, a pair of
// surrogates taken as one.
template <class Each> void forEachEntryCharacter(const QString &text, Each &&each)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            each(QChar::surrogateToUcs4(c, text.at(i + 1)), i, 2);
            i += 2;
        } else {
            each(char32_t(c.unicode()), i, 1);
            ++i;
        }
    }
}

} // namespace

bool EnteredText::needsCleaning(const QString &text)
{
    bool needs = false;
    forEachEntryCharacter(text, [&needs](char32_t c, qsizetype, qsizetype) {
        if (!needs && entryKindOf(c) != EntryKind::Keep)
            needs = true;
    });
    return needs;
}

QString EnteredText::clean(const QString &text)
{
    if (!needsCleaning(text))
        return text;
    QString out;
    out.reserve(text.size());
    forEachEntryCharacter(text, [&](char32_t c, qsizetype at, qsizetype length) {
        switch (entryKindOf(c)) {
        case EntryKind::Keep:
            out.append(QStringView(text).mid(at, length));
            break;
        case EntryKind::Space:
            out.append(QLatin1Char(' '));
            break;
        case EntryKind::Drop:
            break;
        }
    });
    return out;
}

} // namespace vantrel
