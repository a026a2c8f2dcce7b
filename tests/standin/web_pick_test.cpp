// The customer's picking page in a browser: entering with the password or
// the member's name, picking within the project's rules, and the submission
// the studio sees.
#include "route_test.h"

#include "demo_data.h"
#include "routes/project_records.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QRegularExpression>

namespace vantrel::standin {
namespace {

class WebPickTest : public RouteTest
{
protected:
    // A project of the demo studio with `drafts` drafts and the settings
    // saved as the settings tab saves them.
    qint64 project(int drafts, const Json &settings)
    {
        const Json created = okData(postJson("/project/create", Json{{"title", "春日写真"}}, &mainSession()));
        const qint64 pid = created["id"].get<qint64>();
        QImage image(160, 107, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        for (int i = 0; i < drafts; ++i) {
            const QString key = QStringLiteral("draft/%1/web%2-160x107-.jpg").arg(pid).arg(i);
            standIn().objects().put(key, jpeg, nullptr);
            okData(postForm("/photo/draft/create",
                            {{"pid", QString::number(pid)},
                             {"key", key},
                             {"name", QStringLiteral("IMG_%1.JPG").arg(2000 + i)},
                             {"size", "2048"}},
                            &mainSession()));
        }
        Json save = settings;
        save["id"] = pid;
        okData(postJson("/project/setting/save", save, &mainSession()));
        return pid;
    }

    QList<qint64> draftIds(qint64 pid)
    {
        QList<qint64> ids;
        for (const Json &photo : okData(get(QStringLiteral("/photo/draft/list/all?pid=%1&offset=0&limit=100").arg(pid),
                                            &mainSession())))
            ids << photo["id"].get<qint64>();
        return ids;
    }

    QString page(qint64 pid, const QString &extra = {})
    {
        const HttpAnswer answer = get(QStringLiteral("/mp/pick?id=%1").arg(pid) + extra);
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.contentType.startsWith("text/html")) << answer.contentType.toStdString();
        return QString::fromUtf8(answer.body);
    }

    // The ticket the page hands its script.
    static QString ticketOf(const QString &html)
    {
        const auto match = QRegularExpression(QStringLiteral("data-ticket=\"([0-9a-f]+)\"")).match(html);
        return match.captured(1);
    }

    Json call(const QString &path, const FormItems &form) { return postForm(path, form).json(); }

    Json check(const QString &ticket, qint64 id, int status)
    {
        return call("/mp/api/check", {{"ticket", ticket}, {"id", QString::number(id)}, {"status", QString::number(status)}});
    }

    // The photos of the tiles a page shows, in order.
    static QStringList tiles(const QString &html)
    {
        QStringList ids;
        auto it = QRegularExpression(QStringLiteral("<figure class=\"tile\" data-id=\"(\\d+)\"")).globalMatch(html);
        while (it.hasNext())
            ids << it.next().captured(1);
        return ids;
    }
};

TEST_F(WebPickTest, APasswordProjectAsksForItAndTheTicketOpensThePage)
{
    const qint64 pid = project(3, Json{{"pwd", "2468"}, {"basicServiceNum", "2"}});
    const QString door = page(pid);
    EXPECT_TRUE(door.contains("选片密码")) << door.toStdString();
    EXPECT_TRUE(tiles(door).isEmpty());
    EXPECT_TRUE(ticketOf(door).isEmpty());
    // Nothing can be picked without entering.
    EXPECT_EQ(check("0123abcd", draftIds(pid).first(), 1)["code"], "0001");

    struct Row
    {
        const char *name;
        const char *password;
        const char *message;
    };
    for (const Row &row : {Row{"none", "", "请输入选片密码"}, Row{"wrong", "1357", "选片密码不正确"}}) {
        SCOPED_TRACE(row.name);
        const Json refused = call("/mp/api/enter", {{"id", QString::number(pid)}, {"password", row.password}});
        EXPECT_NE(refused["code"], "0000");
        EXPECT_EQ(refused["message"], row.message);
    }
    const Json entered = call("/mp/api/enter", {{"id", QString::number(pid)}, {"password", " 2468 "}});
    ASSERT_EQ(entered["code"], "0000") << entered.dump();
    const QString ticket = QString::fromStdString(entered["data"]["ticket"].get<std::string>());

    // The page keeps the ticket in a cookie of its own project.
    network().cookieJar()->setCookiesFromUrl({QNetworkCookie(QStringLiteral("vpick%1").arg(pid).toLatin1(), ticket.toLatin1())},
                                             baseUrl());
    const QString opened = page(pid);
    EXPECT_EQ(ticketOf(opened), ticket);
    EXPECT_EQ(tiles(opened).size(), 3);
    EXPECT_TRUE(opened.contains("春日写真"));
    EXPECT_TRUE(opened.contains(QString::fromUtf8(DemoData::studioName)));
    EXPECT_TRUE(opened.contains("可选 <b>2</b> 张"));
    // Its thumbnails and full views come from the CDN of the stand-in.
    const auto thumb = QRegularExpression(QStringLiteral("<img src=\"([^\"]+)\" data-full=\"([^\"]+)\"")).match(opened);
    ASSERT_TRUE(thumb.hasMatch());
    const QUrl thumbnail(thumb.captured(1));
    const HttpAnswer picture = get(thumbnail.path() + "?" + thumbnail.query());
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/jpeg");
    EXPECT_TRUE(thumb.captured(2).contains("imageView2/2/w/1600"));
}

TEST_F(WebPickTest, PicksFollowTheProjectsRules)
{
    // Two free photos and no extras sold; one must-pick; a tag asked for once.
    const qint64 pid = project(4, Json{{"basicServiceNum", "2"},
                                       {"tagsCheck", 1},
                                       {"tagsNew", Json::array({{{"name", "精修"}, {"count", 1}}})},
                                       {"remarkCheck", 1}});
    const QList<qint64> ids = draftIds(pid);
    okData(postForm("/photo/draft/lock", {{"pid", QString::number(pid)}, {"ids", QString::number(ids[0])}}, &mainSession()));
    const QString ticket = ticketOf(page(pid));
    ASSERT_FALSE(ticket.isEmpty());

    struct Step
    {
        const char *name;
        qint64 id;
        int status;
        const char *message; // empty: accepted
        qint64 picked;       // the picks after it
    };
    const Step steps[] = {
        {"the must-pick cannot be dropped", ids[0], 0, "必选照片不能取消", 1},
        {"a second pick fills the free count", ids[1], 1, "", 2},
        {"a third is beyond it", ids[2], 1, "最多可选 2 张，请先取消其他照片", 2},
        {"dropping one makes room", ids[1], 0, "", 1},
        {"then the third goes in", ids[2], 1, "", 2},
        {"a photo of another project is not found", 999999, 1, "照片不存在", 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const Json answer = check(ticket, step.id, step.status);
        if (*step.message) {
            EXPECT_NE(answer["code"], "0000");
            EXPECT_EQ(answer["message"], step.message);
        } else {
            ASSERT_EQ(answer["code"], "0000") << answer.dump();
            EXPECT_EQ(answer["data"]["picked"], step.picked);
        }
        EXPECT_EQ(okData(get(QStringLiteral("/project/info?id=%1").arg(pid), &mainSession()))["draftPhotoSelectCount"],
                  step.picked);
    }

    // Tags only among those offered; the remark is kept with them.
    const Json unknown = call("/mp/api/remark", {{"ticket", ticket}, {"id", QString::number(ids[2])}, {"tags", "放大"}});
    EXPECT_EQ(unknown["message"], "没有“放大”这个标记");

    // The submission waits for the tag's count.
    const Json early = call("/mp/api/submit", {{"ticket", ticket}});
    EXPECT_EQ(early["message"], "标签选择数量未达标：“精修”需标记 1 张，当前 0 张");
    const Json marked = call("/mp/api/remark",
                             {{"ticket", ticket}, {"id", QString::number(ids[2])}, {"tags", "精修"}, {"remark", "脸修瘦一点"}});
    ASSERT_EQ(marked["code"], "0000") << marked.dump();
    EXPECT_EQ(marked["data"]["tags"], Json::array({{{"name", "精修"}, {"count", 1}, {"marked", 1}}}));

    // Extra photos are allowed once the project sells them.
    okData(postJson("/project/setting/save", Json{{"id", pid}, {"addServiceType", 3}, {"addServicePrice", "1000"}},
                    &mainSession()));
    const Json extra = check(ticket, ids[3], 1)["data"];
    EXPECT_EQ(extra["picked"], 3);
    EXPECT_EQ(extra["extra"], 1);
    EXPECT_TRUE(page(pid).contains("加片 <b>1</b> 张"));
    EXPECT_EQ(tiles(page(pid, "&view=picked")).size(), 3);
}

// A must-pick is picked from the moment it is marked: the demo's projects of
// every status hold none left unpicked, so the customer of the one waiting
// for its picks opens a page that counts it and cannot submit without it.
TEST_F(WebPickTest, TheDemoStudiosMustPicksArePickedFromTheStart)
{
    const auto unpicked = standIn().database().scalar(
        QStringLiteral("SELECT COUNT(*) FROM project_photos WHERE kind = 1 AND lock_status = 1 AND status <> 1"
                       " AND project_id IN (SELECT id FROM projects WHERE title IN (?, ?, ?, ?, ?, ?))"),
        {QStringLiteral("张先生 & 李小姐 婚纱照"), QStringLiteral("王女士 亲子写真"), QStringLiteral("陈同学 个人写真"),
         QStringLiteral("赵家 全家福"), QStringLiteral("刘先生 商务形象照"), QStringLiteral("周小姐 闺蜜照")});
    ASSERT_TRUE(unpicked);
    EXPECT_EQ(unpicked->toLongLong(), 0);
    const auto waiting = standIn().database().scalar(
        QStringLiteral("SELECT id FROM projects WHERE title = ? AND status = 2"), {QStringLiteral("王女士 亲子写真")});
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(page(waiting->toLongLong()).contains(QStringLiteral("已选 <b id=\"picked\">1</b> 张")));
}

// What the page's script works with on a phone: the big view counts the
// photos of the whole view (not of the page), the extra count keeps its
// room in the header before it shows, a tag short of its count is refused
// when the submit is pressed (before the confirmation), and a tick shows
// that its answer is awaited.
TEST_F(WebPickTest, ThePageGivesItsScriptTheViewsPlaceAndTheTagsFigures)
{
    const qint64 pid = project(30, Json{{"basicServiceNum", "2"},
                                        {"tagsCheck", 1},
                                        {"tagsNew", Json::array({{{"name", "精修"}, {"count", 2}}})},
                                        {"addServiceType", 3},
                                        {"addServicePrice", "1000"}});
    const QList<qint64> ids = draftIds(pid);
    const auto attribute = [](const QString &html, const QString &name) {
        return QRegularExpression(QStringLiteral("<body[^>]* %1=\"([^\"]*)\"").arg(name)).match(html).captured(1);
    };
    struct Case
    {
        const char *name;
        QString query;
        const char *first;
        const char *total;
    };
    const QString ticket = ticketOf(page(pid));
    for (qint64 id : {ids[0], ids[25], ids[26]})
        ASSERT_EQ(check(ticket, id, 1)["code"], "0000");
    const Case cases[] = {
        {"first page of the drafts", QString(), "0", "30"},
        {"second page of the drafts", QStringLiteral("&page=2"), "24", "30"},
        {"the picks", QStringLiteral("&view=picked"), "0", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString html = page(pid, c.query);
        EXPECT_EQ(attribute(html, QStringLiteral("data-first")), QString::fromUtf8(c.first));
        EXPECT_EQ(attribute(html, QStringLiteral("data-total")), QString::fromUtf8(c.total));
    }
    const QString html = page(pid);
    // The counter is the place in the view over the view's total.
    EXPECT_TRUE(html.contains("Number(document.body.dataset.first) + current + 1"));
    EXPECT_TRUE(html.contains("' / ' + document.body.dataset.total"));
    EXPECT_FALSE(html.contains("' / ' + tiles.length"));

    // Over the free count: "加片" shows; under it, it keeps its room.
    EXPECT_TRUE(html.contains("<span class=\"extra\" id=\"extra\">加片 <b>1</b> 张</span>"));
    ASSERT_EQ(check(ticket, ids[26], 0)["code"], "0000");
    EXPECT_TRUE(page(pid).contains("<span class=\"extra off\" id=\"extra\">加片 <b>0</b> 张</span>"));
    EXPECT_TRUE(html.contains(".counts .extra.off{visibility:hidden}"));
    EXPECT_FALSE(html.contains("extra.hidden"));

    // The tally's chips carry the figures of the refusal the submit tells.
    EXPECT_TRUE(html.contains("<span class=\"unmet\" data-name=\"精修\" data-count=\"2\" data-marked=\"0\">精修 0/2</span>"));
    const QString submitted = QString::fromStdString(call("/mp/api/submit", {{"ticket", ticket}})["message"].get<std::string>());
    EXPECT_EQ(submitted, QStringLiteral("标签选择数量未达标：“精修”需标记 2 张，当前 0 张"));
    const qsizetype handler = html.indexOf("submit.addEventListener('click'");
    ASSERT_GE(handler, 0);
    const qsizetype refusal = html.indexOf("toast('标签选择数量未达标：'", handler);
    const qsizetype confirmation = html.indexOf("confirm(", handler);
    ASSERT_GE(refusal, 0);
    EXPECT_LT(refusal, confirmation) << "the refusal comes only after the confirmation";

    // A tick waiting for its answer turns and takes no second tap.
    EXPECT_TRUE(html.contains(".tile.busy .tick{"));
    EXPECT_TRUE(html.contains("if (tile.classList.contains('busy')) return;"));
    EXPECT_LT(html.indexOf("setBusy(tile, true);"), html.indexOf("call('/mp/api/check'"));
}

TEST_F(WebPickTest, TheSubmissionMovesTheProjectAndTheStudioReadsThePicks)
{
    const qint64 pid = project(30, Json{{"basicServiceNum", "25"}, {"tagsCheck", 0}});
    const QList<qint64> ids = draftIds(pid);
    const QString first = page(pid);
    // A page holds 24 drafts; the second page the rest.
    EXPECT_EQ(tiles(first).size(), 24);
    EXPECT_TRUE(first.contains("第 1 / 2 页"));
    EXPECT_EQ(tiles(page(pid, "&page=2")).size(), 6);
    const QString ticket = ticketOf(first);

    EXPECT_EQ(call("/mp/api/submit", {{"ticket", ticket}})["message"], "请先选择照片");
    for (qint64 id : {ids[4], ids[27]})
        ASSERT_EQ(check(ticket, id, 1)["code"], "0000");
    const Json submitted = call("/mp/api/submit", {{"ticket", ticket}});
    ASSERT_EQ(submitted["code"], "0000") << submitted.dump();

    const Json project = okData(get(QStringLiteral("/project/info?id=%1").arg(pid), &mainSession()));
    EXPECT_EQ(project["status"], 3);
    const Json picks = okData(get(QStringLiteral("/photo/draft/list/select?pid=%1&offset=0&limit=9999&tagName=null").arg(pid),
                                  &mainSession()));
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0]["id"], ids[4]);
    EXPECT_EQ(picks[1]["id"], ids[27]);
    EXPECT_EQ(picks[0]["selectUser"]["nickname"], "网页客户");
    EXPECT_TRUE(picks[0]["selectTime"].is_number_integer());
    const Json logs = okData(get(QStringLiteral("/project/logs?id=%1&offset=0&limit=50").arg(pid), &mainSession()));
    EXPECT_EQ(logs[0]["title"], "提交选片");

    // After the submission nothing changes any more.
    EXPECT_EQ(check(ticket, ids[5], 1)["message"], "选片已提交，摄影师正在处理，不能再修改");
    EXPECT_EQ(call("/mp/api/submit", {{"ticket", ticket}})["message"], "选片已提交，摄影师正在处理，不能再修改");
    EXPECT_TRUE(page(pid).contains("选片已提交"));
}

TEST_F(WebPickTest, APrivateGroupAsksForTheMembersName)
{
    const Json group = okData(postJson("/project/group/create", Json{{"title", "三年二班"}}, &mainSession()));
    const qint64 gid = group["id"].get<qint64>();
    const Json member = okData(postJson("/project/create", Json{{"title", "李同学"}, {"groupId", gid}}, &mainSession()));
    const qint64 pid = member["id"].get<qint64>();
    okData(postForm("/project/group/change/name-check-enter", {{"id", QString::number(gid)}, {"flag", "true"}},
                    &mainSession()));

    // The group's code leads to its page on this stand-in.
    const Json code = okData(postForm("/project/group/qr/code", {{"id", QString::number(gid)}, {"width", "200"}},
                                      &mainSession()));
    EXPECT_TRUE(code["mini"].get<std::string>().starts_with("data:image/png;base64,"));
    const QString groupPage = QString::fromUtf8(get(QStringLiteral("/mp/group?id=%1").arg(gid)).body);
    EXPECT_TRUE(groupPage.contains("请输入你的名字")) << groupPage.toStdString();
    EXPECT_FALSE(groupPage.contains("李同学"));

    // The member's own link asks for the name too.
    EXPECT_TRUE(ticketOf(page(pid)).isEmpty());
    EXPECT_EQ(call("/mp/api/enter", {{"id", QString::number(pid)}, {"name", "王同学"}})["message"],
              "名字不正确，请输入摄影师登记的名字");
    EXPECT_EQ(call("/mp/api/group/enter", {{"id", QString::number(gid)}, {"name", "王同学"}})["message"],
              "没有找到这个名字的选片，请确认名字与摄影师登记的一致");
    const Json entered = call("/mp/api/group/enter", {{"id", QString::number(gid)}, {"name", "李同学"}});
    ASSERT_EQ(entered["code"], "0000") << entered.dump();
    EXPECT_EQ(entered["data"]["pid"], pid);
    EXPECT_TRUE(entered["data"]["ticket"].is_string());

    // Without private picking the group lists its members.
    okData(postForm("/project/group/change/name-check-enter", {{"id", QString::number(gid)}, {"flag", "false"}},
                    &mainSession()));
    const QString listed = QString::fromUtf8(get(QStringLiteral("/mp/group?id=%1").arg(gid)).body);
    EXPECT_TRUE(listed.contains(QStringLiteral("/mp/pick?id=%1").arg(pid)));
    EXPECT_FALSE(ticketOf(page(pid)).isEmpty());
}

// Private picking finds a member by the name the customer types: the
// stand-in refuses a second member of one trimmed name in a group, by hand
// and in a batch, so the name never has two members to choose between; a
// group that holds two from before is refused, never guessed.
TEST_F(WebPickTest, PrivatePickingNeverChoosesBetweenTwoMembersOfOneName)
{
    const Json group = okData(postJson("/project/group/create", Json{{"title", "三年三班"}}, &mainSession()));
    const qint64 gid = group["id"].get<qint64>();
    const Json member = okData(postJson("/project/create", Json{{"title", "张三"}, {"groupId", gid}}, &mainSession()));
    const qint64 pid = member["id"].get<qint64>();
    okData(postForm("/project/group/change/name-check-enter", {{"id", QString::number(gid)}, {"flag", "true"}},
                    &mainSession()));

    const Json byHand = postJson("/project/create", Json{{"title", "张三 "}, {"groupId", gid}}, &mainSession()).json();
    EXPECT_EQ(byHand["message"], "同一分组内子项目名称不能重复：张三");
    const Json batch = postForm("/project/group/create/batch", {{"id", QString::number(gid)}, {"titles", "李四, 张三"}},
                                &mainSession())
                           .json();
    EXPECT_EQ(batch["message"], "同一分组内子项目名称不能重复：张三");
    EXPECT_EQ(standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM projects WHERE group_id = ?"), {gid})->toInt(), 1)
        << "neither made a member";

    const Json entered = call("/mp/api/group/enter", {{"id", QString::number(gid)}, {"name", " 张三 "}});
    ASSERT_EQ(entered["code"], "0000") << entered.dump();
    EXPECT_EQ(entered["data"]["pid"], pid);

    // Batch-made members start as new members, whatever the group's state.
    const Json made = okData(postForm("/project/group/create/batch", {{"id", QString::number(gid)}, {"titles", "李四,王五"}},
                                      &mainSession()));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]["status"], 1);

    // Two of one name from before the rule: the customer is told, not led
    // into one of them.
    standIn().database().exec(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status, settings, sort_num,"
                                             " create_time, last_update_time) VALUES (?, 1, ?, ?, 1, ?, 9, 1, 1)"),
                              {mainSession().gid, gid, QStringLiteral("张三 "),
                               QString::fromStdString(ProjectRecords::defaultSettings().dump())});
    EXPECT_EQ(call("/mp/api/group/enter", {{"id", QString::number(gid)}, {"name", "张三"}})["message"],
              "这个名字对应多个选片，请联系摄影师");
}

TEST_F(WebPickTest, StudioTextsAreEscapedAndUnknownProjectsSaySo)
{
    const qint64 pid = project(1, Json::object());
    okData(postForm("/project/rename", {{"id", QString::number(pid)}, {"title", "<script>alert(1)</script>%2"}},
                    &mainSession()));
    const QString html = page(pid);
    EXPECT_FALSE(html.contains("<script>alert(1)"));
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;%2"));
    EXPECT_TRUE(page(987654).contains("项目不存在"));
    okData(postForm("/project/remove", {{"id", QString::number(pid)}}, &mainSession()));
    EXPECT_TRUE(page(pid).contains("项目不存在"));
}

} // namespace
} // namespace vantrel::standin
