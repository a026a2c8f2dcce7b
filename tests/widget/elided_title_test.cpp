// The title button of the project and group bars: a long title is cut at
// its end within the room its row leaves, never under its neighbours nor
// at its start; the whole title is in the tooltip.
#include "widget/elided_title_button.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ElidedTitleButton, FitsTheRoomItsRowLeaves)
{
    struct Case
    {
        const char *name;
        QString title;
        bool cut;
        QString shown; // the text the button holds and shows; empty: checked by fit
    };
    const QString hint = QStringLiteral("编辑项目名称");
    const QList<Case> cases = {
        {"short", QStringLiteral("毕业季"), false, QStringLiteral("毕业季")},
        {"ampersand", QStringLiteral("A&B"), false, QStringLiteral("A&B")},
        {"long", QStringLiteral("二〇二六届市第一实验中学高三年级全体毕业生毕业照与班级合影及个人写真拍摄项目"), true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget row;
        row.resize(420, 44);
        auto *layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *title = new ElidedTitleButton;
        title->setHint(hint);
        title->setTitle(c.title);
        layout->addWidget(title);
        layout->addStretch(1);
        auto *send = new QPushButton(QStringLiteral("发给客人选片"));
        send->setFixedWidth(220);
        layout->addWidget(send);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        layout->activate();

        EXPECT_GE(title->geometry().left(), 0);
        EXPECT_LE(title->geometry().right(), send->geometry().left());
        EXPECT_EQ(title->isElided(), c.cut);
        if (c.cut) {
            const QString shown = title->text();
            ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
            EXPECT_TRUE(c.title.startsWith(shown.chopped(1)));
            EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), title->width());
            EXPECT_EQ(title->toolTip(), c.title + QLatin1Char('\n') + hint);
        } else {
            EXPECT_EQ(title->text(), c.shown);
            EXPECT_EQ(title->toolTip(), hint);
        }

        // Given room again, the whole title comes back.
        row.resize(1400, 44);
        layout->activate();
        EXPECT_FALSE(title->isElided());
        EXPECT_EQ(title->title(), c.title);
    }
}

} // namespace
} // namespace vantrel
