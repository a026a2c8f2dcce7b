// The studio's storage figures follow what its photos take: uploads add,
// deletions give back, and an upload beyond the quota is refused.
#include "route_test.h"

#include "demo_data.h"

namespace vantrel::standin {
namespace {

class StorageFiguresTest : public RouteTest
{
protected:
    qint64 used() { return okData(get("/photog/info", &mainSession()))["storageUsed"].get<qint64>(); }
    qint64 quota() { return okData(get("/photog/info", &mainSession()))["storage"].get<qint64>(); }

    Json upload(qint64 pid, int n, qint64 bytes)
    {
        return postForm("/photo/draft/create",
                        {{"pid", QString::number(pid)},
                         {"key", QStringLiteral("draft/%1/quota%2-160x107-.jpg").arg(pid).arg(n)},
                         {"name", QStringLiteral("Q_%1.JPG").arg(n)},
                         {"size", QString::number(bytes)}},
                        &mainSession())
            .json();
    }
};

TEST_F(StorageFiguresTest, UploadsFillTheQuotaAndDeletionsGiveItBack)
{
    // The demo studio's photos are counted from the start.
    const qint64 before = used();
    EXPECT_GT(before, 0);
    const Json project = okData(postJson("/project/create", Json{{"title", "容量"}}, &mainSession()));
    const qint64 pid = project["id"].get<qint64>();
    // Room for three photos of 100 KB.
    standIn().database().exec(QStringLiteral("UPDATE studios SET storage = ? WHERE id = ?"),
                              {before + 300, DemoData::studioId});
    EXPECT_EQ(quota(), before + 300);

    QList<qint64> ids;
    for (int n = 0; n < 3; ++n) {
        const Json answer = upload(pid, n, 100 * 1024);
        ASSERT_EQ(answer["code"], "0000") << answer.dump();
        ids << answer["data"]["id"].get<qint64>();
        EXPECT_EQ(used(), before + 100 * (n + 1));
    }
    // A part of a KB counts as a whole one; the fourth does not fit.
    const Json full = upload(pid, 3, 1);
    EXPECT_EQ(full["code"], "1001");
    EXPECT_EQ(full["message"], "容量不足：存储空间已满，请扩容或清理回收站");
    EXPECT_EQ(used(), before + 300);
    EXPECT_EQ(okData(get(QStringLiteral("/project/info?id=%1").arg(pid), &mainSession()))["draftPhotoCount"], 3);

    // A deleted photo gives its room back.
    okData(postForm("/photo/draft/remove", {{"pid", QString::number(pid)}, {"ids", QString::number(ids[0])}},
                    &mainSession()));
    EXPECT_EQ(used(), before + 200);
    ASSERT_EQ(upload(pid, 4, 100 * 1024)["code"], "0000");

    // A project in the recycle bin still takes its room until it is removed for good.
    okData(postForm("/project/remove", {{"id", QString::number(pid)}}, &mainSession()));
    EXPECT_EQ(used(), before + 300);
    okData(postForm("/project/remove/forever", {{"id", QString::number(pid)}}, &mainSession()));
    EXPECT_EQ(used(), before);
}

} // namespace
} // namespace vantrel::standin
