/*
 * Checks how avatars choose between a picture and initials, and how a pack item turns its numbers
 * into price texts, chips and a recommendation mark. The table tests build their input row by row
 * and stream a text from the row, so that a failure names its case. The last test puts both kinds
 * of widget on one sheet and saves its image for the eye.
 */
#include "page/setting/project_setting_pack_item.h"
#include "widget/avatar/avatar_initials.h"
#include "widget/avatar/char_avatar.h"
#include "widget/avatar/staff_avatar.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include "look.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(AvatarTest, InitialsByWholeCharacters)
{
    // Latin names give up to two letters, the first raised and the second lowered, so "TOM"
    // becomes "To"; a Chinese character or an emoji stands alone. Spaces pass through unchanged.
    const struct { const char *name; const char *initials; } cases[] = {
        {"tom", "To"}, {"TOM", "To"}, {"Tom", "To"}, {"McDONALD", "Mc"},
        {"张三", "张"}, {"x", "X"}, {" ", " "}, {"  ", "  "},
        {"", ""},                         // no name: an empty circle
        {"😀smile", "😀"},                 // a character outside the basic plane stays whole
        {"𝒜", "𝒜"},                       // one character of two code units
        {"éa", "Éa"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(AvatarInitials::initialsOf(name), QString::fromUtf8(c.initials)) << c.name;
        // Compares the two classes with each other, not with the expected initials: it keeps both
        // cuts in step.
        EXPECT_EQ(CharAvatar::cutStringByType(name), StaffAvatar::cutStringByType(name)) << c.name;
    }
}

TEST(AvatarTest, DefaultPicturesAndMissingAddressesShowInitials)
{
    // The word "default" alone does not decide: default_1.png gives initials,
    // default1-200x200-a.png counts as a picture.
    const struct { const char *url; bool picture; } cases[] = {
        // file: addresses are never fetched, so nothing leaves the machine here.
        {"", false},
        {"file:///avatar/default_1.png", false},
        {"file:///avatar/default1-200x200-a.png", true},
        {"file:///avatar/me-200x200-a.png", true},
    };
    for (const auto &c : cases) {
        CharAvatar avatar(QString::fromLatin1(c.url), QStringLiteral("李四"), 40);
        EXPECT_EQ(avatar.showsPicture(), c.picture) << c.url;
        // The loader child must exist exactly when a picture is shown, so initials cost no fetch.
        EXPECT_EQ(avatar.findChild<CustomCachedNetworkImage *>() != nullptr, c.picture) << c.url;
    }
    Staff staff;
    staff.avatar = QStringLiteral("file:///avatar/me-640x640-a.jpg");
    staff.nickname = QStringLiteral("Anna");
    StaffAvatar withPicture(staff, 40);
    // The width asked for is twice the side of 40, well under the 640 in the address, so no cap
    // applies.
    EXPECT_TRUE(withPicture.address().endsWith(QStringLiteral("?imageView2/2/w/80/q/90!/format/webp")));
    staff.avatar = QStringLiteral("file:///avatar/default_staff.png");
    StaffAvatar initials(staff, 40);
    EXPECT_FALSE(initials.showsPicture());
    EXPECT_EQ(initials.findChild<AvatarInitials *>()->initials(), QStringLiteral("An"));
}

PhotosPack pack(QString title, qint64 count, QStringList services, qint64 price, qint64 linePrice, qint64 recommend)
{
    PhotosPack p;
    p.title = std::move(title);
    p.count = count;
    p.services = std::move(services);
    p.price = price;
    p.linePrice = linePrice;
    p.isRecommend = recommend;
    return p;
}

TEST(ProjectSettingPackItemTest, PricesChipsAndRecommendation)
{
    // Prices are in hundredths without trailing zeros: 1990 reads 19.9 and 50 reads 0.5. A line
    // price of 0 gives an empty text, and only the recommend values above zero (1 and 3, not 0 or
    // -1) show the mark.
    const struct {
        PhotosPack pack;
        const char *price;
        const char *linePrice;
        bool recommended;
        int chips;
    } cases[] = {
        {pack("加10张", 10, {"精修", "相框"}, 1990, 2500, 1), "¥19.9", "￥25", true, 2},
        {pack("加5张", 5, {}, 0, 0, 0), "¥0", "", false, 0},
        {pack("加20张", 20, {"送相册"}, 10000, 0, -1), "¥100", "", false, 1},
        {pack("全送", 99, {}, 50, 0, 3), "¥0.5", "", true, 0},
    };
    for (const auto &c : cases) {
        ProjectSettingPackItem item(c.pack);
        EXPECT_EQ(item.priceText(), QString::fromUtf8(c.price)) << c.price;
        EXPECT_EQ(item.linePriceText(), QString::fromUtf8(c.linePrice)) << c.price;
        EXPECT_EQ(item.showsRecommendation(), c.recommended) << c.price;
        EXPECT_EQ(item.chipCount(), c.chips) << c.price;
    }
}

TEST(AvatarTest, LookOfAvatarsAndPackItems)
{
    test::applyDarkTheme();
    QWidget sheet;
    sheet.setFixedWidth(420);
    auto *column = new QVBoxLayout(&sheet);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *row = new QHBoxLayout;
    // The first element spells out std::pair so that the list's type can be deduced; the rest
    // convert to it.
    for (const auto &[name, size] : {std::pair{"张三", 60}, {"tom", 40}, {"McDONALD", 32}, {"", 24}, {"李", 16}})
        row->addWidget(new CharAvatar(QString(), QString::fromUtf8(name), size));
    row->addStretch();
    column->addLayout(row);
    column->addWidget(new ProjectSettingPackItem(pack("加10张精修", 10, {"精修", "送相框", "电子底片全送"}, 1990, 2500, 1)));
    column->addWidget(new ProjectSettingPackItem(pack("基础加片", 5, {}, 0, 0, 0)));
    // The height is taken once everything is in the layout, as the hint depends on it.
    sheet.resize(420, sheet.sizeHint().height());
    test::saveShot(&sheet, QStringLiteral("avatars_and_pack_items"));
}

} // namespace
} // namespace vantrel
