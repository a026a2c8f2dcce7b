// Parts that a screen takes away while it is on screen: a part that goes
// with the focus in it drops the focus instead of handing it to the next
// control, which would scroll a long pane down to that control.
#include "widget/clear_layout.h"

#include "support/wait.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A short scroll area over a long column: a card with a button at its top,
// and a button far below the fold.
struct LongPane
{
    LongPane()
    {
        window.resize(300, 200);
        auto *outer = new QVBoxLayout(&window);
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        outer->addWidget(scroll);
        auto *content = new QWidget;
        column = new QVBoxLayout(content);
        card = new QWidget;
        top = new QPushButton(QStringLiteral("×"), card);
        (new QVBoxLayout(card))->addWidget(top);
        column->addWidget(card);
        column->addSpacing(1200);
        far = new QPushButton(QStringLiteral("far"));
        column->addWidget(far);
        scroll->setWidget(content);
        window.show();
        window.activateWindow();
        top->setFocus();
    }

    QWidget window;
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = nullptr;
    QWidget *card = nullptr;
    QPushButton *top = nullptr;
    QPushButton *far = nullptr;
};

TEST(RetiredWidgets, GoWithoutHandingTheirFocusOnOrScrolling)
{
    // A part removed by itself, and a part emptied out of its layout.
    for (const bool byLayout : {false, true}) {
        SCOPED_TRACE(byLayout ? "clearLayout" : "retireWidget");
        LongPane pane;
        ASSERT_TRUE(test::waitUntil([&] { return pane.top->hasFocus(); }, 5000));
        QPointer<QWidget> card(pane.card);
        if (byLayout) {
            pane.column->removeWidget(pane.card);
            auto *holder = new QVBoxLayout;
            holder->addWidget(pane.card);
            pane.column->insertLayout(0, holder);
            clearLayout(holder, WidgetLifetime::endsLater);
        } else {
            pane.column->removeWidget(pane.card);
            retireWidget(pane.card);
        }
        EXPECT_FALSE(card->isVisible());
        EXPECT_FALSE(pane.far->hasFocus());
        EXPECT_EQ(pane.scroll->verticalScrollBar()->value(), 0);
        ASSERT_TRUE(test::waitUntil([&] { return card.isNull(); }, 5000)) << "the part was never deleted";
    }
}

} // namespace
} // namespace vantrel
