/*
 * Covers the small services, from notices and versions to storage packs, music and visits, against
 * the seeded demo studio. One test pins the request of each call and one reads the seeded lists
 * back through the services. The other two deal with failures: an upload token that is missing or
 * late, and packs that may or may not be removed. All run signed in as the main account.
 */
#include "support/service_fixture.h"

#include "service/back_music_service.h"
#include "service/notice_service.h"
#include "service/qiniu_service.h"
#include "service/storage_pack_service.h"
#include "service/teaching_service.h"
#include "service/user_footprint_service.h"
#include "service/version_service.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

class AccountSmallTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        signInAsMain();
    }

    // The demo studio's held packs: the active one and the expired one.
    qint64 heldPack(bool expired)
    {
        // Compares with the backend's own clock, not the system's. A pack that ends exactly now
        // still counts as active, and the studio must hold a pack of the wanted kind, since the
        // result is read without a check.
        return standIn()
            .database()
            .scalar(expired ? "SELECT id FROM my_storage_packs WHERE end_time < ?"
                            : "SELECT id FROM my_storage_packs WHERE end_time >= ?",
                    {standIn().clock().nowMs()})
            ->toLongLong();
    }
};

TEST_F(AccountSmallTest, EveryMethodSendsItsRequest)
{
    // Looked up before the contract runs, because its remove row takes this pack away.
    const qint64 expired = heldPack(true);
    runContract({
        {"NoticeService.getLastNotice",
         [](QObject *c, auto report) { NoticeService().getLastNotice(c, reportStatus<std::optional<Notice>>(report)); },
         "GET", "/notice/last", ""},
        {"VersionService.getLastVersion",
         [](QObject *c, auto report) { VersionService().getLastVersion(c, reportStatus<std::optional<Version>>(report)); },
         "GET", "/version/last", ""},
        {"TeachingService.getVideoList",
         [](QObject *c, auto report) { TeachingService().getVideoList(c, reportStatus<QList<TeachingVideo>>(report)); },
         "GET", "/teaching/video/list", ""},
        {"QiniuService.getUploadKey",
         [](QObject *c, auto report) { QiniuService().getUploadKey(c, reportStatus<QString>(report)); }, "GET",
         "/qiniu/token", ""},
        {"StoragePackService.getMyList",
         [](QObject *c, auto report) { StoragePackService().getMyList(c, reportStatus<QList<MyStoragePack>>(report)); },
         "GET", "/storage/list/my", "offset=0&limit=100"},
        {"StoragePackService.remove",
         [expired](QObject *c, auto report) {
             // Only Done passes, so the pack has to be there and go with this very call; removing
             // it a second time would end as Settled.
             StoragePackService().remove(expired, c, [report](const Written<bool> &w) { report(w.ending == WriteEnding::Done); });
         },
         "POST", "/storage/my/remove", "myPackId=" + QByteArray::number(expired)},
        {"BackMusicService.getList",
         [](QObject *c, auto report) { BackMusicService().getList(c, reportStatus<QList<BackMusic>>(report)); }, "GET",
         "/music/list", ""},
        {"UserFootprintService.getList",
         [](QObject *c, auto report) { UserFootprintService().getList(20, c, reportStatus<QList<UserFootprint>>(report)); },
         "GET", "/footprint/list", "offset=20&limit=20"},
        {"UserFootprintService.getListByUser",
         [](QObject *c, auto report) {
             // The caller gives just the offset. The page size of 20 in the form is added by the
             // service.
             UserFootprintService().getListByUser(30001, 0, c, reportStatus<QList<UserFootprint>>(report));
         },
         "GET", "/footprint/list/user", "uid=30001&offset=0&limit=20"},
        {"UserFootprintService.getLastUsers",
         [](QObject *c, auto report) { UserFootprintService().getLastUsers(c, reportStatus<QList<User>>(report)); },
         "GET", "/footprint/users/last", "offset=0&limit=3"},
    });
}

// The seed gives every list of this family something to show, read by the
// application's own readers.
TEST_F(AccountSmallTest, SeededListsReadBack)
{
    auto notice = call<std::optional<Notice>>([](QObject *c, auto done) { NoticeService().getLastNotice(c, done); });
    // The first half says that an answer arrived, the second that it holds a notice.
    ASSERT_TRUE(notice.value && *notice.value);
    EXPECT_TRUE((*notice.value)->url.has_value());
    auto version = call<std::optional<Version>>([](QObject *c, auto done) { VersionService().getLastVersion(c, done); });
    ASSERT_TRUE(version.value && *version.value);
    EXPECT_EQ((*version.value)->version, 1); // no update offered to build 1
    auto videos = call<QList<TeachingVideo>>([](QObject *c, auto done) { TeachingService().getVideoList(c, done); });
    EXPECT_EQ(videos.value->size(), 5);
    auto packs = call<QList<MyStoragePack>>([](QObject *c, auto done) { StoragePackService().getMyList(c, done); });
    EXPECT_EQ(packs.value->size(), 2);
    auto music = call<QList<BackMusic>>([](QObject *c, auto done) { BackMusicService().getList(c, done); });
    ASSERT_EQ(music.value->size(), 4);
    // The backend hands out a full address under "/cdn/", ready to be played without adding
    // anything.
    EXPECT_TRUE(music.value->first().url.startsWith(baseUrl().toString() + "/cdn/"));
    auto visits = call<QList<UserFootprint>>([](QObject *c, auto done) { UserFootprintService().getList(0, c, done); });
    // Fatal, since the comparison of the first and last visit needs a filled list.
    ASSERT_EQ(visits.value->size(), 20) << "a full first page of the seeded visits";
    // The list runs from the newest visit to the oldest.
    EXPECT_GT(visits.value->first().createTime, visits.value->last().createTime);
    auto byUser = call<QList<UserFootprint>>(
        [](QObject *c, auto done) { UserFootprintService().getListByUser(30001, 0, c, done); });
    EXPECT_EQ(byUser.value->size(), 20) << "the most frequent visitor fills a first page";
    auto users = call<QList<User>>([](QObject *c, auto done) { UserFootprintService().getLastUsers(c, done); });
    ASSERT_EQ(users.value->size(), 3);
    EXPECT_EQ(users.value->first().id, 30001);
}

// An empty token is never handed on as a success.
TEST_F(AccountSmallTest, UploadTokenFailuresAreFailures)
{
    // Shortened so that the row with the silent backend times out quickly.
    BaseService::setRequestTimeout(std::chrono::milliseconds(150));
    struct Row
    {
        const char *name;
        std::optional<Fault> fault;
        // How many requests meet the fault. Silence is set for two, so a read that is sent again
        // after its timeout does not get through either; an answered failure needs just one.
        int times;
        bool ok;
    };
    const Row rows[] = {
        {"issued", std::nullopt, 0, true},
        {"network too slow", Fault::silence(), 2, false},
        {"failure code", Fault::bodyCode("1001", "失败"), 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        faults().clear();
        if (row.fault)
            faults().add("/qiniu/token", *row.fault, row.times);
        auto token = call<QString>([](QObject *c, auto done) { QiniuService().getUploadKey(c, done); });
        EXPECT_EQ(token.status.ok(), row.ok);
        // Token and status have to agree: a failed call yields an empty string, a successful one
        // never does.
        EXPECT_EQ(token.value->isEmpty(), !row.ok);
    }
    // "0000" without a token, or with an empty one.
    for (const Json &data : {Json(nullptr), Json("")}) {
        // Takes over the token route with a reply whose code says success. The service has to look
        // at the token itself and turn both a null and an empty one into a failure.
        standIn().routes().addSigned(RouteVerb::Get, "/qiniu/token", StaffKey::signedIn, [data](const RouteRequest &) { return RouteReply::success(data); });
        auto token = call<QString>([](QObject *c, auto done) { QiniuService().getUploadKey(c, done); });
        EXPECT_TRUE(token.value->isEmpty());
        EXPECT_FALSE(token.status.ok());
    }
    // Holds for all the failures above: the service reports them by status and leaves the screen
    // alone.
    EXPECT_TRUE(bars.isEmpty());
}

// A pack still running is refused with the backend's reason; an expired
// one goes, and a second remove of it finds it gone: done already, no bar.
TEST_F(AccountSmallTest, OnlyExpiredPacksAreRemoved)
{
    // Both ids are read up front, because once the expired pack is removed heldPack(true) has no
    // row left to find.
    const qint64 expired = heldPack(true);
    const qint64 active = heldPack(false);
    // The order of the rows matters: "removed already" repeats the call of "expired" and depends
    // on that row having removed the pack.
    const struct
    {
        const char *name;
        bool expired;
        WriteEnding ending;
        QList<Bar> bars;
    } rows[] = {
        {"running", false, WriteEnding::Refused, {{QStringLiteral("失败："), QStringLiteral("容量包未过期，不能移除")}}},
        {"expired", true, WriteEnding::Done, {}},
        {"removed already", true, WriteEnding::Settled, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        bars.clear();
        // New for every row, so a row can't pass on the ending of the one before.
        std::optional<Written<bool>> heard;
        StoragePackService().remove(row.expired ? expired : active, context(),
                                    [&heard](const Written<bool> &w) { heard = w; });
        ASSERT_TRUE(waitFor([&] { return heard.has_value(); }, 10000));
        EXPECT_EQ(heard->ending, row.ending);
        // Compares the whole list, so the rows with an empty list also prove that no bar was
        // shown.
        EXPECT_EQ(bars, row.bars);
    }
}

} // namespace
