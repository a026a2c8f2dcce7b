// Text from outside reaches the screen without what could reorder or hide
// what the user reads.
#include "utils/shown_text.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Each text goes through both forms. In the one-line form a line break or tab becomes a space and
// the emoji's joiner is dropped; the form that keeps lines leaves all three alone.
TEST(ShownText, DropsControlsAndDirectionMarksAndKeepsTheRest)
{
    const struct
    {
        const char *name;
        // Built as a QString because a C string would end at the NUL in the second row.
        QString in;
        QString line;      // clean
        QString multiLine; // cleanKeepingLines
    } cases[] = {
        {"plain text is unchanged", QStringLiteral("王女士 亲子写真"), QStringLiteral("王女士 亲子写真"),
         QStringLiteral("王女士 亲子写真")},
        {"a right-to-left override and a NUL",
         QStringLiteral("提现") + QChar(0x202E) + QStringLiteral("bad") + QChar(0) + QStringLiteral("d"),
         QStringLiteral("提现badd"), QStringLiteral("提现badd")},
        {"isolates and embeddings", QString::fromUtf16(u"\u2067名字\u2069\u202A!\u202C"), QStringLiteral("名字!"),
         QStringLiteral("名字!")},
        {"line breaks and tabs", QStringLiteral("第一行\n第二行\t尾"), QStringLiteral("第一行 第二行 尾"),
         QStringLiteral("第一行\n第二行\t尾")},
        {"zero-width space", QString::fromUtf16(u"张\u200B三"), QStringLiteral("张三"), QStringLiteral("张三")},
        {"an emoji's joiner stays where lines stay", QString::fromUtf16(u"\U0001F468\u200D\U0001F469"),
         QString::fromUtf16(u"\U0001F468\U0001F469"), QString::fromUtf16(u"\U0001F468\u200D\U0001F469")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText::clean(c.in), c.line);
        EXPECT_EQ(ShownText::cleanKeepingLines(c.in), c.multiLine);
        // Measured against the one-line form: the text with line breaks needs cleaning although
        // cleanKeepingLines returns it unchanged.
        EXPECT_EQ(ShownText::needsCleaning(c.in), c.in != c.line);
    }
}

} // namespace
} // namespace vantrel
