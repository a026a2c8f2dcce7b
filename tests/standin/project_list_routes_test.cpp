// The demo studio's projects as the project lists read them, the lists'
// orders and the scripted late answer.

#include "route_test.h"

#include "demo_data.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>

#include <limits>

namespace vantrel::standin {
namespace {

class ProjectListRoutesTest : public RouteTest
{
protected:
    // Every page of a list, read 20 at a time until an empty one.
    Json allPages(const QString &pathAndQuery)
    {
        // The paging parameters are appended with "&", so pathAndQuery must already contain a "?".
        // The loop ends at an empty page or after 20 pages, which is 400 items, so a route that
        // ignored offset could not keep it running forever.
        Json all = Json::array();
        for (int offset = 0; offset < 400; offset += 20) {
            const Json page = okData(get(pathAndQuery + QStringLiteral("&offset=%1&limit=20").arg(offset), &mainSession()));
            if (!page.is_array() || page.empty())
                break;
            for (const Json &item : page)
                all.push_back(item);
        }
        return all;
    }

    // Local time, with the year included so that the same month of two years counts as two.
    static QString monthOf(const Json &time)
    {
        return QDateTime::fromMSecsSinceEpoch(time.get<qint64>()).toString(QStringLiteral("MM-yyyy"));
    }
};

// The demo studio has takings today at whatever hour the stand-in starts:
// orders paid an hour or two before a start just after midnight stay today.
class SeedJustAfterMidnightTest : public RouteTest
{
protected:
    // GoogleTest runs the constructor before SetUp(), so the time is set before any setup done
    // there.
    SeedJustAfterMidnightTest()
    {
        // Twenty past midnight, local time: an order paid one hour earlier would fall at 23:20 on
        // 9 March, which is yesterday.
        seedTime = QDateTime(QDate(2026, 3, 10), QTime(0, 20)).toMSecsSinceEpoch();
    }
};

TEST_F(SeedJustAfterMidnightTest, TodaysTakingsAreNotEmpty)
{
    const Json today = okData(get(QStringLiteral("/project/order/today"), &mainSession()));
    ASSERT_TRUE(today.is_string()) << today.dump();
    // The takings come as text. toLongLong() gives 0 for text that isn't a number, so such an
    // answer fails here too.
    EXPECT_GT(QString::fromStdString(today.get<std::string>()).toLongLong(), 0);
}

TEST_F(ProjectListRoutesTest, TheSeedFillsTheStandardListOverFourMonthsNewestFirst)
{
    const Json list = allPages(QStringLiteral("/project/list/search?type=1&keyword=&status=0&authorStatus=0&tagId=0"));
    // At least 45 projects fill two pages of 20 and part of a third, so the order checked below
    // also holds across page borders.
    ASSERT_GE(list.size(), 45u);
    QSet<QString> months;
    QSet<qint64> statuses;
    int locked = 0, trailers = 0, byStaff = 0, tagged = 0;
    // Starts at the largest value so that the first project passes. Equal times are allowed after
    // that.
    qint64 previous = std::numeric_limits<qint64>::max();
    for (const Json &project : list) {
        EXPECT_EQ(project["type"].get<qint64>(), 1);
        const qint64 created = project["createTime"].get<qint64>();
        EXPECT_LE(created, previous) << "newest createTime first";
        previous = created;
        months.insert(monthOf(project["createTime"]));
        statuses.insert(project["status"].get<qint64>());
        // The comparisons give true or false, which add 1 or 0 to the counters.
        locked += project["statusLocked"].get<qint64>() > 0;
        trailers += project["hasTrailer"].get<qint64>() > 0;
        byStaff += project["staff"].is_object();
        // groupTags may be missing or null. contains() guards the [] on a const object, and the
        // order of the tests keeps empty() for arrays.
        tagged += project.contains("groupTags") && project["groupTags"].is_array() && !project["groupTags"].empty();
        EXPECT_TRUE(project["cover"].is_string() && !project["cover"].get<std::string>().empty())
            << "every card has a cover: " << project["title"].dump();
    }
    EXPECT_GE(months.size(), 4);
    // An exact match, unlike the lower bounds around it: the seed must show all six values and no
    // other. It also shows that status=0 in the query doesn't filter by status.
    EXPECT_EQ(statuses, (QSet<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_GE(locked, 2);
    EXPECT_GE(trailers, 2);
    EXPECT_GE(byStaff, 2);
    EXPECT_GE(tagged, 7);

    const Json fast = allPages(QStringLiteral("/project/list/search?type=3&keyword=&status=0&authorStatus=0&tagId=0"));
    EXPECT_GE(fast.size(), 2u);
    // Read as a single page, which is enough for a lower bound of two.
    const Json groups = okData(get(QStringLiteral("/project/group/list/search?keyword=&offset=0&limit=20"), &mainSession()));
    EXPECT_GE(groups.size(), 2u);
    const Json tags = okData(get(QStringLiteral("/project/group/tag/list"), &mainSession()));
    EXPECT_GE(tags.size(), 7u);
}

TEST_F(ProjectListRoutesTest, TheBinHoldsTwoMonthsNewestRemovalFirst)
{
    // The x=0 is there to give the address the "?" that allPages() needs before it adds its own
    // parameters.
    const Json bin = allPages(QStringLiteral("/project/list/removed?x=0"));
    ASSERT_GE(bin.size(), 23u);
    QSet<QString> months;
    qint64 previous = std::numeric_limits<qint64>::max();
    for (const Json &project : bin) {
        // For a project in the bin, lastUpdateTime serves as the time of its removal, and the list
        // is sorted by it.
        const qint64 removed = project["lastUpdateTime"].get<qint64>();
        EXPECT_LE(removed, previous) << "newest lastUpdateTime first";
        previous = removed;
        months.insert(monthOf(project["lastUpdateTime"]));
    }
    EXPECT_GE(months.size(), 2);
}

TEST_F(ProjectListRoutesTest, OneStatusListsEveryTypeByCreationNotByUpdate)
{
    // Touching an old project does not move it to the front.
    const Json before = okData(get(QStringLiteral("/project/list/ignore?offset=0&limit=20&status=0&authorStatus=0"),
                                   &mainSession()));
    // With a single project the first and the last would be the same, and the check below would
    // prove nothing.
    ASSERT_GE(before.size(), 2u);
    const qint64 last = before.back()["id"].get<qint64>();
    // A rename counts as an update. If the list went by update time, this project would move to
    // the front and another would be last.
    ASSERT_EQ(postForm(QStringLiteral("/project/rename"), {{"id", QString::number(last)}, {"title", "改名"}},
                       &mainSession()).code(), "0000");
    const Json after = okData(get(QStringLiteral("/project/list/ignore?offset=0&limit=20&status=0&authorStatus=0"),
                                  &mainSession()));
    EXPECT_EQ(after.back()["id"].get<qint64>(), last);

    QSet<qint64> types;
    for (const Json &project : allPages(QStringLiteral("/project/list/ignore?status=0&authorStatus=0")))
        types.insert(project["type"].get<qint64>());
    // The address has no type parameter, so types 1 and 3 have to appear side by side.
    EXPECT_TRUE(types.contains(1) && types.contains(3));
}

TEST_F(ProjectListRoutesTest, PresetsCarryPacksInTheirTextForm)
{
    const Json presets = okData(get(QStringLiteral("/project/settings"), &mainSession()));
    ASSERT_GE(presets.size(), 3u);
    int withPacks = 0;
    for (const Json &preset : presets) {
        // value() covers a missing key, and is_string() then skips both that and a null. Presets
        // without packs are fine as long as two others have them.
        if (!preset.value("addServicePrice", Json()).is_string())
            continue;
        ++withPacks;
        const QString text = QString::fromStdString(preset["addServicePrice"].get<std::string>());
        // The text is a list parted by commas, in which a first item without a dash is a single
        // price. "50,10-0-100-0-0-0-#x#" loses its "50", and the rest splits into seven parts: 10
        // and 100 are above zero and "#x#" has its marks. A dash or comma inside the marks would
        // upset the count.
        QStringList items = text.split(QLatin1Char(','));
        if (!items.first().contains(QLatin1Char('-')))
            items.removeFirst(); // the price of one extra photo
        for (const QString &item : items) {
            SCOPED_TRACE(item.toStdString());
            const QStringList parts = item.split(QLatin1Char('-'));
            ASSERT_EQ(parts.size(), 7);
            EXPECT_GT(parts.at(0).toInt(), 0);
            EXPECT_GT(parts.at(2).toInt(), 0);
            EXPECT_TRUE(parts.at(6).startsWith(QLatin1Char('#')) && parts.at(6).endsWith(QLatin1Char('#')));
        }
    }
    EXPECT_GE(withPacks, 2);
}

TEST_F(ProjectListRoutesTest, ADelayedAnswerIsTheNormalOneComingLate)
{
    const HttpAnswer normal = get(QStringLiteral("/project/count"), &mainSession());
    // Added after the normal answer was taken, so that one is not delayed. It applies to a single
    // request.
    faults().add(QStringLiteral("/project/count"), Fault::delay(300));
    QElapsedTimer clock;
    clock.start();
    const HttpAnswer late = get(QStringLiteral("/project/count"), &mainSession());
    // Ten milliseconds of slack, since the server's timer and this clock need not agree exactly.
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(late.body, normal.body);
    EXPECT_EQ(late.contentType, normal.contentType);
    // One late answer only; the next one is prompt again, on the same server.
    clock.restart();
    EXPECT_EQ(get(QStringLiteral("/project/count"), &mainSession()).body, normal.body);
    // The same limit from the other side: an answer that came this quickly can't have been
    // delayed.
    EXPECT_LT(clock.elapsed(), 290);
}

} // namespace
} // namespace vantrel::standin
