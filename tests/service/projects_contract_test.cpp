// What the project services put on the wire, one row a method: verb, path
// and the exact query or body the stand-in recorded, against the seeded
// demo studio.
#include "support/service_fixture.h"

#include "service/photo_draft_folder_service.h"
#include "service/photo_draft_service.h"
#include "service/photo_final_service.h"
#include "service/photo_trailer_service.h"
#include "service/project_ext_service.h"
#include "service/project_group_service.h"
#include "service/project_group_tag_service.h"
#include "service/project_order_service.h"
#include "service/project_service.h"
#include "service/project_setting_service.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Any Done: the contract rows look only at the request.
struct Ignore
{
    // Takes arguments of any type and number by forwarding reference and leaves them untouched.
    template <class... A> void operator()(A &&...) const {}
};

// One call and the request it must produce. The rows are brace-initialised in field order, so a
// field added or moved here has to be matched throughout the table. The texts point at string
// literals, which last for the whole run, so rows can be copied without owning them.
struct Row
{
    // Follows the path and not the kind of call: /project/order/list reads but goes out as POST,
    // and /project/group/tag/remove/map goes out as DELETE.
    const char *verb;
    // Serves twice: it names the row in a failure trace and picks the request out of the log. A
    // query does not belong here but in wire, for a GET too.
    const char *path;
    // The encoded form, with the keys in sending order. In urlencoded rows a space is "+", a comma
    // "%2C" and Chinese text percent-encoded UTF-8, so "副本" is %E5%89%AF%E6%9C%AC; JSON rows hold
    // such text unescaped. An empty string means that no parameters are sent. In JSON an unset
    // value may be null or absent: create without options expects "tagIds":null, while create with
    // a plan and a group expects no tagIds key.
    const char *wire;
    // Starts the call; the second argument has to run when the call ends, or the test's wait runs
    // out. The service in each row is a temporary destroyed as the lambda returns, so an answer
    // that comes later has the context and the callback to rely on, not the service object.
    std::function<void(QObject *, std::function<void()>)> call;
};

// Builds the callback of a call that ends with a value and a status. V does not appear in the
// parameters and cannot be deduced, so each row spells it out, as in doneThen<qint64>(f) for a
// count. Some POSTs use it too: both create/pre rows end with a Result<Json>.
template <class V> auto doneThen(std::function<void()> finished)
{
    // The callback runs after this function has returned, so finished is captured by copy. Value
    // and status stay unnamed: a refused call ends its row just as an accepted one does.
    return Done<V>([finished](V, const CallStatus &) { finished(); });
}

// A declared write's ending, whichever it is.
template <class V = NoData> auto writtenThen(std::function<void()> finished)
{
    // The callback of a write gets a single Written<V>. The default NoData lets rows that expect
    // no record back say writtenThen(f); the others name their type, as in writtenThen<Project>(f)
    // or writtenThen<bool>(f).
    return WriteDone<V>([finished](const Written<V> &) { finished(); });
}

// Sets the three fields that the check and remark rows work from and leaves the rest at their
// defaults. draft(2, 9, 1) must leave check as "pid=2&id=9&status=1"; draft(2, 9, 0) must leave
// remarkAndTag as "pid=2&id=9&tags=&remark=", where the status has no place and the empty texts
// keep their keys.
PhotoDraft draft(qint64 pid, qint64 id, qint64 status)
{
    PhotoDraft d;
    d.projectId = pid;
    d.id = id;
    d.status = status;
    return d;
}

// Shared by the project and the group setting rows, which expect the same bytes. The keys must
// stay in this order, since the expected text runs from id to apiVersion and is not alphabetical.
// basicServiceNum is text and has to reach the wire in quotes, unlike the numbers around it.
const Json kSetting = Json{{"id", 1}, {"mode", 0}, {"basicServiceNum", "30"}, {"apiVersion", 1}};

std::vector<Row> rows()
{
    using F = std::function<void()>;
    // Read it along with the create rows: project 1, key, name, size 1234, exif text, score 3 and
    // no shooting time. The slashes of the key leave as %2F and the exif braces as %7B%7D. The
    // unset time is missing from the draft and trailer bodies, with no "null" in its place. The
    // folderId, isMultiple and isCopy of the draft body come from the separate options argument.
    const PhotoRegistration photo{1, "draft/1/a-10x20-.jpg", "A.JPG", 1234, "{}", 3, std::nullopt};
    // A copy for the final-photo row. It still carries the score 3, yet that row expects no score
    // key, so the final service has to leave it out.
    PhotoRegistration shot = photo;
    // A set time goes out as plain digits at the end of the body. The number does not fit in 32
    // bits, so the row also fails if it is narrowed on the way.
    shot.shootingTime = 1700000000000;
    // What an unset argument looks like depends on the method, so a new row cannot simply copy its
    // neighbour. The draft tagName goes as the text "null"; an empty filter sends
    // status=0&authorStatus=0&tagId=0 in the project search but none of these keys in the group
    // search. In the order list a set zero is kept as statusWithdraw=0, while the unset startTime
    // is dropped. Flags such as holdOn and removePhotos go as 1 or 0, but changeNameCheckEnter
    // expects "true". The lambdas capture photo and shot by value, because these locals are gone
    // when the calls run.
    return {
        {"GET", "/project/info", "id=1", [](QObject *c, F f) { ProjectService().getInfo(1, c, doneThen<std::optional<Project>>(f)); }},
        {"GET", "/project/list/search", "type=1&keyword=&offset=0&limit=20&status=0&authorStatus=0&tagId=0",
         [](QObject *c, F f) { ProjectService().search("", 0, {}, c, doneThen<QList<Project>>(f)); }},
        {"GET", "/project/names", "type=3&status=2&authorStatus=1",
         [](QObject *c, F f) { ProjectService().getAllProjectNames({.type = 3, .status = 2, .authorStatus = 1}, c, doneThen<QList<QString>>(f)); }},
        {"GET", "/project/list/ignore", "offset=20&limit=20&status=0&authorStatus=0",
         [](QObject *c, F f) { ProjectService().getListIgnoreType(20, 0, 0, c, doneThen<QList<Project>>(f)); }},
        {"GET", "/project/list/recent", "", [](QObject *c, F f) { ProjectService().getListByRecent(c, doneThen<QList<Project>>(f)); }},
        {"GET", "/project/list/removed", "offset=0&limit=20", [](QObject *c, F f) { ProjectService().getListByRemoved(0, c, doneThen<QList<Project>>(f)); }},
        {"GET", "/project/locked/last", "", [](QObject *c, F f) { ProjectService().getLastLocked(c, doneThen<std::optional<Project>>(f)); }},
        {"GET", "/project/count", "", [](QObject *c, F f) { ProjectService().getCount(c, doneThen<qint64>(f)); }},
        {"GET", "/project/count/status", "", [](QObject *c, F f) { ProjectService().getCountGroupByStatus(c, doneThen<QList<StatusCount>>(f)); }},
        {"GET", "/project/users", "id=3", [](QObject *c, F f) { ProjectService().getSelectUsers(3, c, doneThen<QList<UserProject>>(f)); }},
        {"GET", "/project/logs", "id=3&offset=0&limit=50", [](QObject *c, F f) { ProjectService().getLogList(3, 0, c, doneThen<QList<ProjectLog>>(f)); }},
        {"POST", "/project/create", R"({"type":1,"title":"新项目","settingId":1,"tagIds":null})",
         [](QObject *c, F f) { ProjectService().create("新项目", 1, {}, c, writtenThen<Project>(f)); }},
        {"POST", "/project/create", R"({"type":1,"title":"成员","settingId":0,"planId":7,"groupId":1})",
         [](QObject *c, F f) { ProjectService().create("成员", 0, {.planId = 7, .groupId = 1, .tagIds = {}}, c, writtenThen<Project>(f)); }},
        {"POST", "/project/copy", "pid=2&title=%E5%89%AF%E6%9C%AC", [](QObject *c, F f) { ProjectService().copy(2, 1, "副本", c, writtenThen<Project>(f)); }},
        {"POST", "/project/rename", "id=2&title=A+B", [](QObject *c, F f) { ProjectService().rename(2, "A B", c, writtenThen<Project>(f)); }},
        {"POST", "/project/setting/save", R"({"id":1,"mode":0,"basicServiceNum":"30","apiVersion":1})",
         [](QObject *c, F f) { ProjectService().updateSetting(kSetting, c, writtenThen<Project>(f)); }},
        {"POST", "/project/status/submit", "pid=1", [](QObject *c, F f) { ProjectService().submitStatus(1, c, writtenThen(f)); }},
        {"POST", "/project/status/reset", "pid=3&holdOn=1&lock=0", [](QObject *c, F f) { ProjectService().resetStatus(3, true, false, c, writtenThen(f)); }},
        {"POST", "/project/status/final/submit", "pid=5", [](QObject *c, F f) { ProjectService().submitFinal(5, c, writtenThen(f)); }},
        {"POST", "/project/status/final/reset", "pid=6", [](QObject *c, F f) { ProjectService().resetFinal(6, c, writtenThen(f)); }},
        {"POST", "/project/trailer/add", "id=1", [](QObject *c, F f) { ProjectService().addTrailer(1, c, writtenThen(f)); }},
        {"POST", "/project/trailer/status/set", "id=1&saveStatus=0", [](QObject *c, F f) { ProjectService().setTrailerStatus(1, 0, c, writtenThen(f)); }},
        {"POST", "/project/cover/set", "pid=1&cover=http%3A%2F%2Fx%2Fa.jpg", [](QObject *c, F f) { ProjectService().setCover(1, "http://x/a.jpg", c, writtenThen(f)); }},
        {"POST", "/project/recommend/top", "pid=1&topStatus=1", [](QObject *c, F f) { ProjectService().changeRecommendTop(1, 1, c, writtenThen(f)); }},
        {"POST", "/project/reorder", "pid=1&orderType=2&force=0", [](QObject *c, F f) { ProjectService().changeOrderType(1, 2, false, c, writtenThen(f)); }},
        {"POST", "/project/unlock", "id=4", [](QObject *c, F f) { ProjectService().unlock(4, c, writtenThen(f)); }},
        {"POST", "/project/locked/ignore", "id=4", [](QObject *c, F f) { ProjectService().ignoreLocked(4, c, writtenThen(f)); }},
        {"POST", "/project/remove", "id=2", [](QObject *c, F f) { ProjectService().removeProject(2, c, writtenThen(f)); }},
        {"POST", "/project/remove/undo", "id=2", [](QObject *c, F f) { ProjectService().unRemoveProject(2, c, writtenThen(f)); }},
        {"POST", "/project/remove/forever", "id=9", [](QObject *c, F f) { ProjectService().removeProjectForever(9, c, writtenThen(f)); }},
        {"POST", "/project/remove/all/forever", "", [](QObject *c, F f) { ProjectService().removeAllProjectForever(c, writtenThen(f)); }},
        {"POST", "/project/plan/bind", "id=1&planId=5", [](QObject *c, F f) { ProjectService().bindPlan(1, 5, c, writtenThen(f)); }},
        {"POST", "/project/plan/bind/undo", "id=1&planId=5", [](QObject *c, F f) { ProjectService().unBindPlan(1, 5, c, writtenThen(f)); }},
        {"POST", "/project/chief/set", "pid=3&uid=30001", [](QObject *c, F f) { ProjectService().setChief(3, 30001, c, writtenThen(f)); }},
        {"POST", "/project/user/remove", "pid=3&uid=30001", [](QObject *c, F f) { ProjectService().removeUser(3, 30001, c, writtenThen(f)); }},
        {"POST", "/project/qr/code/v2", "id=1&width=720", [](QObject *c, F f) { ProjectService().getMiniCode(1, 720, std::nullopt, c, writtenThen<Json>(f)); }},
        {"POST", "/project/filter/do", "id=3", [](QObject *c, F f) { ProjectService().doFilter(3, c, writtenThen(f)); }},

        {"GET", "/photo/draft/list/all", "pid=2&offset=0&limit=50&folderId=0", [](QObject *c, F f) { PhotoDraftService().getList(2, 0, 50, 0, c, doneThen<QList<PhotoDraft>>(f)); }},
        {"GET", "/photo/draft/list/select", "pid=3&offset=0&limit=9999&tagName=null", [](QObject *c, F f) { PhotoDraftService().getListBySelect(3, 0, 9999, std::nullopt, c, doneThen<QList<PhotoDraft>>(f)); }},
        {"GET", "/photo/draft/list/select/group", "groupId=1", [](QObject *c, F f) { PhotoDraftService().getListBySelectAndGroup(1, c, doneThen<QList<PhotoDraft>>(f)); }},
        {"GET", "/photo/draft/list/user", "pid=3&uid=30001&offset=0&limit=1000", [](QObject *c, F f) { PhotoDraftService().getListByUser(3, 30001, 0, 1000, c, doneThen<QList<PhotoDraft>>(f)); }},
        {"GET", "/photo/draft/list/selected/simple/has-tag", "pid=3", [](QObject *c, F f) { PhotoDraftService().getSelectedSimpleHasTagList(3, c, doneThen<QList<PhotoDraftHasTags>>(f)); }},
        {"GET", "/photo/draft/info", "pid=2&id=1", [](QObject *c, F f) { PhotoDraftService().getInfo(2, 1, c, doneThen<std::optional<PhotoDraft>>(f)); }},
        {"POST", "/photo/draft/create/pre", "pid=1&name=A.JPG&folderId=0&isMultiple=0&isCopy=1", [](QObject *c, F f) { PhotoDraftService().preCreate(1, "A.JPG", {.isCopy = true}, c, doneThen<Result<Json>>(f)); }},
        {"POST", "/photo/draft/create", "pid=1&key=draft%2F1%2Fa-10x20-.jpg&name=A.JPG&size=1234&exif=%7B%7D&score=3&folderId=0&isMultiple=0&isCopy=0",
         [photo](QObject *c, F f) { PhotoDraftService().create(photo, {}, c, writtenThen<PhotoDraft>(f)); }},
        {"POST", "/photo/draft/lock", "pid=2&ids=12%2C15", [](QObject *c, F f) { PhotoDraftService().lock(2, "12,15", c, writtenThen(f)); }},
        {"POST", "/photo/draft/lock/undo", "pid=2&ids=12", [](QObject *c, F f) { PhotoDraftService().unLock(2, "12", c, writtenThen(f)); }},
        {"POST", "/photo/draft/recommend", "pid=2&ids=12", [](QObject *c, F f) { PhotoDraftService().recommend(2, "12", c, writtenThen(f)); }},
        {"POST", "/photo/draft/recommend/undo", "pid=2&ids=12", [](QObject *c, F f) { PhotoDraftService().unRecommend(2, "12", c, writtenThen(f)); }},
        {"POST", "/photo/draft/recommend/fast", "pid=2&stars=4%2C5", [](QObject *c, F f) { PhotoDraftService().fastRecommend(2, "4,5", c, writtenThen<bool>(f)); }},
        {"POST", "/photo/draft/check", "pid=2&id=9&status=1", [](QObject *c, F f) { PhotoDraftService().check(draft(2, 9, 1), c, writtenThen(f)); }},
        {"POST", "/photo/draft/check/all", "pid=2", [](QObject *c, F f) { PhotoDraftService().checkAll(2, c, writtenThen<bool>(f)); }},
        {"POST", "/photo/draft/remark", "pid=2&id=9&tags=&remark=", [](QObject *c, F f) { PhotoDraftService().remarkAndTag(draft(2, 9, 0), "", "", c, writtenThen(f)); }},
        {"POST", "/photo/draft/remove", "pid=2&ids=9", [](QObject *c, F f) { PhotoDraftService().remove(2, "9", c, writtenThen(f)); }},
        {"POST", "/photo/draft/remove/fast", "pid=2&stars=0", [](QObject *c, F f) { PhotoDraftService().fastRemove(2, "0", c, writtenThen(f)); }},
        {"GET", "/photo/draft/folder/list", "pid=2", [](QObject *c, F f) { PhotoDraftFolderService().getList(2, c, doneThen<QList<PhotoDraftFolder>>(f)); }},
        {"POST", "/photo/draft/folder/create", "pid=2&title=%E5%A4%96%E6%99%AF", [](QObject *c, F f) { PhotoDraftFolderService().create(2, "外景", c, writtenThen<PhotoDraftFolder>(f)); }},
        {"POST", "/photo/draft/folder/update", "pid=2&id=1&title=B", [](QObject *c, F f) { PhotoDraftFolderService().update(2, 1, "B", c, writtenThen<PhotoDraftFolder>(f)); }},
        {"POST", "/photo/draft/folder/remove", "pid=2&id=1&removePhotos=1", [](QObject *c, F f) { PhotoDraftFolderService().remove(2, 1, true, c, writtenThen(f)); }},
        {"POST", "/photo/draft/folder/reorder", "pid=2&oldId=1&newId=2", [](QObject *c, F f) { PhotoDraftFolderService().reorder(2, 1, 2, c, writtenThen(f)); }},

        {"GET", "/photo/final/list", "pid=5&offset=100&limit=50", [](QObject *c, F f) { PhotoFinalService().getList(5, 100, c, doneThen<QList<PhotoFinal>>(f)); }},
        {"POST", "/photo/final/create/pre", "pid=5&name=A.JPG", [](QObject *c, F f) { PhotoFinalService().preCreate(5, "A.JPG", c, doneThen<Result<Json>>(f)); }},
        {"POST", "/photo/final/create", "pid=1&key=draft%2F1%2Fa-10x20-.jpg&name=A.JPG&size=1234&exif=%7B%7D&shootingTime=1700000000000",
         [shot](QObject *c, F f) { PhotoFinalService().create(shot, c, writtenThen<PhotoFinal>(f)); }},
        {"POST", "/photo/final/remove", "pid=5&ids=1", [](QObject *c, F f) { PhotoFinalService().remove(5, "1", c, writtenThen(f)); }},
        {"GET", "/photo/trailer/list", "pid=2&offset=0&limit=9999", [](QObject *c, F f) { PhotoTrailerService().getList(2, 0, 9999, c, doneThen<QList<PhotoTrailer>>(f)); }},
        {"POST", "/photo/trailer/create", "pid=1&key=draft%2F1%2Fa-10x20-.jpg&name=A.JPG&size=1234&exif=%7B%7D&score=3",
         [photo](QObject *c, F f) { PhotoTrailerService().create(photo, c, writtenThen<PhotoTrailer>(f)); }},
        {"POST", "/photo/trailer/remove", "pid=2&ids=1", [](QObject *c, F f) { PhotoTrailerService().remove(2, "1", c, writtenThen(f)); }},
        {"POST", "/photo/trailer/copy", "pid=2&ids=1&action=2", [](QObject *c, F f) { PhotoTrailerService().copyToDraft(2, "1", PhotoTrailerService::CopyAsMustPick, c, writtenThen(f)); }},

        {"GET", "/project/group/list/search", "keyword=%E7%8F%AD&offset=0&limit=20", [](QObject *c, F f) { ProjectGroupService().search("班", 0, {}, c, doneThen<QList<ProjectGroup>>(f)); }},
        {"GET", "/project/group/list/search", "keyword=&offset=0&limit=20&status=0&authorStatus=0&tagId=0", [](QObject *c, F f) { ProjectGroupService().search("", 0, {0, 0, 0}, c, doneThen<QList<ProjectGroup>>(f)); }},
        {"GET", "/project/group/info", "id=1", [](QObject *c, F f) { ProjectGroupService().getInfo(1, c, doneThen<std::optional<ProjectGroup>>(f)); }},
        {"GET", "/project/group/project/list", "groupId=1&keyword=null", [](QObject *c, F f) { ProjectGroupService().getProjects(1, std::nullopt, std::nullopt, c, doneThen<QList<Project>>(f)); }},
        {"GET", "/project/group/sub/project/list", "keyword=%E5%90%8C&offset=0&limit=20", [](QObject *c, F f) { ProjectGroupService().getSubProjects("同", 0, c, doneThen<QList<Project>>(f)); }},
        {"GET", "/project/group/export/data", "id=1", [](QObject *c, F f) { ProjectGroupService().getExportData(1, c, doneThen<std::optional<ProjectGroupExportData>>(f)); }},
        {"POST", "/project/group/create", R"({"title":"G","settingId":1,"tagIds":[3]})", [](QObject *c, F f) { ProjectGroupService().create("G", 1, {3}, std::nullopt, c, writtenThen<ProjectGroup>(f)); }},
        {"POST", "/project/group/create/batch", "id=1&titles=A%2CB", [](QObject *c, F f) { ProjectGroupService().createProjects(1, {"A", "B"}, c, writtenThen<QList<ProjectSimple>>(f)); }},
        {"POST", "/project/group/rename", "id=1&title=G2", [](QObject *c, F f) { ProjectGroupService().rename(1, "G2", c, writtenThen(f)); }},
        {"POST", "/project/group/setting/save", R"({"id":1,"mode":0,"basicServiceNum":"30","apiVersion":1})", [](QObject *c, F f) { ProjectGroupService().updateSetting(kSetting, c, writtenThen<ProjectGroup>(f)); }},
        {"POST", "/project/group/qr/code", "id=1&width=720&basicServiceNum=null", [](QObject *c, F f) { ProjectGroupService().getMiniCode(1, std::nullopt, c, doneThen<std::optional<Json>>(f)); }},
        {"POST", "/project/group/qr/code/assist/name", "id=1&width=720", [](QObject *c, F f) { ProjectGroupService().getAssistNameMiniCode(1, c, doneThen<std::optional<Json>>(f)); }},
        {"POST", "/project/group/change/name-check-enter", "id=1&flag=true", [](QObject *c, F f) { ProjectGroupService().changeNameCheckEnter(1, true, c, writtenThen(f)); }},
        {"POST", "/project/group/filter/do", "id=1", [](QObject *c, F f) { ProjectGroupService().doFilter(1, c, writtenThen(f)); }},
        {"POST", "/project/group/remove", "id=2", [](QObject *c, F f) { ProjectGroupService().removeProjectGroup(2, c, writtenThen(f)); }},
        {"GET", "/project/group/tag/list", "", [](QObject *c, F f) { ProjectGroupTagService().getList(c, doneThen<QList<ProjectGroupTag>>(f)); }},
        {"GET", "/project/group/tag/list/use", "", [](QObject *c, F f) { ProjectGroupTagService().getListForUse(c, doneThen<QList<ProjectGroupTag>>(f)); }},
        {"POST", "/project/group/tag/create", "title=T&pgid=0&pid=2", [](QObject *c, F f) { ProjectGroupTagService().create("T", {.pid = 2}, c, writtenThen<ProjectGroupTag>(f)); }},
        {"POST", "/project/group/tag/update", "id=1&title=T2", [](QObject *c, F f) { ProjectGroupTagService().update(1, "T2", c, writtenThen<ProjectGroupTag>(f)); }},
        {"POST", "/project/group/tag/reorder", "oldId=1&newId=2", [](QObject *c, F f) { ProjectGroupTagService().reorder(1, 2, c, writtenThen(f)); }},
        {"POST", "/project/group/tag/map/add/v2", R"({"pgid":0,"pid":2,"ids":[2]})", [](QObject *c, F f) { ProjectGroupTagService().mapAddV2({.pid = 2}, {2}, c, writtenThen(f)); }},
        {"DELETE", "/project/group/tag/remove/map", "pgid=0&pid=2&id=2", [](QObject *c, F f) { ProjectGroupTagService().removeMap({.pid = 2}, 2, c, writtenThen(f)); }},
        {"POST", "/project/group/tag/remove", "id=2", [](QObject *c, F f) { ProjectGroupTagService().remove(2, c, writtenThen(f)); }},

        {"POST", "/project/order/list", "pageNum=1&size=20", [](QObject *c, F f) { ProjectOrderService().getList(1, 20, {}, c, doneThen<Json>(f)); }},
        {"POST", "/project/order/list", "pageNum=1&size=99999&statusWithdraw=0&endTime=9", [](QObject *c, F f) { ProjectOrderService().getList(1, 99999, {.statusWithdraw = 0, .startTime = {}, .endTime = 9}, c, doneThen<Json>(f)); }},
        {"POST", "/project/order/list/pid", "pid=3", [](QObject *c, F f) { ProjectOrderService().getListByProject(3, c, doneThen<QList<ProjectOrder>>(f)); }},
        {"POST", "/project/order/list/group", "pgid=1", [](QObject *c, F f) { ProjectOrderService().getListByGroup(1, c, doneThen<QList<ProjectOrder>>(f)); }},
        {"GET", "/project/order/today", "", [](QObject *c, F f) { ProjectOrderService().sumToday(c, doneThen<qint64>(f)); }},
        {"GET", "/project/order/withdraw/pre", "orderId=VT1", [](QObject *c, F f) { ProjectOrderService().preWithdraw("VT1", c, doneThen<std::optional<Json>>(f)); }},
        {"POST", "/project/order/withdraw", "orderId=VT1&payWay=2", [](QObject *c, F f) { ProjectOrderService().withdraw("VT1", 2, c, [f](const Written<NoData> &) { f(); }); }},
        {"POST", "/project/order/refund", "orderId=VT1", [](QObject *c, F f) { ProjectOrderService().refund("VT1", c, [f](const Written<NoData> &) { f(); }); }},
        {"GET", "/project/settings", "", [](QObject *c, F f) { ProjectSettingService().getSettingList(c, doneThen<QList<ProjectSetting>>(f)); }},
        {"GET", "/project/settings/configs", "", [](QObject *c, F f) { ProjectSettingService().getConfigs(c, doneThen<std::optional<Json>>(f)); }},
        {"POST", "/project/settings/save/v2", R"({"title":"P"})", [](QObject *c, F f) { ProjectSettingService().save(Json{{"title", "P"}}, c, writtenThen<ProjectSetting>(f)); }},
        {"POST", "/project/settings/default/set", "id=2", [](QObject *c, F f) { ProjectSettingService().setDefault(2, c, writtenThen(f)); }},
        {"POST", "/project/settings/remove", "id=1", [](QObject *c, F f) { ProjectSettingService().remove(1, c, writtenThen<bool>(f)); }},
        {"POST", "/project/ext/reorder", "pgid=1&oldId=20&newId=21", [](QObject *c, F f) { ProjectExtService().reorder(1, 20, 21, c, writtenThen(f)); }},
    };
}

// Adds nothing to the fixture but a suite name of its own. Signing in, the request log, the wait
// and the context come from ServiceFixture.
class ProjectsContract : public ServiceFixture
{
};

// Runs the table inside one test, one call at a time. A wrong verb, body or header is noted and
// the loop goes on, so a single run can list the mismatches of many rows. A call that does not end
// stops the test at its row.
TEST_F(ProjectsContract, EachMethodSendsItsVerbPathAndBytes)
{
    // Done once, ahead of the loop, so the rows run in one session. Whatever signing in leaves in
    // the log is cleared before the first call.
    signInAsMain();
    // rows() returns a temporary; the range-for keeps it alive to the end of the loop, so the
    // reference stays valid while the row's call is pending.
    for (const Row &row : rows()) {
        // The path alone does not name a row: /project/create stands in the table twice, as does
        // /project/order/list. The wire text tells them apart. The std::string is needed because
        // two char pointers cannot be added.
        SCOPED_TRACE(std::string(row.path) + " " + row.wire);
        // Otherwise a method that sent nothing could be compared with the request of an earlier
        // row for the same path, and a failure would point at the wrong call.
        requestLog().clear();
        // Fresh for each row, as a flag left true by the row before would end the wait at once.
        bool finished = false;
        // The lambda holds the flag by reference, so the flag has to outlast the call; the wait
        // below keeps this iteration open until it is set.
        row.call(context(), [&finished] { finished = true; });
        // The log is read after the call has ended, when its request has been recorded. ASSERT
        // leaves the test function, so the rows after a call that did not end are not run.
        ASSERT_TRUE(waitFor([&] { return finished; }, 10000));
        const LoggedRequest request = lastRequest(QString::fromLatin1(row.path));
        EXPECT_EQ(request.verb, QByteArray(row.verb));
        // An exact comparison of bytes: a parameter moved, added or escaped another way fails the
        // row, even if a server would read the same values. It also pins what a service fills in
        // by itself, such as limit=20 in a project search or width=720 in a group's code, where
        // the call in the row passes no such number.
        EXPECT_EQ(wire(request), QByteArray(row.wire));
        // The expected text itself tells the kind of body. A JSON body here is an object and opens
        // with a brace, whereas a query or form opens with a key such as "pid=" and has its braces
        // escaped, as in exif=%7B%7D. The content type is not checked for the other rows.
        if (QByteArray(row.wire).startsWith('{')) {
            // The whole header value counts, so the charset and the space after the semicolon are
            // part of the contract.
            EXPECT_EQ(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
        }
    }
}

} // namespace
