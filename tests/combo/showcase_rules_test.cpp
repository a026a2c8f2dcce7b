// The showcase's plain rules and its menu model, without the stand-in.

#include "controller/photog_home/footprint_list.h"
#include "controller/photog_home/menu_list_model.h"
#include "controller/photog_home/showcase_rules.h"
#include "model/home_swiper.h"
#include "page/combo/combo_share_dialogs.h"
#include "page/photog_home/temp_selector_views.h"
#include "utils/city_list.h"
#include "support/jpeg_fixtures.h"
#include "utils/image/jpeg_codec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

namespace vantrel {
namespace {

// Writes a test picture into the directory and returns its path. The pixels are either a smooth
// gradient or noise from a fixed seed, so each run gets the same picture. A failed save is
// reported, but the path is still returned, as ASSERT cannot be used in a function with a result.
QString rulesWriteImage(const QTemporaryDir &dir, const QString &name, QSize size, const char *format, bool noisy)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, noisy ? random.generate() | 0xFF000000u : qRgb(x % 256, y % 256, 128));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format, 95));
    return path;
}

// The first component's sampling factors of a baseline JPEG's frame header:
// 0x11 for 4:4:4, 0x22 for 4:2:0; 0 when there is no frame header.
int rulesLumaSampling(const QByteArray &jpeg)
{
    // The scan starts after the two-byte start marker and looks for FF C0. From there come length
    // (2 bytes), precision (1), height and width (2 each), the component count (1) and the first
    // component's id (1), which puts its sampling byte at offset 11. A progressive file uses
    // another marker and gives 0.
    for (qsizetype i = 2; i + 11 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xC0)
            return uchar(jpeg[i + 11]);
    return 0;
}

TEST(ShowcaseCityTest, ReadsProvincesAndCitiesByTheirFieldCount)
{
    // Three fields make a province and four a city. Five make a district, unless the last two are
    // equal. The stray line ends and the empty line have to leave no trace in the names.
    const CityList list = CityList::read({
        QStringLiteral("110000,1,北京市\r\n"),
        QStringLiteral("110100,2,北京市,市辖区"),
        QStringLiteral("110101,3,北京市,市辖区,东城区"), // a district: skipped
        QStringLiteral("440000,1,广东省\r"),
        QStringLiteral("440300,2,广东省,深圳市,深圳市"), // five with equal last fields: a city
        QStringLiteral("441900,2,广东省东,东莞市"),       // another province whose name starts alike
        QStringLiteral(""),
    });
    // In the order of the input. "广东省东" is missing because no line of its own declares it as a
    // province.
    EXPECT_EQ(list.provinces, (QStringList{"北京市", "广东省"}));
    // "东莞市" must not turn up here: a province has to match by its whole name, not by its
    // beginning.
    EXPECT_EQ(list.citiesOf(QStringLiteral("广东省")), QStringList{"深圳市"});
    EXPECT_EQ(list.citiesOf(QStringLiteral("北京市")), QStringList{"市辖区"});
    EXPECT_TRUE(list.citiesOf(QStringLiteral("上海市")).isEmpty());
    // The shipped asset reads the same way.
    EXPECT_GT(CityList::shared().provinces.size(), 30);
    EXPECT_FALSE(CityList::shared().citiesOf(CityList::shared().provinces.first()).isEmpty());
}

TEST(ShowcaseRulesTest, PositionTextIsTheShortestRoundTripKeepingPointZero)
{
    // 28.2 stays short, while 0.1 + 0.2 needs all 17 digits to read back as the same double. Whole
    // numbers keep ".0", minus zero keeps its sign, and 1e-7 is written out without an exponent.
    const struct
    {
        double lat, lng;
        const char *text;
    } rows[] = {
        {28.2, 113.0, "28.2,113.0"},
        {28.228, 112.938814, "28.228,112.938814"},
        {0.1 + 0.2, -0.0, "0.30000000000000004,-0.0"},
        {1e-7, 180, "0.0000001,180.0"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(ShowcaseRules::positionText(Location{row.lat, row.lng}), QString::fromLatin1(row.text));
        const auto back = ShowcaseRules::parsePosition(QString::fromLatin1(row.text));
        ASSERT_TRUE(back) << row.text;
        // Compared exactly and not within a tolerance, because the text has to give back the same
        // double.
        EXPECT_EQ(back->lat, row.lat);
    }
    // Too few numbers, too many, or none. "nan" and "inf" are listed because Qt's number parsing
    // accepts them, so they have to be refused separately.
    for (const char *bad : {"", "28.2", "28.2,", "a,b", "1,2,3", "nan,1", "inf,2"})
        EXPECT_FALSE(ShowcaseRules::parsePosition(QString::fromLatin1(bad))) << bad;
}

TEST(ShowcaseRulesTest, SizeGatesMovesAndKeys)
{
    // A kilobyte counts as 1000 bytes here and the cap itself is already too much: 1024 allows up
    // to 1,023,999 bytes.
    EXPECT_TRUE(ShowcaseRules::fitsKiloCap(1'023'999, 1024));
    EXPECT_FALSE(ShowcaseRules::fitsKiloCap(1'024'000, 1024));
    EXPECT_TRUE(ShowcaseRules::fitsKiloCap(2'047'999, 2048));
    EXPECT_FALSE(ShowcaseRules::fitsKiloCap(2'048'000, 2048));
    const struct
    {
        int from, to;
        bool sends;
    } moves[] = {{3, 1, true}, {1, 3, true}, {2, 2, false}, {0, 2, false}, {2, 0, false}};
    for (const auto &m : moves)
        EXPECT_EQ(ShowcaseRules::movable(m.from, m.to), m.sends) << m.from << "->" << m.to;
    // The key is the prefix, the id, a dash, the milliseconds and the extension. The extension
    // keeps its capitals, and the dot in the folder name "a.b" is not mistaken for its start.
    EXPECT_EQ(ShowcaseRules::objectKey("image/wxqr/", 7, 1700000000000, ShowcaseRules::extensionOf("/a.b/qr.JPEG")),
              "image/wxqr/7-1700000000000.JPEG");
    EXPECT_EQ(ShowcaseRules::extensionOf("/a.b/noext"), "");
}

TEST(ShowcaseRulesTest, CompressScalesUnderTheCapAndFallsBackForSmallFiles)
{
    QTemporaryDir dir;
    // The cap is on the pixel count, not on a side. 2236 x 2236 is 4,999,696 pixels and stays as
    // it is. 4000 x 3000 is 12 million and becomes 2581 x 1936, 4,996,816 pixels, with the
    // proportions kept and both sides rounded down. For the smaller cap, 2000 x 1000 stays and one
    // more row of pixels already shrinks the picture.
    const struct
    {
        QSize source;
        qint64 cap;
        QSize result;
    } rows[] = {
        {{2000, 1000}, ShowcaseRules::kQrCodePixels, {2000, 1000}},
        {{2000, 1001}, ShowcaseRules::kQrCodePixels, {1999, 1000}},
        {{4000, 3000}, ShowcaseRules::kCoverPixels, {2581, 1936}},
        {{2236, 2236}, ShowcaseRules::kCoverPixels, {2236, 2236}},
    };
    for (const auto &row : rows) {
        const QString path = rulesWriteImage(dir, QStringLiteral("p%1x%2.jpg").arg(row.source.width()).arg(row.source.height()),
                                             row.source, "JPEG", false);
        const auto out = ShowcaseRules::compressImage(path, row.cap);
        ASSERT_EQ(out.error, ShowcaseRules::CompressError::none);
        EXPECT_EQ(out.size, row.result);
        // Read from the encoded bytes, so the reported size is checked against the real file.
        const auto header = JpegCodec::readHeader(out.jpeg);
        ASSERT_TRUE(header);
        EXPECT_EQ(QSize(header->width, header->height), row.result);
        // The first encoding keeps full colour; only the fallback halves it.
        EXPECT_EQ(rulesLumaSampling(out.jpeg), out.fallback ? 0x22 : 0x11);
    }
    // A small flat PNG: the quality-70 JPEG outweighs it, so the smaller
    // encoding is answered, still a JPEG of the same size.
    QImage flat(300, 300, QImage::Format_ARGB32);
    // One flat colour makes the PNG tiny, which is what brings on the fallback. The
    // half-transparent alpha also sends a picture through that JPEG itself cannot hold as it is.
    flat.fill(QColor(255, 0, 0, 128));
    const QString png = dir.filePath(QStringLiteral("flat.png"));
    ASSERT_TRUE(flat.save(png, "PNG"));
    const auto small = ShowcaseRules::compressImage(png, ShowcaseRules::kQrCodePixels);
    ASSERT_EQ(small.error, ShowcaseRules::CompressError::none);
    EXPECT_TRUE(small.fallback);
    EXPECT_TRUE(JpegCodec::readHeader(small.jpeg));
    EXPECT_EQ(rulesLumaSampling(small.jpeg), 0x22);
    // Not a picture; and a PNG declaring 30,000 x 30,000 is refused from its
    // header, before any pixel buffer is made.
    EXPECT_EQ(ShowcaseRules::compressBytes("not a picture", 100).error, ShowcaseRules::CompressError::unreadable);
    // Starts as a real PNG of one pixel. Its header is then rewritten to declare a huge picture,
    // while the file stays a few bytes long.
    QByteArray huge;
    {
        QImage tiny(1, 1, QImage::Format_RGB32);
        QBuffer buffer(&huge);
        buffer.open(QIODevice::WriteOnly);
        tiny.save(&buffer, "PNG");
        // IHDR width and height sit at bytes 16 to 23.
        const quint32 side = 30000;
        // PNG numbers are stored with the high byte first: 30000 is 0x7530, so the bytes are 00 00
        // 75 30.
        for (int i = 0; i < 4; ++i) {
            huge[16 + i] = char((side >> (24 - 8 * i)) & 0xFF);
            huge[20 + i] = char((side >> (24 - 8 * i)) & 0xFF);
        }
        // The chunk's CRC over its type and data (bytes 12 to 28).
        quint32 crc = 0xFFFFFFFFu;
        for (int i = 12; i < 29; ++i) {
            crc ^= uchar(huge[i]);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        // The checksum follows the data directly, at bytes 29 to 32, again high byte first.
        for (int i = 0; i < 4; ++i)
            huge[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    }
    // 30,000 x 30,000 is 900 million pixels, about 3.6 GB at four bytes each.
    EXPECT_EQ(ShowcaseRules::compressBytes(huge, ShowcaseRules::kQrCodePixels).error,
              ShowcaseRules::CompressError::tooLarge);
    // A print file in CMYK goes up; a cut one is refused with why, never sent.
    const QByteArray cmyk = test::makeJpeg(test::JpegKind::cmyk, 400, 300);
    EXPECT_EQ(ShowcaseRules::compressBytes(cmyk, ShowcaseRules::kCoverPixels).error, ShowcaseRules::CompressError::none);
    // Half the bytes still begin like a JPEG, so the failure is a damaged picture. Plain text, in
    // the check further down, is no picture at all. Both share the error "unreadable", and just
    // the failure tells them apart.
    const ShowcaseRules::Compressed cut = ShowcaseRules::compressBytes(cmyk.left(cmyk.size() / 2), ShowcaseRules::kCoverPixels);
    EXPECT_EQ(cut.error, ShowcaseRules::CompressError::unreadable);
    EXPECT_EQ(cut.failure, FileFailure::damagedPicture);
    EXPECT_EQ(ShowcaseRules::compressBytes("not a picture", 100).failure, FileFailure::notAPicture);
}

TEST(ShowcaseRulesTest, JsonTextsLeaveOutTheAddEntryAndKeepTheOrder)
{
    // A default-made entry and one with id -1 stand among two real ones. Both have to vanish
    // without disturbing the order of the rest.
    const QList<ComboSimple> combos{ComboSimple{}, ComboSimple{5, "婚纱", "a.jpg,b.jpg", 1, 12300, 0},
                                    ComboSimple{-1, "x", "", 1, 0, 0}, ComboSimple{2, "亲子", "c.jpg", 0, 0, 1}};
    // Compared as text, so the order of the keys and the absence of spaces count too.
    EXPECT_EQ(ShowcaseRules::combosJson(combos),
              R"([{"id":5,"title":"婚纱","cover":"a.jpg,b.jpg","status":1,"price":12300,"priceDiscuss":0},)"
              R"({"id":2,"title":"亲子","cover":"c.jpg","status":0,"price":0,"priceDiscuss":1}])");
    SimplePortfolio work;
    work.id = 9;
    work.title = "海边";
    work.cover = "w.jpg";
    EXPECT_EQ(ShowcaseRules::portfoliosJson({SimplePortfolio{}, work}), R"([{"id":9,"title":"海边","cover":"w.jpg"}])");
    EXPECT_EQ(ShowcaseRules::tabsJson({}), "[]");
    // The leading space stays: the title is written as typed.
    EXPECT_EQ(ShowcaseRules::tabsJson({HomeTab{" 首页", 1}}), R"([{"title":" 首页","action":1}])");
}

TEST(ShowcaseRulesTest, PriceTextsColumnsAndBannerLabels)
{
    // Prices are in cents: 12300 shows as 123 without decimals, 12345 as 123.45. Zero gives no
    // text, and the discuss flag wins over whatever price is set.
    const struct
    {
        qint64 cents, discuss;
        const char *text;
    } prices[] = {{12300, 0, "￥123"}, {12345, 0, "￥123.45"}, {0, 0, ""}, {99999, 1, "价格面议"}, {1, 0, "￥0.01"}};
    for (const auto &p : prices)
        EXPECT_EQ(ShowcaseRules::priceText(p.cents, p.discuss), QString::fromUtf8(p.text));
    // The three grids gain columns at different widths: from 1318 to 1500 the picker and the cases
    // grow by one while the templates stay at four.
    const struct
    {
        int width, picker, templates, cases;
    } widths[] = {{1318, 5, 4, 3}, {1500, 6, 4, 4}, {1720, 7, 5, 5}};
    for (const auto &w : widths) {
        EXPECT_EQ(ShowcaseRules::pickerColumns(w.width), w.picker) << w.width;
        EXPECT_EQ(ShowcaseRules::templateColumns(w.width), w.templates) << w.width;
        EXPECT_EQ(ShowcaseRules::caseColumns(w.width), w.cases) << w.width;
    }
    // Without a target's details, the label falls back to the name of the target's type.
    HomeSwiper gone;
    gone.targetType = 1;
    EXPECT_EQ(gone.targetDesc(), "套系");
    gone.targetType = 2;
    EXPECT_EQ(gone.targetDesc(), "作品");
}

TEST(ShowcaseRulesTest, DayLabelsAndFootprintTexts)
{
    // "Now" and the times below are all built in one fixed zone, so the dates in them do not
    // depend on the machine's own zone.
    const QTimeZone shanghai("Asia/Shanghai");
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0), shanghai);
    const auto at = [&](QDate d, QTime t) { return QDateTime(d, t, shanghai).toMSecsSinceEpoch(); };
    EXPECT_EQ(ShowcaseRules::dayLabel(at({2026, 12, 16}, {0, 1}), now), "今天");
    // Just over ten hours before now, and yet yesterday: the calendar day decides, not the hours
    // passed.
    EXPECT_EQ(ShowcaseRules::dayLabel(at({2026, 12, 15}, {23, 59}), now), "昨天");
    // The same day and month a year earlier is not today. The label is then month and day, without
    // the year.
    EXPECT_EQ(ShowcaseRules::dayLabel(at({2025, 12, 16}, {9, 0}), now), "12-16");
    EXPECT_EQ(ShowcaseRules::dayLabel(at({2026, 3, 5}, {9, 0}), now), "03-05");

    UserFootprint reserve;
    reserve.targetType = 6;
    reserve.createTime = at({2026, 12, 16}, {9, 7});
    // Two spaces follow the time here, but one in the text with a target below. The timeline text
    // leaves the time out.
    EXPECT_EQ(ShowcaseRules::cardAction(reserve), "09:07  发起了预约");
    EXPECT_EQ(ShowcaseRules::timelineAction(reserve), "发起了预约");
    UserFootprint combo = reserve;
    combo.targetType = 2;
    combo.target = FootTarget{3, QStringLiteral("森系写真")};
    EXPECT_EQ(ShowcaseRules::cardAction(combo), "09:07 访问了你的 套系《森系写真》");
    EXPECT_EQ(ShowcaseRules::timelineAction(combo), "访问了你的套系《森系写真》");
    const struct
    {
        qint64 source;
        bool sharer;
        const char *text;
    } sources[] = {{1, false, "直接访问"}, {2, false, "摄影师分享"}, {3, true, "小林"}, {3, false, ""}, {9, false, ""}};
    for (const auto &s : sources) {
        UserFootprint print;
        print.source = s.source;
        if (s.sharer)
            print.sourceUser = User{1, QString(), QStringLiteral("小林"), std::nullopt, std::nullopt};
        EXPECT_EQ(ShowcaseRules::sourceText(print), QString::fromUtf8(s.text)) << s.source;
    }
    // Groups run across pages: a day that two pages share stays one group.
    QList<UserFootprint> prints;
    // Two prints of one day, newest first, followed by one from the day before: three prints that
    // have to make two groups.
    for (const QTime t : {QTime(9, 0), QTime(8, 0)}) {
        UserFootprint p;
        p.createTime = at({2026, 12, 16}, t);
        prints << p;
    }
    UserFootprint yesterday;
    yesterday.createTime = at({2026, 12, 15}, {23, 59});
    prints << yesterday;
    const auto groups = FootprintList::group(prints, now);
    // An ASSERT, because the lines below index into both groups.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].label, "今天");
    EXPECT_EQ(groups[0].prints.size(), 2);
    EXPECT_EQ(groups[1].label, "昨天");
}

TEST(ShowcaseRulesTest, CardNameAndCodeAddresses)
{
    // Milliseconds of 45 show that the parts are padded: they become 045 at the end of the name.
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 7, 2, 45));
    const QString name = ComboShareDialogs::fileName(QStringLiteral("Vantrel名片_"), at);
    EXPECT_EQ(name, "Vantrel名片_20260305090702045.png");
    // A real PNG, so the rows below succeed or fail by their address and not by the picture.
    QImage dot(4, 4, QImage::Format_ARGB32);
    dot.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    const QString base64 = QString::fromLatin1(png.toBase64());
    // The refused rows with a payload all carry the same picture: a wrong type, a missing base64
    // mark, a web address and a stray "*". Qt's default decoding skips such a character, so that
    // row demands strict decoding. The last row has no comma and therefore no data.
    const struct
    {
        QString url;
        bool picture;
    } rows[] = {
        {QStringLiteral("data:image/png;base64,") + base64, true},
        {QStringLiteral("data:text/html;base64,") + base64, false},
        {QStringLiteral("data:image/png,") + base64, false},
        {QStringLiteral("http://x/a.png,") + base64, false},
        {QStringLiteral("data:image/png;base64,") + base64.left(10) + "*" + base64.mid(10), false},
        {QStringLiteral("data:image/png;base64"), false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(!showcaseCodePicture(row.url).isNull(), row.picture) << row.url.left(30).toStdString();
    EXPECT_TRUE(showcaseCodePicture(std::nullopt).isNull());
}

TEST(ShowcaseMenuModelTest, EditsFollowTheRules)
{
    MenuListModel model;
    model.load({});
    EXPECT_FALSE(model.current());
    // Four tabs are the limit: the fifth add() answers false and leaves the list as it was.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(model.add());
    EXPECT_FALSE(model.add());
    EXPECT_EQ(model.tabs().size(), 4);
    EXPECT_EQ(model.tabs().first().title, "新菜单");
    EXPECT_EQ(model.tabs().first().action, 1);

    // Loading replaces the four added tabs and also resets the changed state, as the check after
    // select() shows.
    model.load({HomeTab{"首页", 1}, HomeTab{"套系", 2}, HomeTab{"作品", 3}});
    model.select(1);
    EXPECT_FALSE(model.isChanged()); // selecting is no edit
    model.select(0);
    model.moveLeft();
    EXPECT_FALSE(model.isChanged()); // at the edge nothing moves
    model.select(2);
    model.moveRight();
    EXPECT_FALSE(model.isChanged());
    model.moveLeft();
    EXPECT_TRUE(model.isChanged());
    // The selection moves along with the tab: "作品" went from 2 to 1 and is still the selected one,
    // so the setters below act on it.
    EXPECT_EQ(model.selected(), 1);
    EXPECT_EQ(model.tabs()[1].title, "作品");
    model.setTitle(QStringLiteral(" 我的作品集合很长很长的名字"));
    EXPECT_EQ(model.tabs()[1].title, " 我的作品集合很长很"); // ten characters, not trimmed
    model.setAction(4);
    EXPECT_EQ(model.tabs()[1].action, 4);
    // An action outside the accepted ones is ignored, and the earlier 4 stays.
    model.setAction(9);
    EXPECT_EQ(model.tabs()[1].action, 4);

    // Blank names are reported one at a time, the first first.
    model.select(0);
    // Spaces alone count as blank, although setTitle() stores them untrimmed.
    model.setTitle(QStringLiteral("   "));
    model.select(2);
    model.setTitle(QString());
    // Besides answering the index, this selects the tab: 2 was selected before, yet the next
    // setTitle() mends tab 0 without a select().
    EXPECT_EQ(model.selectFirstBlank(), 0);
    model.setTitle(QStringLiteral("首页"));
    EXPECT_EQ(model.selectFirstBlank(), 2);
    // Removes tab 2, which the search just selected. The selection then goes to the first tab, not
    // to the neighbour.
    model.removeSelected();
    EXPECT_EQ(model.selected(), 0);
    // -1 means that no blank name is left.
    EXPECT_EQ(model.selectFirstBlank(), -1);
    model.removeSelected();
    model.removeSelected();
    EXPECT_EQ(model.json(), "[]");
    // Makes the present state the one that later edits are compared with, so even a list emptied
    // since loading counts as unchanged.
    model.markPublished();
    EXPECT_FALSE(model.isChanged());
}

} // namespace
} // namespace vantrel
