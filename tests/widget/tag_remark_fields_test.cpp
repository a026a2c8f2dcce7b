// The tag chips of the tags-and-remark fields: a new selection of the same
// tags shows on the chips that stand, and new tags bring new chips.
#include "widget/tag_remark_fields.h"

#include "look.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Drives the tag chips through one round of use: show three tags with one chosen, click another,
// hand the new selection back in, then offer a different tag. The look is judged from painted
// pixels and the chips' survival from QPointers gathered before the selection changes, so that
// gathering has to stay ahead of the second setTags.
TagRemarkFields::Look chipLook()
{
    return {8, 8, QStringLiteral("tagChip"), QStringLiteral("#2A2A2E"), QStringLiteral("#1F2A22"),
            QStringLiteral("remarkBox"), QString()};
}

// Drawn chosen: the chip's left edge carries the accent border.
bool drawnChosen(QPushButton *chip)
{
    const QImage shot = chip->grab().toImage();
    const QColor edge = shot.pixelColor(0, shot.height() / 2);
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
    // Finds a chip by its text among the pointers kept from the start, never among newly built
    // ones, and gives null when none matches.
    const auto chip = [&](const QString &tag) {
        for (const QPointer<QPushButton> &c : chips)
            if (c && c->text() == tag)
                return c.data();
        return static_cast<QPushButton *>(nullptr);
    };
    EXPECT_TRUE(drawnChosen(chip(QStringLiteral("精修"))));
    EXPECT_FALSE(drawnChosen(chip(QStringLiteral("放大"))));

    // The spy has to be in place before the click, since it records only signals emitted after it
    // is made.
    QSignalSpy clicked(fields, &TagRemarkFields::tagClicked);
    QTest::mouseClick(chip(QStringLiteral("放大")), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("放大"));
    fields->setTags(tags, {QStringLiteral("放大")});
    // Carries out pending deleteLater calls, so a replaced chip is really gone and its QPointer
    // null when checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QPushButton> &c : chips)
        ASSERT_TRUE(c) << "a chip was built again";
    EXPECT_FALSE(drawnChosen(chip(QStringLiteral("精修"))));
    EXPECT_TRUE(drawnChosen(chip(QStringLiteral("放大"))));

    // Other tags offered: their chips, in their order.
    fields->setTags({QStringLiteral("调色")}, {QStringLiteral("调色")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList shown;
    for (QPushButton *c : fields->findChildren<QPushButton *>(QStringLiteral("tagChip")))
        shown << c->text();
    // Comparing the whole list also fails if one of the three earlier chips is still a child.
    EXPECT_EQ(shown, QStringList{QStringLiteral("调色")});
}

} // namespace
} // namespace vantrel
