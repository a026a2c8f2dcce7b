// The project and preset settings controllers against the stand-in: loading,
// the checks with their tabs and bars, the body on the wire, the paid-fee
// guards, the watermark put and the saves that never answer.
#include "support/service_fixture.h"

#include "controller/project/project_detail_controller.h"
#include "controller/setting/global_project_setting_controller.h"
#include "controller/setting/project_setting_controller.h"
#include "fault.h"
#include "fault_script.h"
#include "platform/event_bus.h"
#include "model/json.h"
#include "object_store.h"
#include "platform/registry.h"
#include "qiniu/base/storage/config/config.h"
#include "qiniu/base/storage/config/default_host_provider.h"
#include "qiniu/base/storage/storage.h"
#include "routes/project_setting_routes.h"
#include "service/base_service.h"
#include "service/project_service.h"
#include "service/write_runner.h"
#include "stand_in_server.h"
#include "widget/loading_dialog.h"
#include "widget/view_util.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace vantrel::standin {
namespace {

// Records the names of the events it hears, in order.
struct SettingEventLog
{
    // Subscribes once per event name and keeps each listener id. The callbacks capture this, so
    // they may not stay registered longer than the log itself lives.
    SettingEventLog()
    {
        for (EventName name : {Events::projectSettingUpdated, Events::projectUpdated, Events::globalSettingUpdated})
            ids << bus().on(name, [this, name](const QVariant &) { names << name.toString(); });
    }
    // Unsubscribes every id taken in the constructor. Without this, an event emitted after the log
    // has gone out of scope would append to a destroyed list.
    ~SettingEventLog()
    {
        for (EventBus::ListenerId id : ids)
            bus().off(id);
    }
    QList<EventBus::ListenerId> ids;
    // Tests compare this with a whole list, so a missing event, a repeated one or a changed order
    // fails them.
    QStringList names;
};

// Base of the tests below. It owns a shown window, the leases on the controllers under test and
// the permission answer they are given. The open helpers drain the traffic of opening and empty
// the request log, so a test that goes through them counts only the requests it causes itself.
class SettingSaveTest : public ServiceFixture
{
protected:
    // A fatal assertion in the base SetUp only leaves that function, so HasFatalFailure is asked
    // before anything else is built on a broken fixture.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        // Qt reports an embedded child widget as visible only while its ancestors are shown, and
        // openLoading counts by visibility.
        window->show();
        ViewUtil::setGlobalContext(window.get());
        signInAsMain();
    }

    // Undoes SetUp in reverse. The controllers go first because they were created against the
    // window, then the shortened timeout is put back and the global context is cleared before the
    // window it points to is destroyed. Events still queued run before the base fixture is torn
    // down.
    void TearDown() override
    {
        settingsLease.release();
        detailLease.release();
        presetLease.release();
        BaseService::setRequestTimeout(previousTimeout);
        ViewUtil::setGlobalContext(nullptr);
        window.reset();
        QCoreApplication::processEvents();
        ServiceFixture::TearDown();
    }

    // Creates a project through the service and waits for the answer. The id falls back to 0 when
    // creation fails, which the check on the id reports. The returned value comes from a fresh
    // read and not from the creation answer, so a trailer added in between is included.
    Project makeProject(qint64 type, bool trailer = false)
    {
        ProjectService::Creation creation;
        creation.type = type;
        std::optional<Written<Project>> created;
        ProjectService().create(QStringLiteral("设置"), 0, creation, context(),
                                [&created](const Written<Project> &w) { created = w; });
        EXPECT_TRUE(waitFor([&] { return created.has_value(); }, 10000));
        const qint64 id = created && created->value ? created->value->id : 0;
        EXPECT_GT(id, 0);
        if (trailer)
            postForm(QStringLiteral("/project/trailer/add"), {{QStringLiteral("id"), QString::number(id)}}, &mainSession());
        return reread(id);
    }

    // Gives a default Project when the read fails or holds no record, so such a failure shows up
    // in the expectations of the calling test and not here.
    Project reread(qint64 id)
    {
        auto info = call<std::optional<Project>>([&](QObject *c, auto done) { ProjectService().getInfo(id, c, done); });
        return info.value && *info.value ? **info.value : Project();
    }

    // Stores settings keys of a project directly, as an earlier save would have.
    void storeSettings(qint64 id, const Json &changes)
    {
        // The settings live as JSON text in one column. The text is parsed, only the named keys
        // are overwritten and the whole is written back, so the other settings keep their stored
        // values. A nullptr is stored as a JSON null and does not remove the key.
        QSqlQuery row = standIn().database().exec(QStringLiteral("SELECT settings FROM projects WHERE id = ?"), {id});
        ASSERT_TRUE(row.next());
        Json settings = Json::parse(row.value(0).toString().toStdString());
        for (auto it = changes.begin(); it != changes.end(); ++it)
            settings[it.key()] = it.value();
        standIn().database().exec(QStringLiteral("UPDATE projects SET settings = ? WHERE id = ?"),
                                  {QString::fromStdString(settings.dump()), id});
    }

    // Leases the detail controller and then the settings controller under the same tag, which is
    // derived from the project id. The returned pointer is borrowed from settingsLease and is
    // valid only until that lease is released or replaced.
    ProjectSettingController *open(const Project &project, int tab = 0)
    {
        const QString tag = Registry::tagFor(QString::number(project.id));
        detailLease = Registry::shared().leaseTagged<ProjectDetailController>(tag, window.get(), project);
        settingsLease = Registry::shared().leaseTagged<ProjectSettingController>(tag, project.id, tab);
        ProjectSettingController *settings = settingsLease.get();
        // The lambda reads the flag at each call, so a test can take the right away after the
        // controller has been opened.
        settings->setPermissionTest([this](PermissionKey) { return allowed; });
        settings->setStorageSetup([this](Storage &storage) {
            storage.config().defaultHostProvider()->setRegionQueryEndpoint(baseUrl().toString() + "/qiniu-uc");
        });
        // The reads started by opening must finish before the log is cleared. Otherwise they would
        // arrive later and be counted against the test. Info bars shown during loading are taken
        // off for the same reason.
        settleRequests(300);
        requestLog().clear();
        takeInfoBars(window.get());
        return settings;
    }

    // Same preparation as open, but for a preset: an empty optional starts a new one, a value
    // edits that one. No storage setup is made here, so a test that uploads a preset watermark
    // would have to add it.
    GlobalProjectSettingController *openPreset(std::optional<ProjectSetting> preset)
    {
        presetLease = Registry::shared().leaseNew<GlobalProjectSettingController>(window.get(), std::move(preset));
        presetLease.get()->setPermissionTest([this](PermissionKey) { return allowed; });
        settleRequests(300);
        requestLog().clear();
        takeInfoBars(window.get());
        return presetLease.get();
    }

    // Counts the visible dialogs only, since a closed one may still be a child of the window.
    // Tests expect 0 after each kind of ending, so an indicator left open by an early return is
    // caught.
    int openLoading() const
    {
        int open = 0;
        for (LoadingDialog *dialog : window->findChildren<LoadingDialog *>())
            open += dialog->isVisible() ? 1 : 0;
        return open;
    }

    // Runs a save and waits for its answer (none when it never comes).
    std::optional<bool> saveOf(SettingStateController *controller, int timeoutMs = 5000)
    {
        // An empty optional equals neither true nor false, so a save that never answers also fails
        // the caller's comparison, whichever result it expects.
        std::optional<bool> answer;
        controller->save([&answer](bool ok) { answer = ok; });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }, timeoutMs));
        return answer;
    }

    // Counts from the last time the log was cleared, not from the start of the test.
    int sent(const char *path) { return int(requestLog().forPath(QString::fromLatin1(path)).size()); }

    // Declared before the leases, so C++ destroys it after them. That keeps the window alive for
    // the controllers even when TearDown has not released them.
    std::unique_ptr<QWidget> window;
    Lease<ProjectDetailController> detailLease;
    Lease<ProjectSettingController> settingsLease;
    Lease<GlobalProjectSettingController> presetLease;
    bool allowed = true;
    // Read while the fixture object is constructed, which GoogleTest does anew for each test and
    // before its body runs, so it holds the value from before any shortening.
    std::chrono::milliseconds previousTimeout = BaseService::requestTimeout();
};

TEST_F(SettingSaveTest, LoadingKeepsAbsentItemsAndMendsUnknownValues)
{
    const Project project = makeProject(1);
    // Mixes null, out-of-range and half-readable values. As expected below, submitWho 7 becomes 1,
    // and the two status values 42 and 0 both become 5. A limit of 0 loads as switched off, while
    // a stored password switches its check on.
    storeSettings(project.id, {{"basicServiceNum", nullptr}, {"submitWho", 7}, {"negativeDnWhichStatus", 42},
                               {"finalDnWhichStatus", 0}, {"addServiceType", 2}, {"addServicePrice", "3-1-500,bad"},
                               {"tagsNew", Json::array({{{"name", "甲"}, {"count", 0}}, {{"name", "乙"}, {"count", 3}}})},
                               {"limit", 0}, {"password", "1234"}});
    // The project is read again because the value returned by makeProject was fetched before the
    // settings were changed.
    ProjectSettingController *settings = open(reread(project.id));
    const SettingState &s = settings->state();
    EXPECT_EQ(s.basicServiceNum, QString());
    EXPECT_EQ(s.submitWho, 1);
    EXPECT_EQ(s.negativeDnWhichStatus, 5);
    EXPECT_EQ(s.finalDnWhichStatus, 5);
    EXPECT_TRUE(s.addSettingOpen);
    // The stored text "3-1-500,bad" has two entries. The first becomes a pack titled as buy 3 get
    // 1, with a count of 3 + 1 = 4. The second cannot be read and is dropped without losing the
    // first.
    ASSERT_EQ(s.packs.size(), 1);
    EXPECT_EQ(s.packs[0].title, QStringLiteral("买3赠1"));
    EXPECT_EQ(s.packs[0].count, 4);
    ASSERT_EQ(s.tagsNew.size(), 2);
    // A stored tag count of 0 loads as no count at all, while 3 stays 3.
    EXPECT_FALSE(s.tagsNew[0].count);
    EXPECT_EQ(s.tagsNew[1].count, 3);
    EXPECT_FALSE(s.limitCheck);
    EXPECT_TRUE(s.pwdCheck);
    EXPECT_EQ(s.pwd, QStringLiteral("1234"));
    // Mending values during loading must not count as an edit, or a page just opened would already
    // report unsaved changes.
    EXPECT_FALSE(settings->isSettingChanged());

    // Typed edits survive a reload that another tab asks for.
    settings->setText(&SettingState::basicServiceNum, QStringLiteral("77"));
    EXPECT_TRUE(settings->isSettingChanged());
    // The unsaved mark has to reach the detail controller too, not only the settings controller
    // where the text was typed.
    EXPECT_TRUE(detailLease.get()->isSettingChanged());
    storeSettings(project.id, {{"basicServiceNum", 12}});
    // The detail controller is handed the record with 12 before the event goes out. The settings
    // controller still keeps the typed 77, because its changed mark is set.
    detailLease.get()->setProject(reread(project.id));
    bus().emitEvent(Events::refreshProject, project.id);
    EXPECT_EQ(settings->state().basicServiceNum, QStringLiteral("77"));
    // Without unsaved edits the reload copies the record.
    settings->switchIsSettingChanged(false);
    // The same event with the same record, but the changed mark is now off, so the stored 12
    // replaces 77. The mark alone decides between the two outcomes.
    bus().emitEvent(Events::refreshProject, project.id);
    EXPECT_EQ(settings->state().basicServiceNum, QStringLiteral("12"));
}

// The page index is the settings tab plus the position of the first settings entry. From the
// cases: standard 5 - 2 = 3, fast 4 - 2 = 2, and a trailer moves the standard start to 8 - 4 = 4.
// The fast project also has one tab fewer.
TEST_F(SettingSaveTest, TabsMoveThePageEntryByTheFirstSettingsPosition)
{
    struct Case
    {
        const char *name;
        qint64 type;
        bool trailer;
        int tab;
        int index;
        int tabs;
    };
    for (const Case &c : {Case{"standard", 1, false, 2, 5, 5}, Case{"fast", 3, false, 2, 4, 4},
                          Case{"with trailer", 1, true, 4, 8, 5}}) {
        SCOPED_TRACE(c.name);
        ProjectSettingController *settings = open(makeProject(c.type, c.trailer));
        EXPECT_EQ(settings->tabCount(), c.tabs);
        settings->setSettingTab(c.tab);
        EXPECT_EQ(settings->settingTab(), c.tab);
        EXPECT_EQ(detailLease.get()->index(), c.index);
        // The page asks the tabs to move.
        bus().emitEvent(Events::projectSettingTabChanged, 1);
        // The opposite direction: here an event from the page moves the tab, where above the tab
        // moved the page index.
        EXPECT_EQ(settings->settingTab(), 1);
        // Released inside the loop, settings before detail, so that the next project starts with
        // its own pair and no settings controller outlives the detail controller it was opened
        // with.
        settingsLease.release();
        detailLease.release();
    }
}

TEST_F(SettingSaveTest, EachCheckRefusesOnItsTabAndSendsNothing)
{
    using Edit = std::function<void(SettingState &)>;
    struct Case
    {
        const char *name;
        Edit edit;
        // The two parts of an info bar joined by a vertical line. Either part may be empty, so the
        // position of the line is part of what is checked.
        const char *bar;
        // The fast project lacks the delivery tab at position 1, so the tabs behind it move down
        // by one: password and limit go from 3 to 2, music from 4 to 3.
        int standardTab;
        int fastTab; // -1: the fast project sends its loaded delivery values unchecked
    };
    // A later case fills in what the earlier checks ask for, so that exactly one check is left to
    // refuse. The unit price case, for example, sets the download password and the free count
    // first. The password of two blanks shows that blanks count as empty, and the limit of twenty
    // nines is beyond the range of a 64-bit integer.
    const QList<Case> cases = {
        {"deadline incomplete", [](SettingState &s) { s.timeLimitCheck = true; s.timeLimitDate = "2030-01-01"; },
         "请完整填写选片截止时间|", 0, 0},
        {"deadline past", [](SettingState &s) { s.timeLimitCheck = true; s.timeLimitDate = "2020-01-01"; s.timeLimitTime = "10:00"; },
         "请选择选片截止时间不能早于当前时间|", 0, 0},
        {"add-on without prices", [](SettingState &s) { s.addSettingOpen = true; }, "|开启加片后，单张价格与优惠套餐至少填写一项", 0, 0},
        {"extra price 0.09", [](SettingState &s) { s.addSettingOpen = true; s.extraPhotoPrice = "0.09"; }, "|单张价格不能小于0.1元", 0, 0},
        {"extra price no number", [](SettingState &s) { s.addSettingOpen = true; s.extraPhotoPrice = "1.2.3"; }, "|单张价格不能小于0.1元", 0, 0},
        {"password empty", [](SettingState &s) { s.pwdCheck = true; s.pwd = "  "; }, "|未填写选片密码", 3, 2},
        {"password short", [](SettingState &s) { s.pwdCheck = true; s.pwd = "123"; }, "|密码不能少于4个字符", 3, 2},
        {"limit empty", [](SettingState &s) { s.limitCheck = true; }, "|未填写选片人数限制", 3, 2},
        {"limit too large", [](SettingState &s) { s.limitCheck = true; s.limit = "99999999999999999999"; }, "|选片人数限制过大", 3, 2},
        {"music unchosen", [](SettingState &s) { s.musicCheck = true; s.selectedMusic.reset(); }, "|背景音乐已开启，但未选择任何歌曲", 4, 3},
        {"final fee 0.05", [](SettingState &s) { s.finalPrice = "0.05"; }, "|精修片付费金额不能小于0.1元", 1, -1},
        {"net disk link empty", [](SettingState &s) { s.downEnable = true; s.negativeDnWay = 1; }, "未识别到有效的网盘链接|", 1, -1},
        {"net disk pack 0.05", [](SettingState &s) { s.downEnable = true; s.negativeDnWay = 1; s.negativeDnUrl = "https://pan.baidu.com/s/1"; s.negativePrice = "0.05"; },
         "|打包价不能小于0.1元", 1, -1},
        {"download password empty", [](SettingState &s) { s.downEnable = true; s.negativeDnWay = 2; }, "|未填写电脑端下载密码", 1, -1},
        {"free count empty", [](SettingState &s) { s.downEnable = true; s.negativeDnWay = 2; s.negativePwd = "1"; s.negativeDnLimit = 3; },
         "|未填写免费张数", 1, -1},
        {"unit price empty", [](SettingState &s) { s.downEnable = true; s.negativeDnWay = 2; s.negativePwd = "1"; s.negativeDnLimit = 3; s.negativeDnCount = "2"; },
         "|未填写照片单价", 1, -1},
        {"unit price 0.01", [](SettingState &s) { s.downEnable = true; s.negativeDnWay = 2; s.negativePwd = "1"; s.negativeDnLimit = 3; s.negativeDnCount = "2"; s.negativeDnPhotoPrice = "0.01"; },
         "|照片单价不能小于0.1元", 1, -1},
        {"direct pack 0.05", [](SettingState &s) { s.downEnable = true; s.negativeDnWay = 2; s.negativePwd = "1"; s.negativeDnLimit = 2; s.negativePrice = "0.05"; },
         "|打包价不能小于0.1元", 1, -1},
    };
    for (const qint64 type : {1, 3}) {
        ProjectSettingController *settings = open(makeProject(type));
        // Every case starts again from this copy. Without it, a switch turned on by one case would
        // still be on in the next and could be refused first.
        const SettingState base = settings->state();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (type == 3 ? " (fast)" : ""));
            settings->edit([&](SettingState &s) {
                s = base;
                c.edit(s);
            });
            // The starting tab is one that no case of that project type expects: 2 for standard,
            // where 0, 1, 3 and 4 are expected, and 1 for fast, where 0, 2 and 3 are. A matching
            // tab afterwards therefore proves that the refusal moved it.
            settings->setSettingTab(type == 3 ? 1 : 2);
            const int tab = type == 3 ? c.fastTab : c.standardTab;
            // On the fast project the same bad delivery values must pass, and an empty result from
            // check means no refusal. The loop goes on without saving, since a save would really
            // be sent.
            if (tab < 0) {
                EXPECT_FALSE(settings->check());
                continue;
            }
            requestLog().clear();
            EXPECT_EQ(saveOf(settings), false);
            EXPECT_EQ(takeInfoBars(window.get()), QStringList{QString::fromUtf8(c.bar)});
            EXPECT_EQ(settings->settingTab(), tab);
            // The refusal has to come before any traffic, including the fresh project read that a
            // permitted save makes.
            EXPECT_EQ(requestLog().size(), 0);
            EXPECT_EQ(openLoading(), 0);
        }
        settingsLease.release();
        detailLease.release();
    }
}

// Compares the body byte for byte, so a changed key order or a number turned into text fails just
// as a wrong value does.
TEST_F(SettingSaveTest, TheBodyKeepsItsKeyOrderAndIntegerCents)
{
    const Project project = makeProject(1);
    ProjectSettingController *settings = open(project);
    ASSERT_FALSE(settings->state().musicList.isEmpty());
    const BackMusic song = settings->state().musicList.at(1);
    PhotosPack pack;
    pack.title = QStringLiteral("精修十张");
    pack.count = 10;
    pack.price = 9900;
    ProjectSettingTag tag;
    tag.name = QStringLiteral("精修");
    tag.count = 2;
    settings->edit([&](SettingState &s) {
        s.mode = 1;
        s.packMultiple = 0;
        s.watermarkCheck = false;
        s.tagsCheck = true;
        s.timeLimitCheck = false;
        s.negativeDnWhichStatus = 5;
        s.finalDnWhichStatus = 5;
        s.submitWho = 1;
        s.canApplyOwner = 1;
        s.finalContrast = 1;
        s.basicServiceNum = " 20 ";
        s.addSettingOpen = true;
        s.extraPhotoPrice = "1.5";
        s.packs = {pack};
        s.captureCheck = false;
        s.remarkCheck = true;
        s.tagsNew = {tag};
        s.musicCheck = true;
        s.selectedMusic = song;
        s.downEnable = true;
        s.negativeDnWay = 2;
        s.negativeDnLimit = 3;
        s.negativePwd = " 2468 ";
        s.negativeDnCount = "5";
        s.negativeDnPhotoPrice = "19.99";
        s.finalPrice = "";
        s.pwdCheck = true;
        s.pwd = "abcd";
        s.limitCheck = true;
        s.limit = "3";
    });
    SettingEventLog events;
    EXPECT_EQ(saveOf(settings), true);
    // Prices are typed in yuan and sent in cents. 1.5 becomes the text 150.0 inside
    // addServicePrice, followed by the pack, and having both gives addServiceType 3. 19.99 becomes
    // the integer 1999; cutting off the floating-point product, which lies just below 1999, would
    // give 1998. An empty final fee is sent as 0, and blanks around the free count and the
    // password are trimmed.
    const QByteArray expected =
        "{\"id\":" + QByteArray::number(project.id)
        + ",\"mode\":1,\"basicServiceNum\":\"20\",\"addSettingOpen\":1,\"packMultiple\":0,\"watermarkCheck\":0,"
          "\"captureCheck\":0,\"remarkCheck\":1,\"tagsNew\":[{\"name\":\"精修\",\"count\":2}],\"tagsCheck\":1,"
          "\"musicCheck\":1,\"downEnable\":1,\"negativeDnWhichStatus\":5,\"negativeDnWay\":2,\"negativeDnLimit\":3,"
          "\"finalCheck\":1,\"finalDnWhichStatus\":5,\"timeLimitCheck\":0,\"submitWho\":1,\"canApplyOwner\":1,"
          "\"finalContrast\":1,\"addServiceType\":3,\"addServicePrice\":\"150.0,10-0-9900-精修十张-0-0-##\","
          "\"music\":\"" + song.url.toUtf8() + "\",\"negativePwd\":\"2468\",\"negativeDnCount\":\"5\","
          "\"negativeDnPhotoPrice\":1999,\"finalPrice\":0,\"pwd\":\"abcd\",\"limit\":3,\"apiVersion\":1}";
    EXPECT_EQ(lastRequest(QStringLiteral("/project/setting/save")).body, expected);
    // The settings event comes before the project event, and each is emitted once.
    EXPECT_EQ(events.names, (QStringList{"projectSettingUpdated", "projectUpdated"}));
    EXPECT_FALSE(settings->isSettingChanged());
    EXPECT_FALSE(detailLease.get()->isSettingChanged());
    // The detail controller's own copy of the project must follow the save, since other pages read
    // from it.
    EXPECT_EQ(detailLease.get()->project().negativeDnPhotoPrice, 1999);
    EXPECT_EQ(takeInfoBars(window.get()), QStringList{"已保存|"});
    EXPECT_EQ(openLoading(), 0);

    // The record comes back in its own kinds.
    const Json data = get("/project/info?id=" + QString::number(project.id), &mainSession()).json()["data"];
    EXPECT_EQ(data["addServicePrice"], "150.0,10-0-9900-精修十张-0-0-##");
    EXPECT_TRUE(data["negativeDnPhotoPrice"].is_number_integer());
    // The free count was sent as the text "20" but comes back as an integer, and the password sent
    // as pwd comes back under password. Loading therefore cannot assume the kinds and names used
    // in the body.
    EXPECT_TRUE(data["basicServiceNum"].is_number_integer());
    EXPECT_EQ(data["limit"], 3);
    EXPECT_EQ(data["password"], "abcd");

    // With downloads off the delivery keys are gone, the fee stays.
    settings->edit([](SettingState &s) { s.downEnable = false; });
    const Json off = Json::parse(settings->body()->toStdString());
    for (const char *key : {"negativePwd", "negativePrice", "negativeDnUrl", "negativeDnCount", "negativeDnPhotoPrice"})
        EXPECT_FALSE(off.contains(key)) << key;
    EXPECT_EQ(off["finalPrice"], 0);
}

TEST_F(SettingSaveTest, PaidFeesCannotBeChangedAfterAFreshRead)
{
    const Project project = makeProject(1);
    storeSettings(project.id, {{"downEnable", 1}, {"negativeDnWay", 2}, {"negativeDnLimit", 2}, {"negativePwd", "1357"},
                               {"negativePrice", 1999}, {"finalPrice", 1999}});
    // Marks both fees as paid, so the guard for the negatives and the one for the retouched photos
    // can each fire below.
    ASSERT_TRUE(ProjectSettingRoutes::setPaid(standIn().database(), project.id, 1, 1));
    ProjectSettingController *settings = open(reread(project.id));
    // Loading turns 1999 cents into 19.99. An unchanged save must turn it back into exactly 1999,
    // or the guard would take a rounding difference for a changed price.
    EXPECT_EQ(settings->state().negativePrice, QStringLiteral("19.99"));

    struct Case
    {
        const char *name;
        std::function<void(SettingState &)> edit;
        const char *bar; // nullptr: the save goes through
    };
    const SettingState base = settings->state();
    for (const Case &c : {
             Case{"unchanged 19.99 passes", [](SettingState &) {}, nullptr},
             Case{"downloads off", [](SettingState &s) { s.downEnable = false; }, "|客户已支付底片费用，不能设置为不允许下载"},
             Case{"pack price changed", [](SettingState &s) { s.negativePrice = "20"; }, "|客户已支付底片费用，不能修改打包价"},
             Case{"pack price unreadable", [](SettingState &s) { s.negativePrice = "1..9"; }, "|客户已支付底片费用，不能修改打包价"},
             Case{"fee emptied", [](SettingState &s) { s.finalPrice = ""; }, "|客户已支付精修片费用，不能修改精修片付费金额"},
         }) {
        SCOPED_TRACE(c.name);
        settings->edit([&](SettingState &s) {
            s = base;
            c.edit(s);
        });
        // Starts away from the delivery tab, so that finding tab 1 after a refusal shows that the
        // guard moved there.
        settings->setSettingTab(0);
        settleRequests(300); // the page's own reads after an earlier save
        requestLog().clear();
        takeInfoBars(window.get());
        EXPECT_EQ(saveOf(settings), !c.bar);
        // The guards judge a project read at the moment of saving. Each attempt therefore costs
        // one read, even when it is then refused and no save is sent.
        EXPECT_EQ(sent("/project/info"), 1);
        EXPECT_EQ(sent("/project/setting/save"), c.bar ? 0 : 1);
        if (c.bar) {
            EXPECT_EQ(takeInfoBars(window.get()), QStringList{QString::fromUtf8(c.bar)});
            EXPECT_EQ(settings->settingTab(), 1);
        }
        EXPECT_EQ(openLoading(), 0);
    }

    // A fresh read that fails skips the guards; the save goes on.
    settings->edit([&](SettingState &s) {
        s = base;
        s.downEnable = false;
    });
    settleRequests(300);
    requestLog().clear();
    // This is the same edit that was refused above as downloads off. It goes through now only
    // because the read that would have shown the payment fails.
    faults().add(QStringLiteral("/project/info"), Fault::httpStatus(503), 3);
    EXPECT_EQ(saveOf(settings, 8000), true);
    EXPECT_EQ(sent("/project/setting/save"), 1);
    EXPECT_EQ(openLoading(), 0);
}

// The right is withdrawn after opening, and a password switch is edited in as well. Only the
// permission bar appears and nothing is sent, so the right is asked before the checks and before
// the fresh read.
TEST_F(SettingSaveTest, WithoutTheRightNothingIsChecked)
{
    ProjectSettingController *settings = open(makeProject(1));
    allowed = false;
    settings->edit([](SettingState &s) { s.pwdCheck = true; });
    EXPECT_EQ(saveOf(settings), false);
    EXPECT_EQ(takeInfoBars(window.get()), QStringList{"抱歉：|您没有该操作的权限，请联系管理员"});
    EXPECT_EQ(requestLog().size(), 0);
}

TEST_F(SettingSaveTest, AWatermarkIsPutOnceUnderItsKey)
{
    const Project project = makeProject(1);
    ProjectSettingController *settings = open(project);
    QTemporaryDir dir;
    // Both the folder and the file name contain extra dots. The key must end in .png, so the
    // extension has to come from the last dot of the name and not from an earlier one.
    QDir().mkpath(dir.filePath("a.b"));
    const QString file = dir.filePath("a.b/logo.final.png");
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    ASSERT_TRUE(image.save(file));

    std::optional<bool> answer;
    settings->uploadWatermark(file, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }, 8000));
    EXPECT_TRUE(*answer);
    ASSERT_TRUE(settings->state().watermark);
    const QString key = *settings->state().watermark;
    // The key starts with the project id and ends with the pixel size and extension, here 800x600
    // from the image drawn above. Only the middle part is left unchecked.
    EXPECT_TRUE(key.startsWith("image/watermark/" + QString::number(project.id) + '-')) << key.toStdString();
    EXPECT_TRUE(key.endsWith("-800x600-.png")) << key.toStdString();
    EXPECT_EQ(settings->state().watermarkFile, file);
    EXPECT_TRUE(settings->isSettingChanged());
    EXPECT_EQ(sent("/up"), 1);
    // Looks the object up under the key held in the state, which shows that the upload and the
    // settings agree on one name.
    EXPECT_TRUE(standIn().objects().get(key));
    EXPECT_EQ(openLoading(), 0);

    // A failed put and an image that cannot be read keep the earlier key.
    settings->switchIsSettingChanged(false);
    faults().add(QStringLiteral("/up"), Fault::httpStatus(400), 5);
    const QString broken = dir.filePath("broken.png");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The file exists but cannot be decoded as an image.
    QFile(broken).open(QIODevice::WriteOnly);
    for (const QString &picked : {file, broken}) {
        SCOPED_TRACE(picked.toStdString());
        answer.reset();
        takeInfoBars(window.get());
        settings->uploadWatermark(picked, [&](bool ok) { answer = ok; });
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }, 8000));
        EXPECT_FALSE(*answer);
        // The earlier watermark stays in use after a failure, so a bad pick does not cost the user
        // the image already uploaded.
        EXPECT_EQ(settings->state().watermark, key);
        EXPECT_FALSE(settings->isSettingChanged());
        EXPECT_EQ(takeInfoBars(window.get()), QStringList{"水印上传失败|"});
        EXPECT_EQ(openLoading(), 0);
    }

    // The switch off clears the image and resets placement and opacity.
    settings->edit([](SettingState &s) {
        s.watermarkCheck = true;
        s.watermarkType = 2;
        s.watermarkOpacity = 80;
    });
    settings->changeMarkCheck(false);
    settings->changeMarkCheck(true);
    EXPECT_FALSE(settings->state().watermark);
    EXPECT_EQ(settings->state().watermarkFile, QString());
    EXPECT_EQ(settings->state().watermarkType, 1);
    EXPECT_EQ(settings->state().watermarkOpacity, 30);
}

TEST_F(SettingSaveTest, ASaveWithoutAnswerIsSentOnceAndAClosedControllerHearsNothing)
{
    ProjectSettingController *settings = open(makeProject(1));
    settings->setText(&SettingState::basicServiceNum, QStringLiteral("9"));
    // Shortened so that the lost answer is given up quickly. TearDown restores the earlier value,
    // because the setting is shared by all services.
    BaseService::setRequestTimeout(400ms);
    // Carried out, its answer lost: the fresh record holds what was sent,
    // so it is saved.
    faults().add(QStringLiteral("/project/setting/save"), Fault::lostAnswer());
    EXPECT_EQ(saveOf(settings, 8000), true);
    // The save must not be repeated when its answer is missing. The outcome is settled by reading
    // the record and comparing it with what was sent.
    EXPECT_EQ(sent("/project/setting/save"), 1);
    EXPECT_FALSE(settings->isSettingChanged());
    EXPECT_EQ(settings->state().basicServiceNum, QStringLiteral("9"));
    EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(' ').toStdString();
    EXPECT_EQ(openLoading(), 0);

    // Not carried out (read, then the connection closed): the fresh record
    // does not hold it, so the edits stay as typed and it did not arrive.
    settings->setText(&SettingState::basicServiceNum, QStringLiteral("8"));
    requestLog().clear();
    bars.clear();
    faults().add(QStringLiteral("/project/setting/save"), Fault::closeAfterReading());
    EXPECT_EQ(saveOf(settings, 8000), false);
    EXPECT_EQ(sent("/project/setting/save"), 1);
    // The counterpart of the lost answer: the edit stays marked as unsaved and the typed 8 is
    // kept, so the user can simply save again.
    EXPECT_TRUE(settings->isSettingChanged());
    EXPECT_EQ(settings->state().basicServiceNum, QStringLiteral("8"));
    EXPECT_EQ(bars, (QList<Bar>{Bar{QStringLiteral("失败："), CallStatus::notArrivedMessage()}}));
    EXPECT_EQ(openLoading(), 0);

    // Closed mid-save: no answer, no indicator left.
    requestLog().clear();
    faults().add(QStringLiteral("/project/setting/save"), Fault::delay(300));
    bool answered = false;
    settings->save([&](bool) { answered = true; });
    ASSERT_TRUE(waitFor([&] { return sent("/project/setting/save") == 1; }, 5000));
    settingsLease.release();
    // The held answer has to arrive before the next check. Otherwise answered would be false
    // merely because nothing had come back yet.
    ASSERT_TRUE(settleHeldAnswers()) << "the late answer never came";
    EXPECT_FALSE(answered);
    EXPECT_EQ(openLoading(), 0);
}

TEST_F(SettingSaveTest, ANewPresetStartsFromTheDefaultsAndSendsNoId)
{
    // Leased by hand and not through openPreset, because the state before the first requests have
    // settled is part of the test: there is no working preset until the defaults have been loaded.
    presetLease = Registry::shared().leaseNew<GlobalProjectSettingController>(window.get(), std::nullopt);
    GlobalProjectSettingController *preset = presetLease.get();
    preset->setPermissionTest([](PermissionKey) { return true; });
    EXPECT_FALSE(preset->workingPreset());
    settleRequests(300);
    ASSERT_TRUE(preset->workingPreset());
    const SettingState &s = preset->state();
    EXPECT_TRUE(s.watermarkCheck);
    EXPECT_TRUE(s.captureCheck);
    EXPECT_TRUE(s.tagsCheck);
    EXPECT_TRUE(s.pwdCheck);
    EXPECT_FALSE(s.downEnable);
    EXPECT_EQ(s.negativeDnWay, 2);
    EXPECT_EQ(s.basicServiceNum, QStringLiteral("0"));
    const Json configs = get("/project/settings/configs", &mainSession()).json()["data"]["tagsNew"];
    ASSERT_EQ(qsizetype(configs.size()), s.tagsNew.size());
    EXPECT_EQ(s.tagsNew[0].name.toStdString(), configs[0]["name"].get<std::string>());
    EXPECT_FALSE(s.musicList.isEmpty());

    preset->edit([](SettingState &state) {
        state.title = " 春季 ";
        state.basicServiceNum = "007";
        state.tagsNew.clear();
        state.timeLimitCheck = true;
        state.timeLimitDays = "15";
    });
    SettingEventLog events;
    EXPECT_EQ(saveOf(preset), true);
    // No id is sent, which marks the preset as new. Unlike in the project body, the free count is
    // an integer here, so "007" becomes 7. With downloads and the limit switched off, their
    // password, price and limit keys are left out, while the final fee is still sent as 0.
    EXPECT_EQ(lastRequest(QStringLiteral("/project/settings/save/v2")).body,
              "{\"title\":\"春季\",\"watermarkCheck\":1,\"captureCheck\":1,\"basicServiceNum\":7,\"packMultiple\":0,"
              "\"addSettingOpen\":0,\"musicCheck\":0,\"remarkCheck\":0,\"tagsNew\":[],\"tagsCheck\":1,\"downEnable\":0,"
              "\"negativeDnWhichStatus\":5,\"negativeDnWay\":2,\"negativeDnLimit\":1,\"finalCheck\":1,"
              "\"finalDnWhichStatus\":5,\"limitCheck\":0,\"pwdCheck\":1,\"timeLimitCheck\":1,\"submitWho\":1,"
              "\"canApplyOwner\":1,\"finalContrast\":1,\"watermarkType\":1,\"watermarkOpacity\":30,\"finalPrice\":0,"
              "\"timeLimitDays\":15}");
    EXPECT_EQ(events.names, QStringList{"globalSettingUpdated"});
    EXPECT_EQ(openLoading(), 0);
}

TEST_F(SettingSaveTest, AnEditedPresetDeliversDirectlyWithAPassword)
{
    ProjectSetting stored;
    stored.id = 42;
    stored.title = QStringLiteral("旧预设");
    stored.downEnable = 1;
    stored.negativeDnWay = 1;
    stored.negativeDnLimit = 2;
    stored.basicServiceNum = 8;
    stored.limit = 0;
    stored.watermarkType = 2;
    GlobalProjectSettingController *preset = openPreset(stored);
    const SettingState &s = preset->state();
    // A preset stored with delivery way 1 is moved to way 2 on loading, and the working preset is
    // changed along with the state so that the two do not disagree.
    EXPECT_EQ(s.negativeDnWay, 2);
    EXPECT_EQ(preset->workingPreset()->negativeDnWay, 2);
    // Way 2 needs a download password and the stored preset has none, so a four-character one is
    // filled in. Its content is not fixed, which is why the body is compared with the state below.
    ASSERT_EQ(s.negativePwd.size(), 4);
    // A stored limit of 0 counts as switched on here and is sent back as 0, whereas loading a
    // project treats 0 as off.
    EXPECT_TRUE(s.limitCheck);
    EXPECT_EQ(s.limit, QStringLiteral("0"));
    EXPECT_EQ(s.watermarkOpacity, 30);
    const Json body = Json::parse(preset->body()->toStdString());
    EXPECT_EQ(body["id"], 42);
    EXPECT_EQ(body["negativeDnWay"], 2);
    EXPECT_EQ(body["negativePwd"], s.negativePwd.toStdString());
    EXPECT_EQ(body["limit"], 0);

    // The switch off keeps placement and opacity but drops a picked image.
    preset->edit([](SettingState &state) { state.watermark = QStringLiteral("image/watermark/1-2-3x4-.png"); });
    preset->changeMarkCheck(false);
    preset->changeMarkCheck(true);
    EXPECT_FALSE(preset->state().watermark);
    // Stays at 2, where the project controller goes back to 1 after the same off and on. The two
    // controllers must not share this reset.
    EXPECT_EQ(preset->state().watermarkType, 2);
    EXPECT_FALSE(Json::parse(preset->body()->toStdString()).contains("watermark"));
}

TEST_F(SettingSaveTest, PresetChecksShowOnTheDialogOrTheHomePage)
{
    GlobalProjectSettingController *preset = openPreset(std::nullopt);
    // Fills in the name and the free count, which are checked early, so that the later cases reach
    // the check they are meant for.
    const SettingState base = [&] {
        SettingState s = preset->state();
        s.title = "预设";
        s.basicServiceNum = "10";
        return s;
    }();
    struct Case
    {
        const char *name;
        std::function<void(SettingState &)> edit;
        const char *bar;
        // True when the message belongs to the preset dialog, false when it belongs to the home
        // page.
        bool onDialog;
    };
    // The first case breaks both the name and the free count but expects only the bar for the
    // name. That fixes the order and shows that checking stops at the first refusal.
    for (const Case &c : {
             Case{"name first", [](SettingState &s) { s.title = " "; s.basicServiceNum.clear(); }, "请填写预设名称|", true},
             Case{"days", [](SettingState &s) { s.timeLimitCheck = true; }, "请填写限时选片的天数|", true},
             Case{"free count", [](SettingState &s) { s.basicServiceNum = ""; }, "请填写免费可选张数|", true},
             Case{"add-on", [](SettingState &s) { s.addSettingOpen = true; }, "|开启加片后，单张价格与优惠套餐至少填写一项", true},
             Case{"single price no number", [](SettingState &s) { s.addSettingOpen = true; s.extraPhotoPrice = "x"; }, "|单张价格不能小于0.1元", true},
             Case{"fee", [](SettingState &s) { s.finalPrice = "0.05"; }, "|精修片付费金额不能小于0.1元", false},
             Case{"password", [](SettingState &s) { s.downEnable = true; s.negativePwd = ""; }, "|未填写电脑端下载密码", false},
             Case{"free photos", [](SettingState &s) { s.downEnable = true; s.negativePwd = "1"; s.negativeDnLimit = 3; }, "|未填写免费张数", false},
             Case{"unit price", [](SettingState &s) { s.downEnable = true; s.negativePwd = "1"; s.negativeDnLimit = 3; s.negativeDnCount = "1"; s.negativeDnPhotoPrice = "0.09"; },
                  "|照片单价不能小于0.1元", false},
             Case{"pack price", [](SettingState &s) { s.downEnable = true; s.negativePwd = "1"; s.negativePrice = "0.05"; }, "|打包价不能小于0.1元", false},
             Case{"limit", [](SettingState &s) { s.limitCheck = true; s.limit = ""; }, "|未填写最大选片人数", false},
             Case{"music", [](SettingState &s) { s.musicCheck = true; }, "|背景音乐已开启，但未选择任何歌曲", true},
         }) {
        SCOPED_TRACE(c.name);
        preset->edit([&](SettingState &s) {
            s = base;
            c.edit(s);
        });
        // Asked for directly first, since it tells where the message belongs. The save that
        // follows must then show the matching bar and send nothing.
        const std::optional<SettingCheck> refused = preset->check();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->onDialog, c.onDialog);
        EXPECT_EQ(saveOf(preset), false);
        EXPECT_EQ(takeInfoBars(window.get()), QStringList{QString::fromUtf8(c.bar)});
        EXPECT_EQ(requestLog().size(), 0);
    }
    // Packs alone pass without a single price.
    preset->edit([&](SettingState &s) {
        s = base;
        s.addSettingOpen = true;
        // A pack of 5 photos for 800 cents is enough on its own, while the add-on case above, with
        // neither a price nor a pack, was refused.
        s.packs = {PhotosPack::fromStr("5-0-800")};
    });
    EXPECT_FALSE(preset->check());
}

TEST_F(SettingSaveTest, PresetListCallsNeedTheRightFirst)
{
    // No signed-in permissions are known here: both are refused unsent.
    for (const bool makeDefault : {true, false}) {
        std::optional<WriteEnding> answer;
        auto done = [&](WriteEnding ending) { answer = ending; };
        if (makeDefault)
            GlobalProjectSettingController::setDefault(1, context(), done);
        else
            GlobalProjectSettingController::remove(1, context(), done);
        // There is no waiting here: the refusal has to be delivered before the static call
        // returns, and it must call back instead of staying silent.
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, WriteEnding::Refused);
        EXPECT_EQ(takeInfoBars(window.get()), QStringList{"抱歉：|您没有该操作的权限，请联系管理员"});
    }
    EXPECT_EQ(requestLog().size(), 0);
}

TEST_F(SettingSaveTest, TheStandInServesSongsAndSeedsPaidProjects)
{
    const Json songs = get("/music/list", &mainSession()).json()["data"];
    ASSERT_FALSE(songs.empty());
    const QString url = QString::fromStdString(songs[0]["url"].get<std::string>());
    EXPECT_TRUE(url.endsWith(".wav")) << url.toStdString();
    const HttpAnswer song = send("GET", QNetworkRequest(QUrl(url)));
    EXPECT_EQ(song.status, 200);
    EXPECT_EQ(song.contentType, "audio/wav");
    // A WAVE file starts with RIFF, then four bytes of size, then WAVE at offset 8. The check on
    // the size below rules out a bare header.
    EXPECT_TRUE(song.body.startsWith("RIFF") && song.body.mid(8, 4) == "WAVE");
    EXPECT_GT(song.body.size(), 10000);
    // Builds an image address on the same host by cutting the song's address before its music
    // folder.
    const QString cell = url.left(url.indexOf("music/")) + "image/cell.jpg";
    EXPECT_FALSE(QImage::fromData(send("GET", QNetworkRequest(QUrl(cell))).body).isNull());

    // The order by id matters: the first row is read below as the project with paid negatives, the
    // second as the one with the paid final fee.
    QSqlQuery rows = standIn().database().exec(QStringLiteral("SELECT id FROM projects WHERE title LIKE '%已付费%'"
                                                              " ORDER BY id"));
    QList<qint64> ids;
    while (rows.next())
        ids << rows.value(0).toLongLong();
    ASSERT_EQ(ids.size(), 2);
    const Json negatives = get("/project/info?id=" + QString::number(ids[0]), &mainSession()).json()["data"];
    EXPECT_EQ(negatives["statusNegative"], 1);
    EXPECT_EQ(negatives["downEnable"], 1);
    // Amounts are in cents, so 19900 is 199 yuan.
    EXPECT_EQ(negatives["negativePrice"], 19900);
    const Json finals = get("/project/info?id=" + QString::number(ids[1]), &mainSession()).json()["data"];
    EXPECT_EQ(finals["statusFinal"], 1);
    EXPECT_EQ(finals["finalPrice"], 9900);
    // A copy keeps the settings but not what the customer paid.
    const Json copy = postForm(QStringLiteral("/project/copy"),
                               {{QStringLiteral("pid"), QString::number(ids[0])}, {QStringLiteral("title"), QStringLiteral("副本")}},
                               &mainSession())
                          .json()["data"];
    // The paid mark is reset while the price is kept. Carrying the mark over would make the guards
    // lock the fees of a copy that nobody has paid for.
    EXPECT_EQ(copy["statusNegative"], 0);
    EXPECT_EQ(copy["negativePrice"], 19900);

    // The fully set project loads into every section.
    QSqlQuery full = standIn().database().exec(QStringLiteral("SELECT id FROM projects WHERE title LIKE '全部设置%'"));
    ASSERT_TRUE(full.next());
    ProjectSettingController *settings = open(reread(full.value(0).toLongLong()));
    const SettingState &st = settings->state();
    EXPECT_TRUE(st.timeLimitCheck);
    EXPECT_FALSE(st.timeLimitDate.isEmpty());
    EXPECT_EQ(st.pwd, QStringLiteral("8642"));
    EXPECT_EQ(st.limit, QStringLiteral("3"));
    EXPECT_TRUE(st.downEnable);
    EXPECT_EQ(st.netDiskVendor, 1);
    EXPECT_EQ(st.negativePwd, QStringLiteral("ab12"));
    EXPECT_EQ(st.extraPhotoPrice, QStringLiteral("10"));
    EXPECT_EQ(st.packs.size(), 2);
    EXPECT_EQ(st.tagsNew.size(), 3);
    ASSERT_TRUE(st.selectedMusic);
    // The chosen song is found again by its address, here the second one in the list, so a
    // selection that merely fell back to the first would fail.
    EXPECT_EQ(st.selectedMusic->url.toStdString(), songs[1]["url"].get<std::string>());
    // A project with every section filled passes the checks exactly as loaded, so opening and
    // saving it without an edit is not refused by them.
    EXPECT_FALSE(settings->check());
}

} // namespace
} // namespace vantrel::standin
