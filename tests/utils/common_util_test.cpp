/*
 * Runs the number, price, size, address, file name, phone and aperture helpers over tables of
 * inputs and expected results. Each test keeps its rows in a local array, loops over them and
 * streams the input into the message, so a failing row names itself. The table checks are EXPECT
 * ones, so one wrong row does not hide those after it. The tests share no state and can run in any
 * order.
 */
#include "utils/common_util.h"
#include "utils/number_text.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vantrel;

namespace {

template <typename In, typename Out>
struct Case
{
    In in;
    Out out;
};

} // namespace

TEST(NumberText, ShortestTextReadsBackWithAPoint)
{
    // 0.1 + 0.2 needs all 17 digits to read back as the same double. Whole numbers gain ".0", but
    // the exponent form of 1e21 gets no point.
    const Case<double, const char *> cases[] = {
        {1.0, "1.0"},       {0.25, "0.25"},   {12.0, "12.0"},    {-2.5, "-2.5"},
        {0.1 + 0.2, "0.30000000000000004"},   {1e21, "1e+21"},   {1.5e-7, "1.5e-7"},
        {123456789012.0, "123456789012.0"},   {100000.0, "100000.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberText::shortest(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(CommonUtil, FormatPrice)
{
    // Two decimals at most, trailing zeros cut, negatives shown as "0". 0.125 is exact in binary,
    // so the tie rises to 0.13; 1.005 is stored slightly below its text, so it rounds to 1.00 and
    // reads "1".
    const Case<double, const char *> cases[] = {
        {0, "0"},        {-3, "0"},        {0.001, "0"},     {12, "12"},
        {12.5, "12.5"},  {0.125, "0.13"},  {1.005, "1"},     {19.9, "19.9"},
        {0.1 + 0.2, "0.3"}, {100.10, "100.1"}, {1234567.89, "1234567.89"}, {0.5, "0.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommonUtil::formatPrice(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST(CommonUtil, EnteredYuanBecomeExactCents)
{
    // Halves round away from zero: 0.125 gives 13 and -0.125 gives -13. Outer spaces and a plus
    // sign are accepted; exponents, commas, non-ASCII digits and amounts beyond qint64 give
    // std::nullopt.
    const Case<const char *, std::optional<qint64>> texts[] = {
        {"19.9", 1990},     {"0.01", 1},       {"3", 300},       {" 12.50 ", 1250},
        {".5", 50},         {"5.", 500},       {"0.125", 13},    {"-0.125", -13},
        {"1.994", 199},     {"1.995", 200},    {"+7.07", 707},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1e3", std::nullopt},
        {"1,5", std::nullopt}, {"1.2.3", std::nullopt}, {".", std::nullopt},
        {"٣", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto &c : texts)
        EXPECT_EQ(CommonUtil::yuanToCents(QString::fromUtf8(c.in)), c.out) << c.in;

    // Amounts that a binary product gets wrong (19.9 * 100 = 1989.9999999999998).
    const Case<double, std::optional<qint64>> reals[] = {
        {19.9, 1990}, {0.1 + 0.2, 30}, {1.005, 101}, {4.35, 435}, {0.07, 7}, {1e-7, 0},
        {1e30, std::nullopt},
    };
    // 1.005 becomes 101 here although formatPrice shows the same double as "1": cents follow the
    // decimal text, not the stored binary value. 1e-7 must give 0, even though the text form
    // refuses an exponent.
    for (const auto &c : reals)
        EXPECT_EQ(CommonUtil::yuanToCents(c.in), c.out) << c.in;
}

TEST(CommonUtil, StorageAndFileSizes)
{
    // Sizes are in KB. The unit changes at 0.9 of the next one: 0.9 * 1048576 = 943718.4, so
    // 943718 is still MB and 943719 is GB.
    const Case<qint64, const char *> storage[] = {
        {0, "0.0MB"},
        {1024 * 1024, "1.0GB"},
        {512 * 1024, "512.0MB"},
        {943718, "921.59MB"},  // 0.9 GB less one KB
        {943719, "0.90GB"},
        {qint64(1024) * 1024 * 1024, "1.0TB"},
        {1299125, "1.23GB"},   // 1.2389... cut, not rounded
    };
    for (const auto &c : storage)
        EXPECT_EQ(CommonUtil::getStorageSize(c.in), QString::fromLatin1(c.out)) << c.in;

    // Here the input is bytes, with the same 0.9 step from KB to MB. KB are cut to whole numbers,
    // so 1023 bytes read 0KB.
    const Case<qint64, const char *> files[] = {
        {0, "0KB"},           {1023, "0KB"},          {2048, "2KB"},
        {943718, "921KB"},    {943719, "0.90MB"},     {12949914, "12.35MB"},
    };
    for (const auto &c : files)
        EXPECT_EQ(CommonUtil::getFileSize(c.in), QString::fromLatin1(c.out)) << c.in;

    // A size beside a limit: just over 20 MB never reads as 20.00MB.
    const Case<qint64, const char *> overLimit[] = {
        {20 * 1024 * 1024, "20.00MB"}, {20 * 1024 * 1024 + 1, "20.01MB"},
        {12949914, "12.36MB"}, // just over 12.35 MB
        {1024, "1KB"},                 {1025, "2KB"},
    };
    for (const auto &c : overLimit)
        EXPECT_EQ(CommonUtil::getFileSizeRoundedUp(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(CommonUtil, PictureAddresses)
{
    EXPECT_EQ(CommonUtil::scaleImage("https://cdn.example/p/a.jpg", 300.7),
              "https://cdn.example/p/a.jpg?imageView2/2/w/300/q/90!/format/webp");

    struct AddressCase
    {
        const char *url;
        const char *size;
        double heightAt960;
    };
    // The height is the given width times h / w: 960 * 1080 / 1920 = 540. A zero side or a part
    // that is no number counts as a square, hence 960.
    const AddressCase cases[] = {
        {"https://cdn.example/draft/12/ab12cd-1920x1080-1.jpg", "1920x1080", 540},
        {"https://cdn.example/draft/12/ab12cd-1080x1920-1.jpg", "1080x1920", 1706.6666666666667},
        {"https://cdn.example/plain.jpg", "720x720", 960},
        {"https://cdn.example/x-0x0-1.jpg", "0x0", 960},         // no division by zero
        {"https://cdn.example/x-1920x0-1.jpg", "1920x0", 960},
        {"https://cdn.example/a-b-c.jpg", "b", 960},             // extra "-", no size
        {"https://cdn.example/a-wxh-c.jpg", "wxh", 960},
        {"https://cdn.example/a-1x2x3-c.jpg", "1x2x3", 2880},    // first and last part
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CommonUtil::getSizeStr(c.url), QString::fromLatin1(c.size)) << c.url;
        EXPECT_DOUBLE_EQ(CommonUtil::getPhotoHeight(c.url, 960), c.heightAt960) << c.url;
    }
}

TEST(CommonUtil, PhotoAndRawFileNames)
{
    struct NameCase
    {
        const char *name;
        bool jpg;
        bool raw;
    };
    // The part after the last dot decides, whatever its letter case. A leading dot rules a name
    // out, yet a name without a dot is matched whole, so "raw" and "jpg" pass. The JPG check takes
    // PNG too.
    const NameCase cases[] = {
        {"photo.JPEG", true, false},   {"a.jpg", true, false},     {"b.Png", true, false},
        {"photo.jpg.txt", false, false}, {".c.jpg", false, false}, {"IMG_0001.Cr2", false, true},
        {"a.NEF", false, true},        {".IMG_0001.CR2", false, false},
        {"raw", false, true},          {"jpg", true, false},       {"x.rw2", false, true},
        {"x.3FR", false, true},        {"x.heic", false, false},   {"", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CommonUtil::isValidJpgFile(c.name), c.jpg) << c.name;
        EXPECT_EQ(CommonUtil::isValidRawFile(c.name), c.raw) << c.name;
    }
    EXPECT_TRUE(CommonUtil::isNetworkPath("\\\\server\\share"));
    EXPECT_TRUE(CommonUtil::isNetworkPath("smb://nas/photos"));
    EXPECT_FALSE(CommonUtil::isNetworkPath("/Volumes/photos"));
}

TEST(CommonUtil, PhoneNumbers)
{
    const Case<const char *, const char *> grouped[] = {
        {"13812345678", "138 1234 5678"}, {"1381234567", "1381234567"}, {"", ""},
    };
    for (const auto &c : grouped)
        EXPECT_EQ(CommonUtil::formatMobile(c.in), QString::fromLatin1(c.out)) << c.in;

    const Case<const char *, const char *> starred[] = {
        {"13812345678", "138****5678"},
        {"138123456789", "****23456789"},  // 12 digits: from the fifth on
        {"1234", "****"},
        {"123", "123"},
    };
    for (const auto &c : starred)
        EXPECT_EQ(CommonUtil::formatStarMobile(c.in), QString::fromLatin1(c.out)) << c.in;

    // Nothing is trimmed before the check, so a leading space alone makes a good number invalid.
    const Case<const char *, bool> valid[] = {
        {"13812345678", true}, {"19912345678", true}, {"12812345678", false},
        {"1381234567", false}, {"138123456789", false}, {"1381234567a", false},
        {" 13812345678", false},
    };
    for (const auto &c : valid)
        EXPECT_EQ(CommonUtil::isValidMobileNum(c.in), c.out) << c.in;
}

TEST(CommonUtil, ApertureTexts)
{
    // No value reads as unknown, but an empty text stays empty. Fractions are divided and shown
    // with one decimal, 28/10 as 2.8; a zero divisor must give the unknown text, not infinity.
    const Case<std::optional<QString>, const char *> cases[] = {
        {std::nullopt, "未知"}, {"5.6", "5.6"},   {"28/10", "2.8"}, {"4/1", "4.0"},
        {"1/2/3", "未知"},      {"8/0", "未知"},   {"0/0", "未知"},  {"a/b", "未知"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommonUtil::convertLightCircle(c.in), QString::fromUtf8(c.out))
            << c.in.value_or("none").toStdString();

    EXPECT_FALSE(CommonUtil::isNotEmpty(std::nullopt));
    EXPECT_FALSE(CommonUtil::isNotEmpty(QString()));
    EXPECT_TRUE(CommonUtil::isNotEmpty(QString("x")));
}
