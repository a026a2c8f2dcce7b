// The group's settings saved for every member, and the group's code
// cards, against the in-process stand-in; pictures of the screens go to
// build/shots/.

#include "support/fake_file_dialogs.h"
#include "support/service_fixture.h"

#include "controller/project_group/group_qrcode_controller.h"
#include "controller/project_group/project_group_detail_controller.h"
#include "controller/project_group/project_group_setting_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/photos_pack.h"
#include "page/project/qr_dialog.h"
#include "page/project_group/group_qr_dialogs.h"
#include "page/project_group/group_setting_dialog.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "routes/project_records.h"
#include "utils/clock.h"
#include "widget/loading_dialog.h"
#include "widget/code_card_export.h"
#include "widget/message_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace vantrel::standin {
namespace {

const QString kGroupSettingShots = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/group_delivery_");

// A record with a value in each area the rule test looks at: extra photo price, pack, download,
// password, picker limit and music. The expected values in that test are derived from these
// fields, so a change here has to be carried into its assertions.
ProjectGroup gsetGroup()
{
    ProjectGroup group;
    group.id = 7;
    group.title = QStringLiteral("毕业照");
    group.addServiceType = 3;
    // The first part is held in hundredths: 150.0 loads as the price 1.5. The rest makes up the
    // single pack the test expects.
    group.addServicePrice = QStringLiteral("150.0,10-0-9900-精修十张-12000-1-#送相册#");
    group.downEnable = 1;
    group.negativeDnWhichStatus = 3;
    group.negativeDnUrl = QStringLiteral("https://pan.baidu.com/s/abc");
    group.negativePwd = QStringLiteral("x1y2");
    group.negativePrice = 990;
    group.password = QStringLiteral("2468");
    group.limit = 3;
    group.music = QStringLiteral("http://cdn/m.mp3");
    return group;
}

TEST(GroupSettingRules, LoadsTheGroupAndSendsTheKeysOfEachDelivery)
{
    ProjectGroupSettingController c(gsetGroup());
    c.initSetting();
    const SettingState &s = c.state();
    // Prices and limits become the text of an input field here: 150.0 turns into "1.5" and the
    // number 3 into "3". recordBody has to convert prices back, which the rows below check.
    EXPECT_EQ(s.extraPhotoPrice, QStringLiteral("1.5"));
    ASSERT_EQ(s.packs.size(), 1);
    EXPECT_TRUE(s.pwdCheck);
    EXPECT_EQ(s.limit, QStringLiteral("3"));
    EXPECT_EQ(s.netDiskVendor, 1);
    EXPECT_TRUE(s.musicCheck);
    // The paste box starts from the group's record.
    EXPECT_EQ(c.savedShareText(), QStringLiteral("链接：https://pan.baidu.com/s/abc\n提取码：x1y2"));
    // The key joins the folder, the group id, 123 and the 10x20 size, then what is left of the
    // file name. Nothing of 水印 remains, so the extension follows the last dash directly, with its
    // capitals kept.
    EXPECT_EQ(ProjectGroupSettingController::watermarkKey(QStringLiteral("/a/水印.PNG"), 7, 123, 10, 20,
                                                          ProjectGroupSettingController::kWatermarkFolder),
              QStringLiteral("image/watermark/group/7-123-10x20-.PNG"));

    // Each row sets the switch, the way and the limit, then lists the keys recordBody must and
    // must not write. With the switch off none of the five appear. Way 1 brings the address and
    // negativePrice; way 2 brings a count and a price per photo at limit 3, but negativePrice at
    // limit 1.
    const struct
    {
        bool on;
        int way, limit;
        QStringList present, absent;
    } rows[] = {
        {false, 1, 1, {}, {"negativePwd", "negativeDnUrl", "negativePrice", "negativeDnCount", "negativeDnPhotoPrice"}},
        {true, 1, 3, {"negativePwd", "negativeDnUrl", "negativePrice"}, {"negativeDnCount", "negativeDnPhotoPrice"}},
        {true, 2, 3, {"negativePwd", "negativeDnCount", "negativeDnPhotoPrice"}, {"negativeDnUrl", "negativePrice"}},
        {true, 2, 1, {"negativePwd", "negativePrice"}, {"negativeDnUrl", "negativeDnCount", "negativeDnPhotoPrice"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(row.on).arg(row.way).arg(row.limit).toStdString());
        // The rows share one controller, so each sets the switch, way and limit anew. Count and
        // photo price are filled in even where they must be absent, which shows that the chosen
        // delivery drops the key and not an empty value.
        c.edit([&row](SettingState &st) {
            st.downEnable = row.on;
            st.negativeDnWay = row.way;
            st.negativeDnLimit = row.limit;
            st.negativeDnCount = QStringLiteral(" 2 ");
            st.negativeDnPhotoPrice = QStringLiteral("0.5");
        });
        const std::optional<nlohmann::ordered_json> body = c.recordBody(7);
        ASSERT_TRUE(body);
        for (const QString &key : row.present)
            EXPECT_TRUE(body->contains(key.toStdString())) << key.toStdString();
        for (const QString &key : row.absent)
            EXPECT_FALSE(body->contains(key.toStdString())) << key.toStdString();
        EXPECT_EQ((*body)["mode"], 1);
        EXPECT_EQ((*body)["id"], 7);
        // Loading and building the body are inverse for this text: 1.5 becomes 150.0 again and the
        // pack is written back unchanged.
        EXPECT_EQ((*body)["addServicePrice"], "150.0,10-0-9900-精修十张-12000-1-#送相册#");
        // The count is trimmed but stays text, " 2 " to "2", while the photo price is sent as a
        // whole number of hundredths, 0.5 to 50.
        if (row.on && row.way == 2 && row.limit == 3) {
            EXPECT_EQ((*body)["negativeDnCount"], "2");
            EXPECT_EQ((*body)["negativeDnPhotoPrice"], 50);
        }
        if (row.on && row.way == 1) {
            EXPECT_EQ((*body)["negativePrice"], 990);
        }
    }

    // A picker limit beyond 64 bits is refused before anything is sent.
    c.edit([](SettingState &st) { st.limit = QStringLiteral("99999999999999999999"); });
    // Twenty nines exceed 9223372036854775807, the largest signed 64-bit value. check reports the
    // reason and recordBody returns nothing for the same state, so a caller that skips check still
    // gets no body.
    EXPECT_EQ(c.check()->message, QStringLiteral("选片人数限制过大"));
    EXPECT_FALSE(c.recordBody(7));
    // Switching the watermark off forgets the image uploaded here only.
    c.edit([](SettingState &st) {
        st.watermarkCheck = true;
        st.watermark = QStringLiteral("image/watermark/group/k");
        st.watermarkType = 2;
    });
    c.changeMarkCheck(false);
    EXPECT_FALSE(c.state().watermark);
    EXPECT_EQ(c.state().watermarkType, 2);
}

class GroupSettingFixture : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        useApplicationLook();
        page = std::make_unique<QWidget>();
        page->resize(1318, 900);
        OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        signInAsMain();
        QDir().mkpath(QFileInfo(kGroupSettingShots).path());
        auto &db = standIn().database();
        db.exec(QStringLiteral("DELETE FROM project_groups"));
        db.exec(QStringLiteral("DELETE FROM projects"));
        group.id = db.insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, settings, create_time,"
                                            " last_update_time) VALUES (?, ?, 3, ?, 1, 1)"),
                             {mainSession().gid, QStringLiteral("星光幼儿园 大班毕业照"),
                              QString::fromStdString(ProjectRecords::defaultSettings().dump())})
                       .value_or(0);
        group.title = QStringLiteral("星光幼儿园 大班毕业照");
        requestLog().clear();
    }

    void TearDown() override
    {
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    // Adds a member to the fixture's group. The counter gives sort numbers 1, 2, 3 in the order of
    // the calls, and the new id is returned, or 0 if the insert fails.
    qint64 addMember(const QString &title)
    {
        return standIn()
            .database()
            .insert(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status, settings, sort_num,"
                                   " create_time, last_update_time) VALUES (?, 1, ?, ?, 3, '{}', ?, 1, 1)"),
                    {mainSession().gid, group.id, title, ++members})
            .value_or(0);
    }

    int requestsTo(const QString &path)
    {
        int n = 0;
        for (const LoggedRequest &r : requestLog().all())
            n += r.path == path;
        return n;
    }

    // Finds the message in the top overlay, whether the overlay's widget contains it or is itself
    // the message. Gives null when no overlay is open or the top one holds no message.
    MessageDialog *topMessage()
    {
        OverlayHost *host = OverlayHost::of(page.get());
        QWidget *top = host && host->topmost() > 0 ? host->dialog(host->topmost()) : nullptr;
        auto *message = top ? top->findChild<MessageDialog *>() : nullptr;
        return message ? message : qobject_cast<MessageDialog *>(top);
    }

    void shot(const QString &name)
    {
        QApplication::processEvents();
        saveShot(page.get(), kGroupSettingShots + name + QStringLiteral(".png"));
    }

    ProjectGroup group;
    int members = 0;
    std::unique_ptr<QWidget> page;
};

TEST_F(GroupSettingFixture, NothingIsSentBeforeTheConfirmation)
{
    GroupSettingDialog::open(page.get(), group);
    auto *dialog = page->findChild<GroupSettingDialog *>();
    ASSERT_TRUE(dialog);
    ProjectGroupSettingController *c = dialog->controller();
    c->setPermissionTest([](PermissionKey) { return true; });
    ASSERT_TRUE(waitFor([c] { return !c->state().musicList.isEmpty(); }, 8000));
    for (int tab = 0; tab < 5; ++tab) {
        dialog->showTab(tab);
        shot(QStringLiteral("settings_%1").arg(tab));
    }
    dialog->showTab(0);
    c->edit([](SettingState &s) {
        s.pwdCheck = true;
        s.pwd = QStringLiteral("1234");
    });
    int updated = 0;
    const auto listener = bus().on(Events::projectGroupUpdated, [&updated](const QVariant &) { ++updated; }, context());

    dialog->saveButton()->click();
    MessageDialog *ask = topMessage();
    ASSERT_TRUE(ask);
    shot(QStringLiteral("settings_confirm"));
    ask->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/group/setting/save")), 0);

    takeInfoBars(page.get());
    dialog->saveButton()->click();
    ASSERT_TRUE(topMessage());
    // One save is slowed down so that the loading dialog stays up long enough for the wait below
    // to see it.
    faults().add(QStringLiteral("/project/group/setting/save"), Fault::delay(300), 1);
    topMessage()->confirmButton()->click();
    // The save waits behind the shared wait, which says what it does.
    QStringList waitsShown;
    ASSERT_TRUE(waitFor([&] {
        for (const LoadingDialog *loading : page->findChildren<LoadingDialog *>())
            if (loading->isVisible())
                waitsShown << loading->message();
        return !waitsShown.isEmpty();
    }));
    EXPECT_EQ(waitsShown.first(), QStringLiteral("正在同步至子项目"));
    ASSERT_TRUE(waitFor([this] { return !page->findChild<GroupSettingDialog *>(); }, 8000)) << "closes after the save";
    EXPECT_EQ(requestsTo(QStringLiteral("/project/group/setting/save")), 1);
    LoggedRequest sent;
    for (const LoggedRequest &r : requestLog().all())
        if (r.path == QStringLiteral("/project/group/setting/save"))
            sent = r;
    const auto body = nlohmann::ordered_json::parse(wire(sent).toStdString());
    EXPECT_EQ(body["id"], group.id);
    EXPECT_EQ(body["pwd"], "1234");
    EXPECT_EQ(updated, 1);
    EXPECT_TRUE(takeInfoBars(page.get()).join('\n').contains(QStringLiteral("设置成功")));
    // Closing the dialog has to give up its controller as well; otherwise the next open for this
    // group could find the old edits under the same tag.
    EXPECT_FALSE(Registry::shared().find<ProjectGroupSettingController>(Registry::tagFor(QString::number(group.id))));
    bus().off(listener);

    // A refused check switches to its tab and sends nothing.
    GroupSettingDialog::open(page.get(), group);
    dialog = page->findChild<GroupSettingDialog *>();
    c = dialog->controller();
    c->setPermissionTest([](PermissionKey) { return true; });
    ASSERT_TRUE(waitFor([c] { return !c->state().musicList.isEmpty(); }));
    // 0.05 is a final price the check refuses, and the dialog has to land on tab 1 because of it.
    c->edit([](SettingState &s) { s.finalPrice = QStringLiteral("0.05"); });
    requestLog().clear();
    dialog->saveButton()->click();
    topMessage()->confirmButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(c->settingTab(), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/group/setting/save")), 0);
    // Without "manageProject" nothing is sent either.
    c->edit([](SettingState &s) { s.finalPrice.clear(); });
    c->setPermissionTest([](PermissionKey key) { return key != PermissionKeys::manageProject; });
    // save answers through its callback before returning, as nothing is waited for here. The flag
    // becomes true only when the callback ran with false.
    bool answered = false;
    c->save([&answered](bool ok) { answered = !ok; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/group/setting/save")), 0);
}

TEST_F(GroupSettingFixture, MemberCardsAreFetchedOneByOneAndSavedWithoutTheFailedOne)
{
    for (const char *title : {"张三", "张三", "李四"})
        addMember(QString::fromUtf8(title));
    // The second member's code fails.
    faults().addAt(QStringLiteral("/project/qr/code/v2"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("生成失败")), 2);
    GroupQrcodeMultipleDialog::open(page.get(), group);
    auto *dialog = page->findChild<GroupQrcodeMultipleDialog *>();
    ASSERT_TRUE(dialog);
    // Saving stays off until the run over the members has ended; a failed code ends its member's
    // turn too and does not keep the button off.
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    ASSERT_TRUE(waitFor([dialog] { return dialog->saveButton()->isEnabled(); }, 10000));
    EXPECT_EQ(requestsTo(QStringLiteral("/project/qr/code/v2")), 3);
    EXPECT_EQ(dialog->cardCount(), 3);
    // Because the codes are asked for one after another in list order, the fault on the second
    // request lands on the second member, index 1.
    const auto &codes = dialog->controller()->codeList();
    EXPECT_TRUE(codes[0].code && codes[2].code);
    EXPECT_FALSE(codes[1].code);
    EXPECT_EQ(dialog->cardImage(0).width(), 804);
    settlePictures();
    shot(QStringLiteral("member_codes"));

    QTemporaryDir out;
    takeInfoBars(page.get());
    dialog->saveAllTo(out.path());
    ASSERT_TRUE(waitFor([&out] { return QDir(out.path()).entryList(QDir::Files).size() == 2; }, 8000));
    // The member without a code takes no file name, so there is no 张三(1).png. Sorting by name
    // compares code points, which puts 张 before 李.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("张三.png"), QStringLiteral("李四.png")}));
    EXPECT_EQ(QImage(out.filePath(QStringLiteral("张三.png"))).width(), 804);
    ASSERT_TRUE(waitFor([this] { return !takeInfoBars(page.get()).isEmpty(); }));
}

// The member list failing is told with "重新加载", never "没有任何子项目~".
TEST_F(GroupSettingFixture, MemberCardsWhoseMembersCannotBeReadSaySo)
{
    addMember(QStringLiteral("张三"));
    // The fault is used up by the first read, so the retry below gets the real list with its one
    // member.
    faults().add(QStringLiteral("/project/group/project/list"), Fault::httpStatus(503));
    GroupQrcodeMultipleDialog::open(page.get(), group);
    auto *dialog = page->findChild<GroupQrcodeMultipleDialog *>();
    ASSERT_TRUE(dialog);
    auto *failed = dialog->findChild<ReadFailedView *>(QStringLiteral("groupQrFailed"));
    ASSERT_TRUE(failed);
    ASSERT_TRUE(waitFor([failed] { return failed->isVisible(); }, 8000));
    EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("groupQrNone"))->isVisible());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
    ASSERT_TRUE(waitFor([dialog] { return dialog->saveButton()->isEnabled(); }, 10000));
    EXPECT_EQ(dialog->cardCount(), 1);
}

TEST_F(GroupSettingFixture, GroupCodeCardsInBothStylesAndTheNamingCard)
{
    addMember(QStringLiteral("张三"));
    Lease<ProjectGroupDetailController> lease = Registry::shared().leaseTagged<ProjectGroupDetailController>(
        Registry::tagFor(QString::number(group.id)), group);
    ASSERT_TRUE(waitFor([&lease] { return !lease.get()->isLoading(); }));
    // An empty optional means not answered yet. A failed answer is stored as an empty map, so the
    // wait ends and the next assertion fails at once instead of after a timeout.
    std::optional<QVariantMap> code;
    lease.get()->getMiniCode(20, [&code](std::optional<QVariantMap> map) { code = map.value_or(QVariantMap()); });
    ASSERT_TRUE(waitFor([&code] { return code.has_value(); }, 8000));
    ASSERT_TRUE(GroupQrDialogs::codeOf(*code)) << "a real PNG code";
    GroupQrDialogs::openGroupCode(page.get(), *lease.get(), *code);
    auto *qr = page->findChild<QrDialog *>();
    ASSERT_TRUE(qr);
    EXPECT_TRUE(qr->multipleLink());
    EXPECT_EQ(qr->content().tileColumns, 1);
    EXPECT_EQ(qr->cardImage().width(), 804);
    shot(QStringLiteral("group_code_plain"));
    qr->toggleStyle();
    shot(QStringLiteral("group_code_cover"));
    qr->setTab(1);
    shot(QStringLiteral("group_code_web"));
    OverlayHost::of(page.get())->closeDialog(qr);

    std::optional<QVariantMap> naming;
    lease.get()->getAssistNameMiniCode([&naming](std::optional<QVariantMap> map) { naming = map.value_or(QVariantMap()); });
    ASSERT_TRUE(waitFor([&naming] { return naming.has_value(); }, 8000));
    GroupQrDialogs::openAssistName(page.get(), group, *naming);
    auto *assist = page->findChild<GroupAssistNameQrcodeDialog *>();
    ASSERT_TRUE(assist);
    EXPECT_EQ(GroupAssistNameQrcodeDialog::fileNameFor(QStringLiteral("大班 毕业/照")),
              QStringLiteral("协助命名小程序码-大班毕业照.png"));
    EXPECT_EQ(assist->cardImage().width(), 804);
    FakeFileDialogsInstall files;
    QTemporaryDir out;
    // The answer has to be queued before save asks for a location; the fake dialog then returns
    // this path and records the name it was offered.
    files.dialogs()->addSaveAnswer(out.filePath(QStringLiteral("code.png")));
    assist->save();
    ASSERT_TRUE(waitFor([&out] { return QFile::exists(out.filePath(QStringLiteral("code.png"))); }, 8000));
    EXPECT_EQ(files.dialogs()->saveLocationCalls().value(0).suggestedName,
              QStringLiteral("协助命名小程序码-星光幼儿园大班毕业照.png"));
    shot(QStringLiteral("assist_code"));
}

} // namespace
} // namespace vantrel::standin
