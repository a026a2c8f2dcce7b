// What is typed, pasted or imported loses the characters nobody sees before
// it is checked, and keeps everything a person reads.
#include "utils/entered_text.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(EnteredText, DropsWhatNobodySeesAndKeepsWhatAPersonReads)
{
    // Line breaks and tabs turn into spaces so that words do not run together, while other
    // controls vanish. Tag characters take two UTF-16 units each, so they must be recognised as
    // whole code points. The variation selector is invisible too, but it belongs to the emoji
    // before it and stays.
    const struct
    {
        const char *name;
        QString in;
        QString kept;
    } cases[] = {
        {"plain text is unchanged", QStringLiteral("王女士 138 0013 8000"), QStringLiteral("王女士 138 0013 8000")},
        {"zero-width space, joiners and word joiner",
         QString::fromUtf16(u"138\u200B0013\u200C8000\u200D\u2060"), QStringLiteral("13800138000")},
        {"direction marks, overrides and isolates",
         QString::fromUtf16(u"\u200E\u200F\u202A\u202E138\u2066\u2069\u061C"), QStringLiteral("138")},
        {"byte order mark and soft hyphen", QString::fromUtf16(u"\uFEFF张\u00AD三"), QStringLiteral("张三")},
        {"controls and DEL", QStringLiteral("a") + QChar(0) + QChar(0x1b) + QChar(0x7f) + QChar(0x85) + "b",
         QStringLiteral("ab")},
        {"line breaks and tabs become spaces", QString::fromUtf16(u"张\n三\t四\u2028五"), QStringLiteral("张 三 四 五")},
        {"tag characters beyond the first plane", QString::fromUtf16(u"a\U000E0041\U000E007Fb"), QStringLiteral("ab")},
        {"Hangul fillers", QString::fromUtf16(u"\u3164\u115F名"), QStringLiteral("名")},
        {"emoji and their variation selectors stay", QString::fromUtf16(u"\U0001F4F7\uFE0F 摄影"),
         QString::fromUtf16(u"\U0001F4F7\uFE0F 摄影")},
        {"a lone surrogate is left to the box", QString(QChar(0xD800)), QString(QChar(0xD800))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EnteredText::clean(c.in), c.kept);
        // needsCleaning must be true exactly when clean would change the text, so a caller can
        // skip clean on false without losing anything. The lone surrogate row expects false.
        EXPECT_EQ(EnteredText::needsCleaning(c.in), c.in != c.kept);
    }
}

} // namespace
} // namespace vantrel
