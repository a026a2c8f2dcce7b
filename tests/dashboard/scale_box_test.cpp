// The box that shrinks a card away (the notice, the locked project): the
// button pressed for the shrink holds the focus, and the card hidden under
// its picture must not hand it on to a control further down the pane, which
// the scroll area would scroll into view.
#include "page/dashboard/scale_box.h"

#include "support/wait.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ScaleBox, ShrinkingKeepsThePaneWhereItIs)
{
    QWidget window;
    window.resize(300, 200);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    (new QVBoxLayout(&window))->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QWidget *card = nullptr;
    QPushButton *close = nullptr;
    auto *box = new ScaleBox(
        [&](QWidget *in) {
            card = new QWidget(in);
            close = new QPushButton(QStringLiteral("✕"));
            (new QVBoxLayout(card))->addWidget(close);
            return card;
        },
        1.0);
    column->addWidget(box);
    column->addSpacing(1200);
    auto *far = new QPushButton(QStringLiteral("far"));
    column->addWidget(far);
    scroll->setWidget(content);
    window.show();
    window.activateWindow();
    close->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return close->hasFocus(); }, 5000));

    box->setScaleNow(0.5);
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(far->hasFocus());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace vantrel
