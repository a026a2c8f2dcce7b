#include "project_page_fixture.h"

#include "page/project/project_edit_dialog.h"
#include "page/project/project_title_bar.h"
#include "widget/pane/my_navigation_pane.h"
#include "platform/key_value_store.h"
#include "widget/message_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

using ProjectPageTest = ProjectPageFixture;

// The pane's selectable entries as drawn, in order.
QStringList pagePaneTitles(ProjectPage *page)
{
    // The title comes from a property of the entry widget and not from a label, so it can be read
    // whatever the pane's display mode draws. An index without a view, or whose view holds no
    // entry widget, is skipped.
    QStringList titles;
    for (int index : page->pane()->indexes())
        if (QWidget *view = page->pane()->viewAt(index))
            if (auto *content = view->findChild<QWidget *>(QStringLiteral("projectPaneEntry")))
                titles.append(content->property("entryTitle").toString());
    return titles;
}

// The texts of the labels with this object name in the pane.
QStringList pagePaneTexts(ProjectPage *page, const QString &objectName)
{
    // isVisibleTo(page) asks whether the label would show if the page did, so labels hidden
    // themselves or under a hidden parent inside the page are left out. The texts keep the order
    // of the child search, which the list comparisons rely on.
    QStringList out;
    for (auto *label : page->pane()->findChildren<QLabel *>(objectName))
        if (label->isVisibleTo(page))
            out.append(label->text());
    return out;
}

QStringList pageGroupTitles(ProjectPage *page)
{
    return pagePaneTexts(page, QStringLiteral("paneGroupTitle"));
}

// The pane's shown control of this name (views of earlier builds are hidden
// until they go).
template <typename T = QWidget>
T *pageShown(ProjectPage *page, const QString &objectName)
{
    // The first visible match wins. Null means no such control is shown, and tests use that result
    // to check that a button or chip is gone.
    for (T *child : page->pane()->findChildren<T *>(objectName))
        if (child->isVisibleTo(page))
            return child;
    return nullptr;
}

QString pageContentTitle(ProjectPage *page)
{
    // The open entry is told by the accessible name of the hosted content, so no content class has
    // to be known here. A page without content gives an empty string, which no expected title
    // equals.
    QWidget *content = page->content();
    if (!content)
        return {};
    return content->accessibleName();
}

void pagePressConfirm(QWidget *dialog)
{
    // The argument may be a frame around the MessageDialog or the MessageDialog itself. findChild
    // looks at descendants only, so the second case needs the cast below. Null passes through both
    // steps and ends at the assertion.
    auto *message = dialog ? dialog->findChild<MessageDialog *>() : nullptr;
    if (!message)
        message = qobject_cast<MessageDialog *>(dialog);
    // A failed assertion leaves only this helper, before the null pointer is used; the calling
    // test goes on to its next line.
    ASSERT_TRUE(message);
    message->confirmButton()->click();
}

TEST_F(ProjectPageTest, EntriesFollowTheKindOfProject)
{
    // The order is checked as well as the set. Indexes used further down follow from it: "选片设置" is
    // 3 here and 4 once "预告片" stands in front.
    const QStringList standard = {"全部底片", "已选照片", "精修片", "选片设置", "交付设置", "标签备注", "安全设置", "背景音乐"};
    struct Case
    {
        const char *name;
        Kind kind;
        QStringList entries;
        // The text on the title bar. A project inside a group has the group's title in front of
        // its own.
        QString title;
        bool fastBadge;
        bool localSelect;
        // Whether the pane offers to add a trailer: not for a project that has one, and not for a
        // fast one.
        bool addTrailer;
    };
    const QList<Case> cases = {
        {"standard", Kind::standard, standard, "婚纱照", false, true, true},
        {"with trailer", Kind::trailer, QStringList{"预告片"} + standard, "婚纱照", false, true, false},
        {"fast", Kind::fast, {"全部照片", "已选照片", "选片设置", "标签备注", "安全设置", "背景音乐"}, "婚纱照", true, false, false},
        {"member", Kind::member, standard, "毕业季  /  婚纱照", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Project project = makeProject(c.kind);
        ProjectPage *page = openPage(project);
        ASSERT_TRUE(page);
        EXPECT_EQ(pagePaneTitles(page), c.entries);
        EXPECT_EQ(pageContentTitle(page), c.entries.first()) << "opens on position 0";
        EXPECT_EQ(pageGroupTitles(page), (QStringList{"项目文件夹", "项目设置"}));
        EXPECT_EQ(page->titleBar()->titleButton()->text(), c.title);
        EXPECT_EQ(page->titleBar()->fastBadge()->isVisibleTo(page), c.fastBadge);
        EXPECT_EQ(page->titleBar()->localSelectButton()->isVisibleTo(page), c.localSelect);
        EXPECT_EQ(pageShown(page, QStringLiteral("addTrailerButton")) != nullptr, c.addTrailer);
        EXPECT_EQ(page->titleBar()->height(), TitleBar::kHeight);
        EXPECT_EQ(page->titleBar()->slider()->width(), TitleBar::kSliderWidth);
        if (c.kind == Kind::fast)
            savePng(window.get(), QStringLiteral("project_page_fast_1318x720"));
        if (c.kind == Kind::trailer) {
            savePng(window.get(), QStringLiteral("project_page_trailer_1318x720"));
            // Only this case is also pictured at the larger size. Events are processed so that the
            // layout has followed the resize, and the old size is put back for the cases after it.
            window->resize(1920, 1080);
            QApplication::processEvents();
            savePng(window.get(), QStringLiteral("project_page_trailer_1920x1080"));
            window->resize(1318, 720);
        }
        // Pops the page and runs its deferred deletion, so the next case starts from the home page
        // with no earlier project page alive.
        closePage();
    }
}

TEST(ProjectPageRules, ChipsAndCounts)
{
    struct Case
    {
        const char *name;
        qint64 selected;
        qint64 status;
        // No value and zero differ: without a value there is no badge, while 0 gives "免费可选0张".
        std::optional<qint64> free;
        qint64 downEnable;
        QString pendingBadge;
        QString freeBadge;
        QString downBadge;
    };
    // The pending badge needs picks and a status before submission: 3 picks at status 2 give
    // "待提交", the same 3 at status 3 give none, and neither do 0 picks at status 1.
    const QList<Case> cases = {
        {"picked, not submitted", 3, 2, 12, 0, "待提交", "免费可选12张", "未开放底片下载"},
        {"submitted", 3, 3, 0, 1, "", "免费可选0张", ""},
        {"nothing picked", 0, 1, std::nullopt, 1, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.draftPhotoSelectCount = c.selected;
        project.draftPhotoCount = 40;
        project.status = c.status;
        project.basicServiceNum = c.free;
        project.downEnable = c.downEnable;
        // The record is neither fast nor given a trailer, so the standard order applies: 1 is
        // "已选照片", 3 "选片设置", 4 "交付设置" and 5 "标签备注".
        const QList<ProjectPage::Entry> entries = ProjectPage::entriesOf(project);
        EXPECT_EQ(entries[0].count, 40);
        EXPECT_EQ(entries[1].badge, c.pendingBadge);
        // The flag lets a badge stay on the narrow pane. It has to be off when there is no badge
        // text.
        EXPECT_EQ(entries[1].badgeWhenCompact, !c.pendingBadge.isEmpty());
        EXPECT_EQ(entries[3].badge, c.freeBadge);
        EXPECT_EQ(entries[4].badge, c.downBadge);
        // Tabs count from 0 at the first settings entry. That is entry 3 here, so entry 5 gives 5
        // - 3 = 2.
        EXPECT_EQ(entries[5].tab, 2) << "标签备注 is the third settings tab";
    }
}

TEST_F(ProjectPageTest, CompactPaneShowsGlyphsAndThePendingBadgeOnly)
{
    // A record with picks waiting; its reads fail, so the page keeps it.
    Project project = makeProject(Kind::standard);
    project.draftPhotoSelectCount = 2;
    project.draftPhotoCount = 9;
    project.status = 2;
    project.basicServiceNum = 12;
    // Added after makeProject, which ends with a read of the project itself: a failed answer there
    // would have left an empty record.
    faults().add(QStringLiteral("/project/info"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("忙")), 10);

    ProjectPage *page = openPage(project);
    // Only the three photo entries carry a count: 9 in all, 2 picked and 0 retouched. The settings
    // entries have none.
    EXPECT_EQ(pagePaneTexts(page, QStringLiteral("entryCount")), (QStringList{"9", "2", "0"}));
    EXPECT_EQ(pagePaneTexts(page, QStringLiteral("entryBadge")), (QStringList{"待提交", "免费可选12张", "未开放底片下载"}));
    closePage();

    // Stored while no project page is open, so that the next page is built with the drawer closed.
    store().setValue(StoredKeys::isProjectDrawerOpen, false);
    page = openPage(project);
    EXPECT_EQ(page->pane()->displayMode(), MyNavigationPane::DisplayMode::compact);
    EXPECT_TRUE(pagePaneTexts(page, QStringLiteral("entryCount")).isEmpty());
    EXPECT_TRUE(pagePaneTexts(page, QStringLiteral("entryTitle")).isEmpty());
    // Of the three badges seen on the wide pane, only the one marked badgeWhenCompact is left.
    EXPECT_EQ(pagePaneTexts(page, QStringLiteral("entryBadge")), QStringList{"待提交"});
    EXPECT_EQ(pageGroupTitles(page), QStringList()) << "a compact pane has no header texts";
    EXPECT_FALSE(page->titleBar()->showsDrawerOpen());
    savePng(window.get(), QStringLiteral("project_page_compact_1318x720"));
    window->resize(1920, 1080);
    QApplication::processEvents();
    savePng(window.get(), QStringLiteral("project_page_compact_1920x1080"));
}

TEST_F(ProjectPageTest, SelectedCountIsInTheAccentColour)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openPage(project);
    // Index 1 is "已选照片" for a project without a trailer.
    page->controller()->changeIndex(1);
    QStringList lit;
    // The accent is a property on the count label, while the title sits on its parent, the entry
    // widget. Hidden labels are passed over so that earlier builds of the pane do not count.
    for (auto *count : page->pane()->findChildren<QLabel *>(QStringLiteral("entryCount")))
        if (count->property("accent").toBool() && count->isVisibleTo(page))
            lit.append(count->parentWidget()->property("entryTitle").toString());
    // What matters is which entries are lit, not how many labels say so.
    lit.removeDuplicates();
    EXPECT_EQ(lit, QStringList{"已选照片"});
}

TEST_F(ProjectPageTest, TrailerAddedFromASettingsEntrySelectsTheTrailer)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openPage(project);
    // Starts away from index 0 on purpose. After the trailer is added, index 3 would be "精修片", so
    // ending on 0 shows that the selection was moved and not merely kept.
    page->controller()->changeIndex(3);
    EXPECT_EQ(pageContentTitle(page), QStringLiteral("选片设置"));
    auto *add = pageShown<QAbstractButton>(page, QStringLiteral("addTrailerButton"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->toolTip(), QStringLiteral("添加预告栏目"));
    add->click();
    QWidget *confirm = topDialog(page);
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->findChild<QLabel *>(QStringLiteral("trailerDetails")));
    pagePressConfirm(confirm);
    // First waits for the controller's record to change, then lets the requests go quiet, so that
    // the log and the rebuilt pane are looked at in their final state.
    ASSERT_TRUE(waitFor([&] { return page->controller()->project().hasTrailer > 0; }));
    settle();
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/project/trailer/add"))), "id=" + QByteArray::number(project.id));
    EXPECT_EQ(page->controller()->index(), 0);
    EXPECT_EQ(pageContentTitle(page), QStringLiteral("预告片"));
    EXPECT_EQ(pagePaneTitles(page).first(), QStringLiteral("预告片"));
    EXPECT_FALSE(pageShown(page, QStringLiteral("addTrailerButton")));
    EXPECT_FALSE(topDialog(page)) << "the loading dialog has closed";
    // A bar reads as title, "|" and content; nothing after the "|" means that the bar has no
    // content.
    EXPECT_EQ(awaitInfoBars(), QStringList{"已开启|"});
}

TEST_F(ProjectPageTest, TrailerAnswerAfterClosingShowsNothing)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openPage(project);
    faults().add(QStringLiteral("/project/trailer/add"), Fault::silence());
    pageShown<QAbstractButton>(page, QStringLiteral("addTrailerButton"))->click();
    pagePressConfirm(topDialog(page));
    // The page may close only once the request is on its way. Closed earlier, there would be no
    // outstanding answer to test.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/trailer/add")) == 1; }));
    closePage();
    // Gives a late bar time to appear. The bars are then taken once, without awaitInfoBars, which
    // would wait its full time for something that must not come.
    test::letTimersPass(300);
    EXPECT_TRUE(takeInfoBars().isEmpty());
}

TEST_F(ProjectPageTest, ClosingLeavesNothingTaggedAndAnnouncesThePage)
{
    const Project project = makeProject(Kind::trailer);
    QVariantList opened;
    // Subscribed before the page opens, because the first event, true, belongs to the opening. The
    // handler writes into a local list and is taken off by this id.
    const auto id = bus().on(Events::projectDetailPageOpen, [&](const QVariant &v) { opened.append(v); });
    openPage(project);
    EXPECT_TRUE(controllerOf(project.id));
    // The page's controller and that of the trailers tab it opens on.
    EXPECT_EQ(Registry::shared().count(), registered + 2);
    // closePage also runs the deferred deletion, so the registry can be compared with its starting
    // count straight away.
    closePage();
    EXPECT_FALSE(controllerOf(project.id));
    EXPECT_EQ(Registry::shared().count(), registered);
    EXPECT_EQ(opened, (QVariantList{true, false}));
    bus().off(id);

    // Opening it again starts afresh.
    ProjectPage *again = openPage(project);
    // The project's id has to lead to the new page's controller, and the selection starts at 0
    // again.
    EXPECT_EQ(again->controller(), controllerOf(project.id));
    EXPECT_EQ(again->controller()->index(), 0);
}

TEST_F(ProjectPageTest, UnsavedChipGoesToTheFirstSettingsEntryWithoutATabEvent)
{
    const Project project = makeProject(Kind::trailer);
    ProjectPage *page = openPage(project);
    QVariantList tabs;
    const auto id = bus().on(Events::projectSettingTabChanged, [&](const QVariant &v) { tabs.append(v); });
    EXPECT_FALSE(pageShown(page, QStringLiteral("unsavedChip")));
    page->controller()->setSettingChanged(true);
    auto *chip = pageShown<QAbstractButton>(page, QStringLiteral("unsavedChip"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("设置尚未保存"));
    chip->click();
    // With "预告片" in front, the first settings entry is 4 and not 3.
    EXPECT_EQ(page->controller()->index(), 4);
    EXPECT_EQ(pageContentTitle(page), QStringLiteral("选片设置"));
    EXPECT_EQ(page->content()->property("tab").toInt(), 0);
    // Leaves time for an event sent with a delay, so that the empty list below means something.
    test::letTimersPass(400);
    EXPECT_TRUE(tabs.isEmpty());
    bus().off(id);

    // Each settings entry hosts the one settings pane on its own tab.
    QWidget *settings = page->content();
    // Index 7 less the first settings entry, 4, gives tab 3. The content pointer stays the same:
    // only the tab changes.
    page->controller()->changeIndex(7);
    EXPECT_EQ(page->content(), settings);
    EXPECT_EQ(settings->property("tab").toInt(), 3);
    EXPECT_EQ(pageContentTitle(page), QStringLiteral("安全设置"));
}

TEST_F(ProjectPageTest, SliderShowsOnPhotoEntriesAndResizesThumbnails)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openPage(project);
    QSlider *slider = page->titleBar()->slider();
    EXPECT_TRUE(slider->isVisibleTo(page));
    EXPECT_EQ(slider->value(), 50);
    QVariantList columns;
    const auto id = bus().on(Events::columnNumChanged, [&](const QVariant &v) { columns.append(v); });
    slider->setValue(64);
    // Taken off before the assertion that could leave the test, since the handler writes into a
    // local list.
    bus().off(id);
    ASSERT_EQ(columns.size(), 1);
    EXPECT_EQ(columns.first().toMap().value(QStringLiteral("position")).toInt(), 64);
    EXPECT_EQ(page->controller()->sliderPosition(), 64);

    page->controller()->changeIndex(3);
    EXPECT_FALSE(slider->isVisibleTo(page)) << "hidden on the settings entries";
    page->controller()->changeIndex(2);
    EXPECT_TRUE(slider->isVisibleTo(page));
    const QRect r = slider->geometry();
    // One pixel is allowed for rounding. In a bar 1318 wide the middle is 659, but a slider of 100
    // covering 609 to 708 has its QRect centre at 658.
    EXPECT_NEAR(r.center().x(), page->titleBar()->width() / 2, 1) << "centred over the bar";
}

TEST_F(ProjectPageTest, ALongTitleEndsBeforeTheSlider)
{
    const QString name = QStringLiteral("二〇二六年冬季海边婚纱外景全天跟拍与室内精修套餐加选相册项目及亲友合影全家福补拍与年终客户回馈特别加拍项目");
    // Both kinds are tried because a fast project puts its badge after the title, and that badge
    // needs room before the slider too.
    for (const Kind kind : {Kind::standard, Kind::fast}) {
        SCOPED_TRACE(int(kind));
        ProjectPage *page = openPage(makeProject(kind, name));
        ASSERT_TRUE(page);
        settle();
        TitleBar *bar = page->titleBar();
        QAbstractButton *title = bar->titleButton();
        ASSERT_TRUE(bar->slider()->isVisibleTo(page));
        // Neither the title nor what follows it runs under the slider.
        const int sliderLeft = bar->slider()->geometry().left();
        // right() is the last pixel inside the button, so a value below the slider's left edge
        // means that not one pixel is shared.
        EXPECT_LT(title->geometry().right(), sliderLeft);
        if (bar->fastBadge()->isVisibleTo(page)) {
            EXPECT_LT(bar->fastBadge()->geometry().right(), sliderLeft);
        }
        // The shown text is the start of the title, fits the button and ends in "…".
        const QString shown = title->text();
        ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        // "…" is a single character, so chopping one leaves exactly the part of the title that was
        // kept.
        EXPECT_TRUE(name.startsWith(shown.chopped(1)));
        // Measured with the button's own font, as that is the font the text is drawn in.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), title->width());
        EXPECT_TRUE(title->toolTip().startsWith(name));
        closePage();
    }
}

TEST_F(ProjectPageTest, RenameThroughTheTitleBar)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openPage(project);
    TitleBar *bar = page->titleBar();
    EXPECT_EQ(bar->titleButton()->toolTip(), QStringLiteral("点击可编辑项目名称"));
    bar->rename();
    QWidget *dialog = topDialog(page);
    ASSERT_TRUE(dialog);
    EXPECT_LE(dialog->maximumWidth(), ProjectEditDialog::kMaxWidth);
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("projectNameBox"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), project.title);
    EXPECT_EQ(box->maxLength(), 20);
    // Asks the window for its focus widget instead of asking the box with hasFocus(), which would
    // also require the window to be the active one.
    ASSERT_TRUE(waitFor([&] { return box->window()->focusWidget() == box; }, 1000));
    QPushButton *confirm = nullptr;
    for (auto *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("确定"))
            confirm = button;
    ASSERT_TRUE(confirm);

    // Blanks only: refused on the dialog, nothing sent.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("   "));
    confirm->click();
    EXPECT_EQ(topDialog(page), dialog);
    EXPECT_EQ(awaitInfoBars(), QStringList{"请填写项目名称|"});
    EXPECT_EQ(requestsTo(QStringLiteral("/project/rename")), 0);

    // The pattern's characters are dropped as typed; the rest is trimmed.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral(" Studio/A?B&C=D\\E "));
    EXPECT_EQ(box->text(), QStringLiteral(" StudioABCDE "));
    confirm->click();
    ASSERT_TRUE(waitFor([&] { return page->controller()->project().title == QStringLiteral("StudioABCDE"); }));
    EXPECT_EQ(bar->titleButton()->text(), QStringLiteral("StudioABCDE"));
    // The new title is the second field of the form. value(1) gives an empty pair for a shorter
    // form, so the comparison fails instead of reading past the end.
    EXPECT_EQ(lastRequest(QStringLiteral("/project/rename")).formItems().value(1).second, QStringLiteral("StudioABCDE"));
}

// The title bar shows a title as it was given: its "&" is the title's own.
TEST_F(ProjectPageTest, ATitleWithAnAmpersandIsShownAsItStands)
{
    // In the text of a Qt button a single "&" normally marks a shortcut key, which is why a title
    // holding one gets its own test.
    const QString title = QStringLiteral("张先生 & 李小姐 婚纱照");
    ProjectPage *page = openPage(makeProject(Kind::standard, title));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleBar()->titleButton()->text(), title);
}

TEST_F(ProjectPageTest, BackAsksWhileSettingsAreUnsaved)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openPage(project);
    page->controller()->setSettingChanged(true);
    page->titleBar()->backButton()->click();
    auto *ask = qobject_cast<MessageDialog *>(topDialog(page));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->confirmButton()->text(), QStringLiteral("保存并退出"));
    ask->confirmButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(router->currentPage(), page) << "nothing could save the settings: the page stays";

    // The first dialog has been answered, so the button is pressed again and the new dialog looked
    // up.
    page->titleBar()->backButton()->click();
    ask = qobject_cast<MessageDialog *>(topDialog(page));
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->cancelButton()->text(), QStringLiteral("退出"));
    ask->cancelButton()->click();
    EXPECT_NE(router->currentPage(), page);
    // Runs the deferred deletion of the old page before the same project, whose controller is
    // found by its id, is opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A settings screen that saves lets the page go.
    page = openPage(project);
    page->controller()->setSettingChanged(true);
    // This saver answers true within the call itself, so the page has left the router by the time
    // the click returns and no wait is needed.
    page->controller()->setSettingsSaver([](ProjectDetailController::Answer done) { done(true); });
    page->titleBar()->backButton()->click();
    qobject_cast<MessageDialog *>(topDialog(page))->confirmButton()->click();
    EXPECT_NE(router->currentPage(), page);
}

TEST_F(ProjectPageTest, TitleBarActions)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openPage(project);
    TitleBar *bar = page->titleBar();

    bar->refresh();
    ASSERT_TRUE(waitFor([&] { return takeInfoBars() == QStringList{"已刷新|"}; }));

    page->controller()->setPermissionTest([](PermissionKey) { return false; });
    requestLog().clear();
    bar->localSelectButton()->click();
    EXPECT_EQ(awaitInfoBars(), QStringList{"抱歉：|您没有该操作的权限，请联系管理员"});
    EXPECT_FALSE(topDialog(page));

    // Grants submitStatus and nothing else, which shows that this one right is enough to open the
    // local selection.
    page->controller()->setPermissionTest([](PermissionKey key) { return key == PermissionKeys::submitStatus; });
    bar->localSelectButton()->click();
    QWidget *local = router->currentPage();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->objectName(), QStringLiteral("projectLocalSelectPage"));
    settle();
    // The selection page's own requests are settled and cleared first, so that the counts of
    // project reads below start from nothing.
    requestLog().clear();
    QElapsedTimer since;
    // Started before the pop, so the measured time covers the whole delay. The count of 0 straight
    // after the pop shows that the read is not sent at once.
    since.start();
    router->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/info")), 0);
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/info")) == 1; })) << "no refresh";
    EXPECT_GE(since.elapsed(), 300) << "the refresh waits 300 ms";
    settle();

    bar->sendButton()->click();
    settle();
    ASSERT_TRUE(topDialog(page));
    EXPECT_EQ(topDialog(page)->objectName(), QStringLiteral("qrDialog"));
    // Removes the QR dialog through the overlay, so that the drawer switch is tried on a page with
    // nothing on top.
    OverlayHost::of(page)->close(OverlayHost::of(page)->topmost());

    EXPECT_TRUE(bar->showsDrawerOpen());
    bar->paneSwitch()->click();
    EXPECT_FALSE(bar->showsDrawerOpen());
    EXPECT_EQ(page->pane()->displayMode(), MyNavigationPane::DisplayMode::compact);
}

TEST_F(ProjectPageTest, LateReadsOfAClosedPageReachNothing)
{
    const Project first = makeProject(Kind::standard, QStringLiteral("甲项目"));
    const Project second = makeProject(Kind::fast, QStringLiteral("乙项目"));
    // A's reads answer only after B has opened.
    for (const QString &path : {QStringLiteral("/project/info"), QStringLiteral("/project/users")})
        faults().add(path, Fault::delay(400));
    // openPage is not used here, as it would settle and so wait for the very answers that have to
    // come late.
    EXPECT_TRUE(ProjectPage::open(first));
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/users")) == 1; }));
    closePage();
    // The second project differs in id, title and kind, so any data of the first that got through
    // would show in one of the checks below.
    ProjectPage *page = openPage(second);
    ASSERT_TRUE(settleHeldAnswers()) << "the late answer never came";
    EXPECT_FALSE(controllerOf(first.id));
    EXPECT_EQ(requestsTo(QStringLiteral("/plan/info/project")), 1) << "only B's read went on to the plan";
    EXPECT_EQ(lastRequest(QStringLiteral("/plan/info/project")).queryItems().value(0).second,
              QString::number(second.id));
    EXPECT_EQ(page->controller()->project().id, second.id);
    EXPECT_EQ(page->titleBar()->titleButton()->text(), QStringLiteral("乙项目"));
    EXPECT_EQ(pagePaneTitles(page).first(), QStringLiteral("全部照片"));
}

} // namespace
} // namespace vantrel::standin
