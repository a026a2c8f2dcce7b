/*
 * Runs the preset list, the preset editor and the delivery and music sections against a backend in
 * the same process. The fixture adds the permission holder, a recording URL opener and a counter
 * of preset change events to the project page. Tests open a dialog through its own entry point,
 * wait for its load, act on it, and compare state, widgets, requests and info bars. Project
 * sections have no dialog here: they need a leased controller first, then a host widget. Two plain
 * tests check the text of the list's cards without any page.
 */
#include "../project/project_page_fixture.h"

#include "controller/main/main_controller.h"
#include "controller/setting/global_project_setting_controller.h"
#include "controller/setting/project_setting_controller.h"
#include "page/setting/setting_form.h"
#include "page/setting/setting_tab_bar.h"
#include "page/setting/pre_setting.h"
#include "page/setting/download_setting.h"
#include "page/setting/music_setting.h"
#include "page/setting/project_setting_edit_dialog.h"
#include "page/setting/setting_list_dialog.h"
#include "platform/platform_services.h"
#include "service/project_service.h"
#include "demo_data.h"
#include "support/fake_url_opener.h"
#include "service/write_runner.h"
#include "widget/common_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "support/read_failures.h"
#include "widget/message_dialog.h"
#include "widget/read_failed_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// The demo studio signed in with the shell's permission holder, and the
// events of the preset list counted.
class SettingDialogTest : public ProjectPageFixture
{
protected:
    void SetUp() override
    {
        ProjectPageFixture::SetUp();
        // A fatal failure in the base ends only the base's SetUp, so it has to be asked for here
        // before anything is built on it.
        if (HasFatalFailure())
            return;
        // Noted before emplace, after which contains would answer true either way. TearDown
        // removes the controller only if this fixture brought it in.
        _ownsMain = !Registry::shared().contains<MainController>();
        main = Registry::shared().emplace<MainController>();
        _services = std::make_unique<PlatformServices>();
        auto opener = std::make_unique<FakeUrlOpener>();
        urls = opener.get();
        _services->registerUrlOpener(std::move(opener));
        PlatformServices::setShared(_services.get());
        // Counts into this fixture through the captured this, which is why TearDown takes the
        // listener off before anything else.
        _listener = bus().on(Events::globalSettingUpdated, [this](const QVariant &) { ++updates; });
    }

    // The order matters. Dialogs close while the page and its controllers stand, the hosted
    // section goes before the lease on the controller it was built with, and the shared services
    // pointer is cleared before the services are destroyed.
    void TearDown() override
    {
        bus().off(_listener);
        closeDialogs();
        _sections.reset();
        _settingLease.release();
        if (_ownsMain)
            Registry::shared().remove<MainController>();
        ProjectPageFixture::TearDown();
        PlatformServices::setShared(nullptr);
        _services.reset();
    }

    // Must be called before the dialog under test is opened. It waits for the new permissions to
    // be read, as the old ones would otherwise still decide, and clears the log so that tests
    // count only their own requests.
    void signInAsViewer()
    {
        signIn(openSession(DemoData::studioId, DemoData::viewerId));
        bool read = false;
        main->setPermissions(context(), [&] { read = true; });
        ASSERT_TRUE(waitFor([&] { return read; }));
        requestLog().clear();
    }

    void closeDialogs()
    {
        // TearDown also runs after a SetUp that failed early, when there may be no window yet.
        if (!window)
            return;
        // Closes overlays from the top down. The loop ends when the page has no host or topmost is
        // no longer above zero, so it relies on each close changing what is topmost.
        while (OverlayHost *host = OverlayHost::of(router->currentPage())) {
            if (host->topmost() <= 0)
                break;
            host->close(host->topmost(), {});
        }
        QApplication::processEvents();
    }

    // Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value and do not
    // compile here. The result may be null, so callers check it themselves.
    SettingListDialog *openList()
    {
        SettingListDialog::open(router->currentPage());
        auto *list = window->findChild<SettingListDialog *>();
        EXPECT_NE(list, nullptr);
        if (list) {
            EXPECT_TRUE(waitFor([&] { return !list->isLoading(); }));
        }
        settle();
        return list;
    }

    // Marks the default preset with a star, so that one list comparison covers titles, order and
    // default: "标准套餐（30张）*" is the default, "婚纱全套（60张）" is not.
    static QStringList titlesOf(const SettingListDialog *list)
    {
        QStringList out;
        for (const ProjectSetting &preset : list->presets())
            out << preset.title + (preset.isDefault > 0 ? QStringLiteral("*") : QString());
        return out;
    }

    // The confirmation on top, confirmed.
    void confirmTop()
    {
        // Fails when the top overlay is something other than a message box, for instance when no
        // question was asked. The ASSERT ends only this helper, not the test that calls it.
        auto *dialog = qobject_cast<MessageDialog *>(topDialog(router->currentPage()));
        ASSERT_NE(dialog, nullptr);
        dialog->confirm();
    }

    // The open preset dialog, once its form has loaded.
    ProjectSettingEditDialog *openEditor(const std::optional<ProjectSetting> &preset)
    {
        // Without a preset the editor opens for a new one. As in openList, the result can be null
        // and the caller has to check it.
        ProjectSettingEditDialog::open(router->currentPage(), preset);
        auto *dialog = window->findChild<ProjectSettingEditDialog *>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(waitFor([&] { return dialog->isLoaded(); }));
        }
        settle();
        return dialog;
    }

    // The dialog's tab of that index, shown.
    template <typename Section> static Section *shownTab(ProjectSettingEditDialog *dialog, int tab)
    {
        // The tab is shown before its section is fetched. A section of another type gives null
        // through the cast, so a changed tab order shows up as a failed check in the caller.
        dialog->showTab(tab);
        return qobject_cast<Section *>(dialog->sections().value(tab));
    }

    // The settings controller of an open project page, leased by the test
    // (as the settings pane would) and a host for one section.
    ProjectSettingController *projectSettings(const Project &project)
    {
        openPage(project);
        // The lease is kept in the fixture because the method hands out a bare pointer; held in a
        // local variable, it would end on return.
        _settingLease = Registry::shared().leaseTagged<ProjectSettingController>(
            ProjectSettingController::tagOf(project.id), project.id, 1);
        settle();
        return _settingLease.get();
    }

    template <typename Section> Section *host(SettingStateController *c)
    {
        // A second call destroys the former host together with its section, so pointers from an
        // earlier call must not be used after it.
        _sections = std::make_unique<QWidget>();
        _sections->resize(760, 640);
        auto *layout = new QVBoxLayout(_sections.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *section = new Section(c);
        // The layout gives the section to the host widget, which then owns it; tests do not delete
        // it.
        layout->addWidget(section);
        _sections->show();
        QApplication::processEvents();
        return section;
    }

    Project seeded(qint64 status)
    {
        // Asks the backend for its recent projects and takes the first of type 1 with the wanted
        // status. A failed read counts as an empty list, so it ends in the same test failure and
        // an empty Project.
        const auto recent = call<QList<Project>>([](QObject *c, auto done) { ProjectService().getListByRecent(c, done); });
        for (const Project &p : recent.value.value_or(QList<Project>()))
            if (p.status == status && p.type == 1)
                return p;
        ADD_FAILURE() << "no seeded project of status " << status;
        return {};
    }

    // Under build/test-output/setting/.
    static void shot(QWidget *widget, const QString &name)
    {
        // Rows just shown are laid out first.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        saveShot(widget, QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/setting/") + name + QStringLiteral(".png"));
    }

    MainController *main = nullptr;
    FakeUrlOpener *urls = nullptr;
    // Preset change events since SetUp. It is not reset within a test, so a test with two writes
    // waits for 1 and then for 2.
    int updates = 0;
    // Holds the one section built by host; it must go before _settingLease is released.
    std::unique_ptr<QWidget> _sections;

private:
    std::unique_ptr<PlatformServices> _services;
    Lease<ProjectSettingController> _settingLease;
    bool _ownsMain = false;
    EventBus::ListenerId _listener = 0;
};

// Sets just the two fields that the charge label is tested on; everything else keeps its default.
ProjectSetting settingListPreset(std::optional<qint64> type, std::optional<QString> price)
{
    ProjectSetting preset;
    preset.addServiceType = type;
    preset.addServicePrice = std::move(price);
    return preset;
}

TEST(SettingListLabels, ChargeLabelFollowsTypeAndPriceText)
{
    struct Row
    {
        const char *name;
        std::optional<qint64> type;
        std::optional<QString> price;
        const char *label;
    };
    // Types 1 and 2 decide the label whatever the text says: type 1 is per photo although its text
    // looks like a pack. For type 3 the text decides. "1500.0" is a plain price, an entry with
    // hyphens is a pack, and "1500.0,10-0-9900-…,5-0-800" has both, so it is mixed. No text at all
    // counts as per photo.
    const Row rows[] = {
        {"no extra photos", std::nullopt, QStringLiteral("1500"), ""},
        {"type 1", 1, QStringLiteral("10-0-100-a-0-0-##"), "按张计费"},
        {"type 2", 2, QStringLiteral("1500"), "按套餐计费"},
        {"one plain price", 3, QStringLiteral("1500.0"), "按张计费"},
        {"price then packs", 3, QStringLiteral("1500.0,10-0-9900-精修十张-0-0-##,5-0-800"), "按套餐与单张混合计费"},
        {"packs alone", 3, QStringLiteral("10-0-9900-精修十张-0-0-##,5-0-800"), "按套餐计费"},
        {"no price text", 3, std::nullopt, "按张计费"},
        {"other type", 7, QStringLiteral("3-1-500"), "按套餐计费"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SettingListDialog::chargeLabel(settingListPreset(row.type, row.price)), QString::fromUtf8(row.label))
            << row.name;
}

// Each line is a label and a value joined by "|". The charge line is present only when extra
// photos are allowed, so the first preset gives four lines and the second five; an unset number of
// free photos reads as 0.
TEST(SettingListLabels, CardLinesShowTheSummary)
{
    ProjectSetting plain;
    plain.basicServiceNum = 30;
    plain.statusCapture = 1;
    EXPECT_EQ(SettingListDialog::cardLines(plain),
              (QStringList{"免费可选张数：|30", "允许客户加片：|不允许", "水印：|已关闭", "截图保护：|已开启"}));
    ProjectSetting sold = settingListPreset(3, QStringLiteral("1500.0"));
    sold.watermark = QStringLiteral("https://cdn/image/default_watermark.png");
    EXPECT_EQ(SettingListDialog::cardLines(sold),
              (QStringList{"免费可选张数：|0", "允许客户加片：|允许", "加片计费方式：|按张计费", "水印：|已开启",
                           "截图保护：|已关闭"}));
}

TEST_F(SettingDialogTest, ListShowsThePresetsWithTheDefaultMenuShort)
{
    SettingListDialog *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(titlesOf(list), (QStringList{"标准套餐（30张）*", "婚纱全套（60张）", "精修优选（20张）"}));
    EXPECT_EQ(list->cards().size(), 3);
    // The default preset offers neither "设为默认" nor "删除"; the others offer all three entries.
    EXPECT_EQ(list->menuTexts(list->presets()[0]), QStringList{"编辑"});
    EXPECT_EQ(list->menuTexts(list->presets()[1]), (QStringList{"编辑", "设为默认", "删除"}));
    EXPECT_EQ(requestsTo(QStringLiteral("/project/settings")), 1);
    list->resize(SettingListDialog::kWidth, SettingListDialog::kHeight);
    shot(list->window(), QStringLiteral("preset_list"));
}

// A right click anywhere on a card, its lines of text included, opens the
// card's menu where the pointer is.
TEST_F(SettingDialogTest, ARightClickOnACardOpensItsMenuAtThePointer)
{
    SettingListDialog *list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cards().size(), 3);
    QWidget *card = list->cards()[1];
    const QList<QLabel *> lines = card->findChildren<QLabel *>();
    ASSERT_GE(lines.size(), 2);
    struct Place
    {
        const char *name;
        QWidget *widget;
    };
    for (const Place &place : {Place{"the card's edge", card}, Place{"a line of the card", lines.last()}}) {
        SCOPED_TRACE(place.name);
        // A point near the left edge at half the height, in the widget's own coordinates. It is
        // mapped to the screen to compare with the menu, and to the window for the click.
        const QPoint inside(place.widget == card ? 6 : 8, place.widget->height() / 2);
        const QPoint pointer = place.widget->mapToGlobal(inside);
        // Through the window, as the system's clicks come: a click given
        // to the widget itself would skip the menu request the window makes.
        QWindow *shown = place.widget->window()->windowHandle();
        ASSERT_TRUE(shown);
        QTest::mouseClick(shown, Qt::RightButton, {}, place.widget->mapTo(place.widget->window(), inside));
        MenuFlyout *menu = nullptr;
        ASSERT_TRUE(waitFor([&] {
            menu = window->findChild<MenuFlyout *>();
            return menu && menu->isVisible();
        })) << "no menu after a right click";
        QStringList texts;
        for (QWidget *row : menu->rows())
            if (auto *button = qobject_cast<QAbstractButton *>(row))
                texts << button->text();
        EXPECT_EQ(texts, (QStringList{"编辑", "设为默认", "删除"}));
        const QPoint corner = menu->mapToGlobal(QPoint(0, 0));
        // The distance is the sum of both offsets: a corner 10 to the right and 25 down gives 35
        // and passes, 30 and 15 gives 45 and fails.
        EXPECT_LE((corner - pointer).manhattanLength(), 40) << corner.x() << "," << corner.y();
        // The menu goes; the list stays for the next click.
        OverlayHost *host = OverlayHost::of(list);
        ASSERT_TRUE(host && host->close(host->topmost()));
        // Waits for the old menu to be destroyed, or the next round's findChild could return it in
        // place of the new one.
        ASSERT_TRUE(waitFor([&] { return !window->findChild<MenuFlyout *>(); }));
    }
}

// A click anywhere on a card, on its title, its lines or its edge, opens
// that preset for editing, as "编辑" in its menu does.
TEST_F(SettingDialogTest, AClickOnACardOpensItsPresetForEditing)
{
    SettingListDialog *list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cards().size(), 3);
    QWidget *card = list->cards()[1];
    // A copy, so the comparison below does not depend on what the list holds by then.
    const ProjectSetting preset = list->presets()[1];
    const QList<QLabel *> lines = card->findChildren<QLabel *>();
    ASSERT_GE(lines.size(), 3);
    struct Place
    {
        const char *name;
        QWidget *widget;
    };
    for (const Place &place :
         {Place{"the card's edge", card}, Place{"the title", lines.first()}, Place{"a line of the card", lines.last()}}) {
        SCOPED_TRACE(place.name);
        const QPoint inside(place.widget == card ? 6 : 8, place.widget->height() / 2);
        // Through the window, as the system's clicks come: the window gives
        // the click to what stands at the pointer.
        QWindow *shown = place.widget->window()->windowHandle();
        ASSERT_TRUE(shown);
        QTest::mouseClick(shown, Qt::LeftButton, {}, place.widget->mapTo(place.widget->window(), inside));
        ProjectSettingEditDialog *editor = nullptr;
        ASSERT_TRUE(waitFor([&] {
            editor = window->findChild<ProjectSettingEditDialog *>();
            return editor && editor->isLoaded();
        })) << "no preset editor after a click";
        EXPECT_EQ(editor->nameBox()->text(), preset.title);
        OverlayHost *host = OverlayHost::of(list);
        // Closes this editor by name rather than whatever is topmost. The wait after it keeps the
        // next round from finding the old editor.
        ASSERT_TRUE(host && host->closeDialog(editor));
        ASSERT_TRUE(waitFor([&] { return !window->findChild<ProjectSettingEditDialog *>(); }));
    }
}

TEST_F(SettingDialogTest, SetDefaultAndRemoveConfirmThenReload)
{
    SettingListDialog *list = openList();
    ASSERT_NE(list, nullptr);
    // Taken by value because the reload reorders the list: index 1 holds another preset
    // afterwards, while the request must carry the id of the one that was chosen.
    const ProjectSetting wide = list->presets()[1];
    list->chooseMenu(wide, QStringLiteral("设为默认"));
    confirmTop();
    // The event comes first and the list's reload follows from it, so the titles are compared only
    // after settling.
    ASSERT_TRUE(waitFor([&] { return updates == 1; }));
    settle();
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/settings/default/set"))), "id=" + QByteArray::number(wide.id));
    EXPECT_EQ(titlesOf(list), (QStringList{"婚纱全套（60张）*", "标准套餐（30张）", "精修优选（20张）"}));
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("设置成功|")));

    // The default moves to the front, so index 1 is now the former default, "标准套餐（30张）". Having
    // lost its mark, it can be removed, which leaves two presets.
    const ProjectSetting old = list->presets()[1];
    list->chooseMenu(old, QStringLiteral("删除"));
    confirmTop();
    ASSERT_TRUE(waitFor([&] { return updates == 2; }));
    settle();
    EXPECT_EQ(titlesOf(list), (QStringList{"婚纱全套（60张）*", "精修优选（20张）"}));
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("已删除|")));
    EXPECT_EQ(list->cards().size(), 2);
}

// A list write whose answer is lost after it was carried out is told as of
// unknown outcome and the list is read again: it shows what the backend holds.
TEST_F(SettingDialogTest, ListWritesOfUnknownOutcomeReadTheListAgain)
{
    SettingListDialog *list = openList();
    ASSERT_NE(list, nullptr);
    // Each on the second card of the list as it then stands.
    const struct
    {
        const char *path, *menu, *success;
        QStringList after;
    } writes[] = {
        {"/project/settings/default/set", "设为默认", "设置成功|",
         {"婚纱全套（60张）*", "标准套餐（30张）", "精修优选（20张）"}},
        {"/project/settings/remove", "删除", "已删除|", {"婚纱全套（60张）*", "精修优选（20张）"}},
    };
    // Each write raises one event even though its answer is lost, so the expected count goes to 1
    // and then to 2.
    int expectedUpdates = 0;
    for (const auto &w : writes) {
        SCOPED_TRACE(w.menu);
        warnings.clear();
        // The backend carries the write out and then drops the connection. The client cannot tell
        // this from a write that was not done, so it has to read the list to find out.
        faults().add(QLatin1String(w.path), Fault::afterApplying(Fault::closeConnection()));
        list->chooseMenu(list->presets()[1], QString::fromUtf8(w.menu));
        confirmTop();
        ++expectedUpdates;
        ASSERT_TRUE(waitFor([&] { return updates == expectedUpdates; }));
        ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
        settle();
        EXPECT_EQ(titlesOf(list), w.after);
        EXPECT_EQ(list->cards().size(), w.after.size());
        // The fresh read found it done: settled, told so, no success claimed.
        EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(" / ").toStdString();
        EXPECT_FALSE(takeInfoBars().contains(QString::fromUtf8(w.success)));
    }
}

TEST_F(SettingDialogTest, ListWritesAreRefusedWithoutTheRightAndNothingIsSent)
{
    // Signed in before the list opens. A viewer may still read all three presets; it is the two
    // writes that are refused.
    signInAsViewer();
    SettingListDialog *list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->presets().size(), 3);
    for (const char *action : {"设为默认", "删除"}) {
        list->chooseMenu(list->presets()[1], QString::fromUtf8(action));
        // Checked straight after the choice, without waiting: the refusal must come before any
        // question is put to the user.
        EXPECT_EQ(qobject_cast<MessageDialog *>(topDialog(router->currentPage())), nullptr) << action;
        EXPECT_EQ(takeInfoBars(), QStringList{"抱歉：|" + MainController::noRightText()}) << action;
    }
    // A request sent late would escape the counts below, so posted work is run first.
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/settings/default/set")), 0);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/settings/remove")), 0);
    EXPECT_EQ(updates, 0);
}

TEST_F(SettingDialogTest, ListReloadsOnEveryPresetChangeAndStopsWhenClosed)
{
    SettingListDialog *list = openList();
    ASSERT_NE(list, nullptr);
    // Drops the read made on opening, so that the count of 1 below is the reload alone.
    requestLog().clear();
    bus().emitEvent(Events::globalSettingUpdated);
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/settings")), 1);
    closeDialogs();
    // Objects passed to deleteLater are not destroyed by plain processEvents calls, so the pending
    // deletions are run by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<SettingListDialog *>(), nullptr);
    bus().emitEvent(Events::globalSettingUpdated);
    settle();
    // Still 1: the second event came after the list was gone and must not cause another read.
    EXPECT_EQ(requestsTo(QStringLiteral("/project/settings")), 1);
}

TEST_F(SettingDialogTest, PresetDeliveryTimingRangeAndPassword)
{
    ProjectSettingEditDialog *dialog = openEditor(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    auto *section = shownTab<DownloadSetting>(dialog, 1);
    ASSERT_NE(section, nullptr);
    GlobalProjectSettingController *c = dialog->controller();
    // A reference to the controller's live state, not a copy, so every check below sees the effect
    // of the step before it.
    const SettingState &s = c->state();
    EXPECT_FALSE(s.downEnable);
    EXPECT_EQ(section->negativeTimingBox()->currentText(), QStringLiteral("不允许下载"));
    EXPECT_FALSE(section->showsRow(QStringLiteral("下载范围：")));
    EXPECT_NE(section->findChild<QLabel *>(QStringLiteral("downloadPresetNote")), nullptr);

    // Switching on fills the empty password of a preset.
    section->chooseNegativeTiming(99);
    EXPECT_TRUE(s.downEnable);
    EXPECT_EQ(s.negativeDnWhichStatus, 99);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(s.negativePwd).hasMatch()) << s.negativePwd.toStdString();
    EXPECT_EQ(section->passwordBox()->text(), s.negativePwd);
    EXPECT_FALSE(section->showsRow(QStringLiteral("下载方式：")));
    EXPECT_TRUE(section->showsRow(QStringLiteral("下载范围：")));
    EXPECT_TRUE(section->showsRow(QStringLiteral("打包价：")));

    struct Step
    {
        const char *name;
        std::function<void()> act;
        int timing;
        int range;
    };
    // Steps run in order, each from the state the former one left. Going to range 1 moves timing
    // 99 to 3, but 99 chosen while range 1 is set stays. Ranges 2 and 3 then keep 99, and going
    // back to range 1 gives 3 once more.
    const Step steps[] = {
        {"the picked negatives move 'any time' to 'after submit'", [&] { section->chooseRange(1); }, 3, 1},
        {"'any time' with the picked negatives is taken as it is", [&] { section->chooseNegativeTiming(99); }, 99, 1},
        {"all negatives keep the timing", [&] { section->chooseRange(2); }, 99, 2},
        {"per photo", [&] { section->chooseRange(3); }, 99, 3},
        {"the picked negatives again", [&] { section->chooseRange(1); }, 3, 1},
    };
    // State and boxes are both compared, as a timing moved by the controller must also show in the
    // timing box.
    for (const Step &step : steps) {
        step.act();
        EXPECT_EQ(s.negativeDnWhichStatus, step.timing) << step.name;
        EXPECT_EQ(s.negativeDnLimit, step.range) << step.name;
        EXPECT_EQ(section->negativeTimingBox()->currentData().toInt(), step.timing) << step.name;
        EXPECT_EQ(section->rangeBox()->currentData().toInt(), step.range) << step.name;
    }

    section->chooseRange(3);
    EXPECT_TRUE(section->showsRow(QStringLiteral("免费张数：")));
    EXPECT_TRUE(section->showsRow(QStringLiteral("照片单价：")));
    EXPECT_FALSE(section->showsRow(QStringLiteral("打包价：")));
    // Timing 0 switches downloads off and 5 switches them on again. The range of 3 and the
    // password must survive that, so a new password is made only where there is none.
    const QString password = s.negativePwd;
    section->chooseNegativeTiming(0);
    EXPECT_FALSE(s.downEnable);
    EXPECT_FALSE(section->showsRow(QStringLiteral("下载范围：")));
    section->chooseNegativeTiming(5);
    EXPECT_EQ(s.negativeDnLimit, 3);
    EXPECT_EQ(s.negativePwd, password);
    EXPECT_EQ(s.negativeDnWay, 2);
    shot(dialog->window(), QStringLiteral("preset_delivery"));
}

TEST_F(SettingDialogTest, ProjectDeliveryShareLinkAndWays)
{
    // Unlike a preset, a project starts with the share link rows, offers a choice of download way,
    // and gets no password when downloads are switched on.
    ProjectSettingController *c = projectSettings(makeProject(Kind::standard));
    ASSERT_NE(c, nullptr);
    auto *section = host<DownloadSetting>(c);
    const SettingState &s = c->state();
    section->chooseNegativeTiming(5);
    EXPECT_TRUE(s.downEnable);
    EXPECT_TRUE(s.negativePwd.isEmpty()) << "a project's password is only made on request";
    EXPECT_TRUE(c->isSettingChanged());
    EXPECT_TRUE(section->showsRow(QStringLiteral("下载方式：")));
    EXPECT_TRUE(section->showsRow(QStringLiteral("分享链接：")));
    EXPECT_FALSE(section->showsRow(QStringLiteral("下载范围：")));
    EXPECT_FALSE(section->showsRow(QStringLiteral("网盘厂商：")));

    struct Paste
    {
        const char *text;
        const char *url;
        const char *code;
        const char *vendor;
    };
    // The link and the code are cut out of the pasted text. The first row ends the code at the
    // space after "abcdef12"; the second has no label before its link and a plain colon after
    // "提取码". A pan.baidu.com link names its vendor, while the other host falls under "其他网盘".
    const Paste pastes[] = {
        {"链接：https://pan.baidu.com/s/1AbC-d_E 提取码：abcdef12 复制这段内容后打开App", "https://pan.baidu.com/s/1AbC-d_E",
         "abcdef12", "百度网盘"},
        {"https://www.aliyundrive.com/s/xYz9 提取码: 7788", "https://www.aliyundrive.com/s/xYz9", "7788", "其他网盘"},
    };
    for (const Paste &paste : pastes) {
        section->shareBox()->setPlainText(QString::fromUtf8(paste.text));
        EXPECT_EQ(s.negativeDnUrl, QString::fromUtf8(paste.url));
        EXPECT_EQ(s.negativePwd, QString::fromUtf8(paste.code)) << "a recognised code is kept whole";
        EXPECT_EQ(section->codeBox()->text(), QString::fromUtf8(paste.code));
        EXPECT_EQ(section->linkBox()->text(), QString::fromUtf8(paste.url));
        EXPECT_EQ(section->vendorBox()->currentText(), QString::fromUtf8(paste.vendor));
        // Vendor and code come from the pasted text, so neither can be changed by hand.
        EXPECT_FALSE(section->vendorBox()->isEnabled());
        EXPECT_TRUE(section->codeBox()->edit()->isReadOnly());
        EXPECT_TRUE(section->showsRow(QStringLiteral("网盘厂商：")));
    }
    EXPECT_TRUE(takeInfoBars().isEmpty());
    shot(_sections.get(), QStringLiteral("project_delivery_netdisk"));

    // Text without a link has to clear the link left by the paste before and hide the vendor row
    // again, and the user is told that no link was found.
    section->shareBox()->setPlainText(QStringLiteral("提取码：7788"));
    EXPECT_EQ(awaitInfoBars(), QStringList{"未识别到有效的网盘链接|"});
    EXPECT_TRUE(s.negativeDnUrl.isEmpty());
    EXPECT_EQ(s.negativePwd, QStringLiteral("7788"));
    EXPECT_FALSE(section->showsRow(QStringLiteral("网盘厂商：")));

    // The second way swaps the share link rows for range and password, the rows a preset shows
    // from the start.
    section->chooseWay(2);
    EXPECT_EQ(s.negativeDnWay, 2);
    EXPECT_FALSE(section->showsRow(QStringLiteral("分享链接：")));
    EXPECT_TRUE(section->showsRow(QStringLiteral("下载范围：")));
    EXPECT_TRUE(section->showsRow(QStringLiteral("下载密码：")));
    section->randomButton()->click();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(s.negativePwd).hasMatch());

    // Typing goes into the state and the box keeps its focus and cursor.
    QLineEdit *fee = section->finalPriceBox()->edit();
    fee->setFocus();
    // Keys are sent one by one, and each goes through the state. If the section wrote the text
    // back or rebuilt the box, focus would be lost or the cursor would leave position 5, the end
    // of "19.99".
    QTest::keyClicks(fee, QStringLiteral("19.99"));
    EXPECT_EQ(s.finalPrice, QStringLiteral("19.99"));
    EXPECT_TRUE(fee->hasFocus());
    EXPECT_EQ(fee->cursorPosition(), 5);
    QTest::keyClicks(fee, QStringLiteral("x"));
    EXPECT_EQ(s.finalPrice, QStringLiteral("19.99")) << "only digits and points pass";
    shot(_sections.get(), QStringLiteral("project_delivery_direct"));
    // None of the edits above may save by itself; they stay in the state.
    EXPECT_EQ(requestsTo(QStringLiteral("/project/setting/save")), 0);
}

TEST_F(SettingDialogTest, MusicSwitchRowsAndPlay)
{
    ProjectSettingEditDialog *dialog = openEditor(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    auto *music = shownTab<MusicSetting>(dialog, 4);
    ASSERT_NE(music, nullptr);
    const SettingState &s = dialog->controller()->state();
    // Two songs are needed, as one is chosen while the other is played.
    ASSERT_GE(s.musicList.size(), 2);
    EXPECT_FALSE(music->showsList());
    // Off, the switch row keeps its place at the top of the tab.
    QApplication::processEvents();
    ASSERT_TRUE(music->musicSwitch()->isVisible());
    // Kept to compare with the position once the list appears below: the row must not jump when
    // the switch is turned.
    const int switchTop = music->musicSwitch()->mapTo(music, QPoint(0, 0)).y();
    EXPECT_LT(switchTop, 60) << "the row floats " << switchTop << " px down a tab " << music->height() << " high";
    music->switchMusic(true);
    QApplication::processEvents();
    EXPECT_EQ(music->musicSwitch()->mapTo(music, QPoint(0, 0)).y(), switchTop) << "the row stays where it was";
    EXPECT_TRUE(music->showsList());
    EXPECT_EQ(music->rows().size(), s.musicList.size());
    music->chooseSong(1);
    ASSERT_TRUE(s.selectedMusic);
    EXPECT_EQ(s.selectedMusic->id, s.musicList[1].id);
    EXPECT_TRUE(music->rows()[1]->property("chosen").toBool());
    // Plays row 0 while row 1 is chosen, so a play button that also chose its song would be
    // noticed.
    music->rows()[0]->findChild<QToolButton *>(QStringLiteral("musicPlayButton"))->click();
    ASSERT_EQ(urls->opened().size(), 1);
    EXPECT_EQ(urls->opened()[0].toString(), s.musicList[0].url);
    EXPECT_EQ(s.selectedMusic->id, s.musicList[1].id) << "playing does not choose";
    shot(dialog->window(), QStringLiteral("preset_music"));
    // Off and on again brings the list back but not the choice, both in the state and in the row's
    // "chosen" property.
    music->switchMusic(false);
    music->switchMusic(true);
    EXPECT_FALSE(s.selectedMusic) << "the switch drops the choice";
    EXPECT_FALSE(music->rows()[1]->property("chosen").toBool());
}

// Songs that could not be read are no empty list: the music tab shows the
// failure with its reason and "重新加载"; a failed read after the songs came
// keeps them and the song chosen.
TEST_F(SettingDialogTest, SongsThatFailToLoadShowTheFailureAndAFailedReloadKeepsThem)
{
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        // Queued before the editor opens, because opening it starts the first read of the songs.
        faults().add(QStringLiteral("/music/list"), f.fault);
        ProjectSettingEditDialog *dialog = openEditor(std::nullopt);
        ASSERT_NE(dialog, nullptr);
        auto *music = shownTab<MusicSetting>(dialog, 4);
        ASSERT_NE(music, nullptr);
        SettingStateController *c = dialog->controller();
        ASSERT_TRUE(waitFor([&] { return c->musicFailed(); }));
        EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("失败：|") + f.reason});
        // With the switch off the tab shows no list, so the failure can be looked for in its place
        // only after switching on.
        music->switchMusic(true);
        QApplication::processEvents();
        auto *failed = music->findChild<ReadFailedView *>();
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(failed->isVisible());
        EXPECT_EQ(failed->reason(), f.reason);
        EXPECT_FALSE(music->showsList());
        shot(dialog->window(), QStringLiteral("preset_music_failed_") + QLatin1String(f.how));

        failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
        ASSERT_TRUE(waitFor([&] { return !c->musicFailed() && music->rows().size() >= 2; }));
        EXPECT_TRUE(music->showsList());
        EXPECT_FALSE(failed->isVisible());

        music->chooseSong(1);
        // The id is copied before the reload, so the later comparison does not rest on the list
        // being read again.
        const qint64 chosen = c->state().musicList[1].id;
        faults().add(QStringLiteral("/music/list"), f.fault);
        c->loadMusicList();
        // The retry above had cleared musicFailed, so this waits for the new failure and cannot
        // pass on the first one.
        ASSERT_TRUE(waitFor([&] { return c->musicFailed(); }));
        EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("失败：|") + f.reason});
        EXPECT_TRUE(music->showsList());
        EXPECT_FALSE(failed->isVisible());
        EXPECT_GE(music->rows().size(), 2);
        ASSERT_TRUE(c->state().selectedMusic);
        EXPECT_EQ(c->state().selectedMusic->id, chosen);
        EXPECT_TRUE(music->rows()[1]->property("chosen").toBool());
        // The next kind of failure opens an editor of its own, and findChild must not return this
        // one.
        closeDialogs();
        settle();
    }
}

TEST_F(SettingDialogTest, MusicOnASubmittedProjectKeepsOnlyTheRows)
{
    // A project of status 3 is expected to be locked; the next check makes sure of it before the
    // test relies on it.
    ProjectSettingController *c = projectSettings(seeded(3));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->isLocked());
    // The songs come with a later answer, and chooseSong(0) needs the first of them.
    ASSERT_TRUE(waitFor([&] { return !c->state().musicList.isEmpty(); }));
    auto *music = host<MusicSetting>(c);
    const bool was = c->state().musicCheck;
    EXPECT_FALSE(music->musicSwitch()->isEnabled());
    // Asks for the opposite of the present value, so a switch that gave way would be noticed
    // whichever way the seeded project starts.
    music->switchMusic(!was);
    EXPECT_EQ(c->state().musicCheck, was);
    EXPECT_FALSE(c->isSettingChanged());
    // The lock covers the switch but not the rows: a song can still be picked, and the pick counts
    // as an unsaved change.
    music->chooseSong(0);
    ASSERT_TRUE(c->state().selectedMusic);
    EXPECT_TRUE(c->isSettingChanged());
    shot(_sections.get(), QStringLiteral("project_music_locked"));
}

TEST_F(SettingDialogTest, PresetDialogOpensEmptyThenLoadsAndGoesWithItsController)
{
    const DialogHandle handle = ProjectSettingEditDialog::open(router->currentPage(), std::nullopt);
    auto *dialog = window->findChild<ProjectSettingEditDialog *>();
    ASSERT_NE(dialog, nullptr);
    // Checked before any events are run, while the form's configuration cannot have been handled
    // yet.
    EXPECT_FALSE(dialog->isLoaded());
    // The height is 85 percent of the window's, cut to a whole number: a window 801 high gives
    // 680.
    EXPECT_EQ(dialog->size(), QSize(760, int(window->height() * 0.85)));
    auto *frame = qobject_cast<CommonDialog *>(handle.dialog());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("新建预设"));
    // A QPointer becomes null when its object is destroyed, which is how the end of the test sees
    // that the controller went with its dialog.
    QPointer<GlobalProjectSettingController> c = Registry::shared().find<GlobalProjectSettingController>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c.data(), dialog->controller());
    ASSERT_TRUE(waitFor([&] { return dialog->isLoaded(); }));
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/settings/configs")), 1);
    EXPECT_EQ(dialog->tabBar()->labels(), ProjectSettingEditDialog::tabTitles());
    EXPECT_EQ(dialog->tabBar()->current(), 0);
    EXPECT_EQ(dialog->nameBox()->edit()->maxLength(), 30);
    EXPECT_EQ(dialog->nameBox()->edit()->placeholderText(), QStringLiteral("请输入预设名称"));
    shot(dialog->window(), QStringLiteral("preset_dialog"));
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(Registry::shared().find<GlobalProjectSettingController>(), nullptr);
}

TEST_F(SettingDialogTest, PresetDialogSavesAndTheListShowsIt)
{
    SettingListDialog *list = openList();
    ASSERT_NE(list, nullptr);
    const ProjectSetting wide = list->presets()[1];
    list->openEditor(wide);
    auto *dialog = window->findChild<ProjectSettingEditDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->isLoaded(); }));
    EXPECT_EQ(dialog->nameBox()->text(), wide.title);
    dialog->nameBox()->edit()->selectAll();
    // Replaces the whole name, because the text was selected first; without that, the new words
    // would join the old title.
    dialog->nameBox()->edit()->insert(QStringLiteral("婚纱全套（改）"));
    requestLog().clear();
    QPointer<ProjectSettingEditDialog> alive(dialog);
    dialog->saveButton()->click();
    // A successful save closes the editor by itself, so its destruction is the sign that the save
    // is over.
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
    settle();
    const LoggedRequest sent = lastRequest(QStringLiteral("/project/settings/save/v2"));
    const auto body = nlohmann::ordered_json::parse(sent.body.toStdString(), nullptr, false);
    // The id goes along with the new title, so the backend changes this preset and does not add
    // another. That is why the list below still has three titles in the same order.
    EXPECT_EQ(body.value("id", Json()), Json(wide.id));
    EXPECT_EQ(body.value("title", Json()), Json("婚纱全套（改）"));
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("已保存|")));
    EXPECT_EQ(titlesOf(list), (QStringList{"标准套餐（30张）*", "婚纱全套（改）", "精修优选（20张）"}));
    EXPECT_EQ(Registry::shared().find<GlobalProjectSettingController>(), nullptr);
}

// Closing the preset editor with edits not saved asks first: "取消" keeps
// the dialog and what was typed; confirming closes it. Unchanged, or once
// saved, it closes at once. Esc goes the way of the close buttons.
TEST_F(SettingDialogTest, PresetDialogAsksBeforeDroppingUnsavedEdits)
{
    struct Row
    {
        const char *name;
        bool edit;
        bool escape;
    };
    for (const Row &row : {Row{"unchanged, the close button", false, false}, Row{"unchanged, Esc", false, true},
                           Row{"edited, the close button", true, false}, Row{"edited, Esc", true, true}}) {
        SCOPED_TRACE(row.name);
        ProjectSettingEditDialog *dialog = openEditor(std::nullopt);
        ASSERT_NE(dialog, nullptr);
        QPointer<ProjectSettingEditDialog> alive(dialog);
        CommonDialog *frame = nullptr;
        // The close button belongs to the frame around the editor, which is found by walking up
        // the parents.
        for (QWidget *w = dialog->parentWidget(); w && !frame; w = w->parentWidget())
            frame = qobject_cast<CommonDialog *>(w);
        ASSERT_NE(frame, nullptr);
        if (row.edit) {
            dialog->nameBox()->edit()->setFocus();
            dialog->nameBox()->edit()->insert(QStringLiteral("夜景"));
        }
        const auto pressClose = [&] {
            // Esc goes to the widget that has the focus, as a real key press would, and to the
            // frame when nothing has it. In the edited row that is the name box.
            if (row.escape)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key_Escape);
            else
                QTest::mouseClick(frame->titleBar()->closeButton(), Qt::LeftButton);
            QApplication::processEvents();
        };
        pressClose();
        // An unchanged editor is gone after one press; there is no question to answer, so the row
        // ends here.
        if (!row.edit) {
            ASSERT_TRUE(waitFor([&] { return alive.isNull(); })) << "an unchanged preset closes at once";
            continue;
        }
        auto *question = qobject_cast<MessageDialog *>(topDialog(router->currentPage()));
        ASSERT_NE(question, nullptr) << "closed without asking";
        QStringList texts;
        for (QLabel *label : question->findChildren<QLabel *>())
            if (label->isVisible())
                texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("确定放弃未保存的修改吗？"))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(question->cancelButton()->text(), QStringLiteral("取消"));
        // Cancelling closes the question alone. The second press must ask again, which shows that
        // the edit still counts as unsaved.
        question->cancel();
        settle();
        ASSERT_TRUE(alive);
        EXPECT_EQ(dialog->nameBox()->text(), QStringLiteral("夜景"));
        pressClose();
        question = qobject_cast<MessageDialog *>(topDialog(router->currentPage()));
        ASSERT_NE(question, nullptr);
        question->confirm();
        ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
    }
}

TEST_F(SettingDialogTest, PresetDialogRefusalsKeepItOpenAndSendNothing)
{
    SettingListDialog *list = openList();
    ASSERT_NE(list, nullptr);
    list->newButton()->click();
    auto *dialog = window->findChild<ProjectSettingEditDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->isLoaded(); }));
    requestLog().clear();
    // Tab 1 is chosen on purpose: a refusal that jumped to the first tab would go unnoticed from
    // tab 0. The name of a new preset is empty, which is what gets refused.
    dialog->showTab(1);
    dialog->saveButton()->click();
    settle();
    QStringList bars = takeInfoBars();
    EXPECT_EQ(bars, QStringList{"请填写预设名称|"});
    EXPECT_EQ(dialog->tabBar()->current(), 1) << "a refusal leaves the tab where the user was";
    EXPECT_EQ(requestsTo(QStringLiteral("/project/settings/save/v2")), 0);
    EXPECT_NE(window->findChild<ProjectSettingEditDialog *>(), nullptr);
}

TEST_F(SettingDialogTest, PresetDialogClosedMidSaveHearsNothingMore)
{
    ProjectSettingEditDialog *dialog = openEditor(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    dialog->nameBox()->edit()->insert(QStringLiteral("夜景预设"));
    CommonDialog *frame = nullptr;
    for (QWidget *w = dialog->parentWidget(); w && !frame; w = w->parentWidget())
        frame = qobject_cast<CommonDialog *>(w);
    ASSERT_NE(frame, nullptr);
    // Holds the answer back for 400 ms, long enough to close the dialog while the save is under
    // way.
    faults().add(QStringLiteral("/project/settings/save/v2"), Fault::delay(400));
    requestLog().clear();
    dialog->saveButton()->click();
    // Closes only once the request has arrived, as otherwise the test could end up closing before
    // anything was sent.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/settings/save/v2")) == 1; }));
    QPointer<GlobalProjectSettingController> c = dialog->controller();
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c.isNull());
    // Longer than the delay of 400 ms, so the answer has come back with 300 ms to spare before the
    // checks.
    test::letTimersPass(700);
    settle();
    // The save lives on without its dialog: once it has ended, the preset
    // lists read again (its touched event), and nothing else answers.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/settings/save/v2")), 1);
    EXPECT_EQ(topDialog(router->currentPage()), nullptr) << "no indicator is left open";
}

TEST_F(SettingDialogTest, SettingsDialogButtonOpensTheList)
{
    auto *pre = new PreSetting(router->currentPage());
    ASSERT_EQ(pre->buttons().size(), 3);
    // The first of the three buttons must open the same list that openList opens directly.
    pre->buttons()[0]->click();
    auto *list = window->findChild<SettingListDialog *>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(waitFor([&] { return !list->isLoading(); }));
    EXPECT_EQ(list->presets().size(), 3);
}

} // namespace
} // namespace vantrel::standin
