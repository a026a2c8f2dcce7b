// The plain scroll area that many screens put on cards, dialogs and panes of
// their own colour: no frame, the holder's colour around a short content,
// and a vertical bar only.
#include "widget/plain_scroll_area.h"

#include "look.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A 200 x 200 holder of a colour no theme uses, filled by the scroll area.
struct PlainScrollHolder
{
    explicit PlainScrollHolder(QWidget *content)
    {
        test::applyDarkTheme();
        holder.resize(200, 200);
        holder.setObjectName(QStringLiteral("plainScrollHolder"));
        holder.setStyleSheet(QStringLiteral("#plainScrollHolder { background: #804020; }"));
        auto *column = new QVBoxLayout(&holder);
        column->setContentsMargins(0, 0, 0, 0);
        scroll = plainScrollArea(content);
        column->addWidget(scroll);
        holder.show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QImage shot()
    {
        QImage image(holder.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        holder.render(&image);
        return image;
    }

    QWidget holder;
    QScrollArea *scroll = nullptr;
};

TEST(PlainScrollAreaTest, TheHolderShowsAroundAShortContentAndNoFrameIsDrawn)
{
    auto *content = new QWidget;
    content->setFixedHeight(60);
    PlainScrollHolder h(content);
    EXPECT_EQ(h.scroll->widget(), content);
    EXPECT_EQ(content->mapTo(&h.holder, QPoint(0, 0)), QPoint(0, 0)) << "no frame around the content";
    EXPECT_EQ(content->width(), 200);
    const QImage image = h.shot();
    EXPECT_EQ(QColor(image.pixel(100, 150)), QColor(0x804020)) << "the viewport is transparent";
    EXPECT_EQ(QColor(image.pixel(199, 199)), QColor(0x804020));
}

TEST(PlainScrollAreaTest, AContentWiderAndTallerThanTheAreaScrollsDownOnly)
{
    auto *content = new QWidget;
    content->setMinimumSize(300, 600);
    PlainScrollHolder h(content);
    EXPECT_FALSE(h.scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(h.scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(content->height(), 600);
    h.scroll->verticalScrollBar()->setValue(h.scroll->verticalScrollBar()->maximum());
    EXPECT_EQ(content->mapTo(h.scroll->viewport(), QPoint(0, 600)).y(), h.scroll->viewport()->height());
}

} // namespace
} // namespace vantrel
