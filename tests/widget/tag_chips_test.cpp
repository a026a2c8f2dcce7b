// Rows of chips that show a choice (the tags of a photo's remark, the
// columns over a project list): a new choice among the same chips shows on
// the chips that stand, and other chips offered bring new ones.
#include "widget/project_group_tag_item.h"
#include "widget/tag_filter_bar.h"
#include "widget/tag_remark_fields.h"
#include "widget/theme.h"

#include "look.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace vantrel {
namespace {

// Tells a chosen chip from an unchosen one by painting it to an image and reading a single pixel
// at its left edge. Each test fills a widget, shows it, and keeps a QPointer to every chip before
// handing in the next choice. A QPointer turns null when its chip is destroyed, so the same
// pointers later prove that the chips were kept while their looks swapped. Each test ends by
// changing what the chips offer and reading their texts anew.
TagRemarkFields::Look chipLook()
{
    return {8, 8, QStringLiteral("tagChip"), QStringLiteral("#2A2A2E"), QStringLiteral("#1F2A22"),
            QStringLiteral("remarkBox"), QString()};
}

// Drawn chosen: the chip's left edge carries the accent border.
bool drawnChosen(QPushButton *chip)
{
    // The image is in device pixels, so the middle row is taken from its own height and not from
    // the widget's, which differs on a scaled screen.
    const QImage shot = chip->grab().toImage();
    const QColor edge = shot.pixelColor(0, shot.height() / 2);
    // Bounds rather than an exact colour leave room for blending at the edge. The dark colours
    // given in chipLook both have a green of 0x2A, which is 42, so neither can pass for the
    // accent.
    return edge.green() > 180 && edge.red() < 60;
}

TEST(TagRemarkFieldsTest, ANewSelectionShowsOnTheChipsThatStand)
{
    test::applyDarkTheme();
    QWidget window;
    window.resize(420, 300);
    auto *fields = new TagRemarkFields(chipLook(), QString(), &window);
    fields->resize(400, 260);
    const QStringList tags{QStringLiteral("精修"), QStringLiteral("放大"), QStringLiteral("相册")};
    fields->setTags(tags, {QStringLiteral("精修")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<QPointer<QPushButton>> chips;
    for (QPushButton *chip : fields->findChildren<QPushButton *>(QStringLiteral("tagChip")))
        chips << chip;
    ASSERT_EQ(chips.size(), 3);
    const auto chip = [&](const QString &tag) {
        for (const QPointer<QPushButton> &c : chips)
            if (c && c->text() == tag)
                return c.data();
        // The cast gives both returns the type QPushButton *, which the lambda's deduced return
        // type needs.
        return static_cast<QPushButton *>(nullptr);
    };
    EXPECT_TRUE(drawnChosen(chip(QStringLiteral("精修"))));
    EXPECT_FALSE(drawnChosen(chip(QStringLiteral("放大"))));

    QSignalSpy clicked(fields, &TagRemarkFields::tagClicked);
    QTest::mouseClick(chip(QStringLiteral("放大")), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("放大"));
    fields->setTags(tags, {QStringLiteral("放大")});
    // A chip dropped with deleteLater lives on until its DeferredDelete event is handled. Without
    // this flush its QPointer would still be set and the check below would pass for a rebuilt
    // chip.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QPushButton> &c : chips)
        ASSERT_TRUE(c) << "a chip was built again";
    EXPECT_FALSE(drawnChosen(chip(QStringLiteral("精修"))));
    EXPECT_TRUE(drawnChosen(chip(QStringLiteral("放大"))));

    // Other tags offered: their chips, in their order.
    fields->setTags({QStringLiteral("调色")}, {QStringLiteral("调色")});
    // Flushed again so that chips awaiting deletion are not found beside the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList shown;
    for (QPushButton *c : fields->findChildren<QPushButton *>(QStringLiteral("tagChip")))
        shown << c->text();
    EXPECT_EQ(shown, QStringList{QStringLiteral("调色")});
}

TEST(TagFilterBarTest, ANewChoiceMovesTheOutlineOnTheChipsThatStand)
{
    test::applyDarkTheme();
    QWidget window;
    window.resize(600, 120);
    auto *bar = new TagFilterBar(QStringLiteral("columnChip"), &window);
    bar->resize(580, 100);
    QList<ProjectGroupTag> tags;
    for (const auto &[id, title] : {std::pair{0, "全部"}, std::pair{11, "婚纱"}, std::pair{12, "亲子"}}) {
        ProjectGroupTag tag;
        tag.id = id;
        tag.title = QString::fromUtf8(title);
        tag.count = 3;
        tags << tag;
    }
    // The second argument is the id of the chosen tag, not its position: 0 outlines chips[0], and
    // 12 further down outlines chips[2].
    bar->setTags(tags, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<QPointer<ProjectGroupTagItem>> chips;
    for (ProjectGroupTagItem *chip : bar->findChildren<ProjectGroupTagItem *>())
        chips << chip;
    ASSERT_EQ(chips.size(), 3);
    // Drawn chosen: the outline in the accent colour at the chip's left edge.
    const auto outlined = [](ProjectGroupTagItem *chip) {
        const QImage shot = chip->grab().toImage();
        const QColor edge = shot.pixelColor(0, shot.height() / 2);
        return edge.green() > 150 && edge.red() < 80;
    };
    EXPECT_TRUE(outlined(chips[0]));
    EXPECT_FALSE(outlined(chips[2]));

    bar->setTags(tags, 12);
    for (const QPointer<ProjectGroupTagItem> &chip : chips)
        ASSERT_TRUE(chip) << "a chip was built again";
    EXPECT_FALSE(outlined(chips[0]));
    EXPECT_TRUE(outlined(chips[2]));

    // A count that changed brings chips that read it.
    tags[2].count = 5;
    bar->setTags(tags, 12);
    QStringList read;
    for (ProjectGroupTagItem *chip : bar->findChildren<ProjectGroupTagItem *>())
        read << chip->text();
    // Only the last chip is read, as the tag with id 12 stands last and its count alone went from
    // 3 to 5.
    EXPECT_TRUE(read.last().endsWith(QStringLiteral("5"))) << read.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace vantrel
