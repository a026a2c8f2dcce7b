// The project creation dialog, its common names, the column chip and the
// new-column dialog, against the in-process stand-in with presets and
// columns of each test's own. Shots go to build/shots/.
#include "support/service_fixture.h"
#include "support/read_failures.h"
#include "support/top_dialog.h"

#include "platform/event_bus.h"
#include "model/project_group_tag_event_type.h"
#include "page/project/project_create_dialog.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "widget/project_group_tag_item.h"
#include "platform/overlay_host.h"
#include "utils/clock.h"
#include "widget/common_dialog.h"
#include "widget/flyout/flyout.h"
#include "widget/info_bar.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// Types the text into the box one character at a time, as a keyboard
// (or an input method) would.
void createTypeText(QWidget *box, const QString &text)
{
    // The events go straight to the box with sendEvent, so each character is handled before the
    // next is sent and the caller can check the result at once. This takes the key route of a line
    // edit, where textEdited is emitted and typed input can be filtered. setText would emit
    // textChanged but not textEdited.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &release);
    }
}

// One row for project_presets. The title is UTF-8, and basicServiceNum ends up inside the row's
// settings JSON, from where it comes back as the free count in the preset menu.
struct CreatePreset
{
    const char *title;
    bool isDefault;
    int basicServiceNum;
};

// What the dialog closed with, once it closed.
struct CreateOutcome
{
    // Together the two fields tell three states apart: not closed means the dialog is still open,
    // closed with an invalid result means it was cancelled, and closed with a map means it was
    // confirmed.
    bool closed = false;
    QVariant result;
};

class ProjectCreateDialogTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked about here before anything is built on the service. TearDown still runs after such
        // a return, and resetting an empty page is harmless.
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        useApplicationLook();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        page->setAutoFillBackground(true);
        // The overlay host goes onto the page before it is shown. The dialogs, pickers and info
        // bars of the tests are looked up through this page later, so it stands for the
        // application's window.
        OverlayHost::install(page.get());
        page->show();
        QApplication::setActiveWindow(page.get());
        ViewUtil::setGlobalContext(page.get());
        signInAsMain();
        // The usual start is two presets with the first as default, and no columns. Tests that
        // don't call setPresets rely on presetIds[0] being that default.
        setPresets({{"标准套餐", true, 30}, {"婚纱全套", false, 60}});
        setTags({});
        requestLog().clear();
    }

    void TearDown() override
    {
        // The global context is a raw pointer to the page, so it is cleared before the page is
        // destroyed. Queued events then run while the service still stands, ahead of the base
        // TearDown.
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    void setPresets(const QList<CreatePreset> &presets)
    {
        // Only this studio's presets are replaced. New rows get new ids, so presetIds is rebuilt
        // with them and an id kept from before this call no longer names a preset.
        standIn().database().exec(QStringLiteral("DELETE FROM project_presets WHERE gid = ?"), {mainSession().gid});
        presetIds.clear();
        for (const CreatePreset &p : presets) {
            // For the preset with 30 free pictures this gives {"basicServiceNum":30}.
            const std::string settings = nlohmann::ordered_json{{"basicServiceNum", p.basicServiceNum}}.dump();
            presetIds << *standIn().database().insert(
                QStringLiteral("INSERT INTO project_presets (gid, title, is_default, settings) VALUES (?, ?, ?, ?)"),
                {mainSession().gid, QString::fromUtf8(p.title), p.isDefault ? 1 : 0, QString::fromStdString(settings)});
        }
    }

    // The studio's columns, in the order "/list/use" answers them.
    void setTags(const QStringList &titles)
    {
        // The mapping table is emptied as a whole, not just for this studio, before the columns
        // its rows refer to are deleted.
        standIn().database().exec(QStringLiteral("DELETE FROM project_tag_maps"));
        standIn().database().exec(QStringLiteral("DELETE FROM project_tags WHERE gid = ?"), {mainSession().gid});
        tagIds.clear();
        int order = 0;
        for (const QString &title : titles) {
            // The order number is raised before it is used, so three titles get 1, 2 and 3, and
            // tagIds[0] belongs to the first title.
            tagIds << *standIn().database().insert(
                QStringLiteral("INSERT INTO project_tags (gid, title, order_num, use_time) VALUES (?, ?, ?, 0)"),
                {mainSession().gid, title, ++order});
        }
    }

    ProjectCreateDialog *open(const ProjectCreateOptions &options)
    {
        // The old outcome is wiped before the new dialog exists. Otherwise a test that opens
        // several dialogs in turn could read the previous one as closed.
        outcome = {};
        // The page keeps the keyboard, as the application's window does.
        QApplication::setActiveWindow(page.get());
        handle = ProjectCreateDialog::open(page.get(), options, [this](const QVariant &result) {
            outcome.closed = true;
            outcome.result = result;
        });
        // The dialog reads its presets and columns from the service when it opens. Waiting for
        // quiet here lets most tests check the chosen preset or column right after open() returns,
        // and the pointer is null if the dialog is already gone by then.
        settle(300);
        return handle.dialog() ? handle.dialog()->findChild<ProjectCreateDialog *>() : nullptr;
    }

    // Waits until no request reached the stand-in for a while.
    void settle(int quietMs = 150)
    {
        // No log has a size of -1, so the first look counts as a change and starts the quiet
        // period afresh. Each further request restarts it: with quietMs at 20 and a request seen
        // after 15 ms, the wait ends no sooner than 35 ms. If the wait times out, the assertion
        // returns from settle() and the test itself goes on.
        qsizetype seen = -1;
        QElapsedTimer quiet;
        quiet.start();
        ASSERT_TRUE(waitFor([&] {
            if (requestLog().size() != seen) {
                seen = requestLog().size();
                quiet.restart();
            }
            return quiet.elapsed() >= quietMs;
        }));
    }

    int requests(const QString &path)
    {
        // Counts exact matches of the path since the log was last cleared, so a test that clears
        // it midway counts anew from there.
        int n = 0;
        for (const LoggedRequest &request : requestLog().all())
            n += request.path == path ? 1 : 0;
        return n;
    }

    QStringList takeInfoBars()
    {
        QStringList out;
        // A bar stays in the seen list after it was reported, so a property on the bar marks it as
        // taken and a second call returns just the newer ones. Each is written as title, bar,
        // content: a bar without a title reads "|请填写项目名称".
        for (InfoBar *bar : test::seenInfoBars(page.get())) {
            if (bar->property("taken").toBool())
                continue;
            out << bar->title() + QLatin1Char('|') + bar->content();
            bar->setProperty("taken", true);
        }
        return out;
    }

    // Gives the box the keyboard; the offscreen window may take a moment to
    // become the active one.
    bool focus(QWidget *box)
    {
        // Both calls are repeated on every try, because a focus request made while the window is
        // inactive does not give the box the keyboard yet.
        return waitFor([&] {
            QApplication::setActiveWindow(page.get());
            box->setFocus(Qt::MouseFocusReason);
            return box->hasFocus();
        });
    }

    QWidget *topDialog()
    {
        return test::topDialog(page.get());
    }

    QVariantMap confirmed()
    {
        // A soft expectation: with the dialog still open the test goes on with an empty map, and
        // the checks on its values fail as well.
        EXPECT_TRUE(outcome.closed);
        return outcome.result.toMap();
    }

    // The shown part of the picker under that name (a redrawn picker's old
    // inside is hidden until it goes).
    static QWidget *section(Flyout *picker, const char *name)
    {
        for (QWidget *w : picker->content()->findChildren<QWidget *>(QString::fromLatin1(name)))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    static QStringList chipTitles(QWidget *in)
    {
        // A missing section gives an empty list instead of a crash, so the result of section() can
        // be passed in unchecked. Hidden chips are skipped because a redrawn picker keeps its old
        // ones for a while.
        QStringList out;
        if (!in)
            return out;
        for (ProjectGroupTagItem *chip : in->findChildren<ProjectGroupTagItem *>())
            if (chip->isVisible())
                out << chip->tag().title;
        return out;
    }

    static QString storedText(StoredKey key)
    {
        return KeyValueStore::shared()->stringValue(key);
    }

    void shot(const QString &name)
    {
        // Pending layout and paint work is done before the page is drawn. The image has the page's
        // size and is filled with the theme's background first; a second shot under the same name
        // replaces the earlier file.
        QApplication::processEvents();
        const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots");
        QDir().mkpath(dir);
        QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::pageBackground());
        page->render(&image);
        image.save(dir + QStringLiteral("/project_create_") + name + QStringLiteral(".png"));
    }

    static Plan planOn(const QString &name, std::optional<QDateTime> at)
    {
        Plan plan;
        // The fixed id is what the confirmed result has to carry as "planId". Without a date the
        // plan's time is left at its default, which stands for a plan with no day set.
        plan.id = 77;
        plan.name = name;
        if (at)
            plan.time = at->toMSecsSinceEpoch();
        return plan;
    }

    std::unique_ptr<QWidget> page;
    // Belongs to the dialog opened last; open() replaces it.
    DialogHandle handle;
    CreateOutcome outcome;
    QList<qint64> presetIds;
    QList<qint64> tagIds;
    // The text the adder's box kept after typing. It is handed over in a member because the lambda
    // that types it uses ASSERT macros, which need a function returning void.
    QString lastKept;
};

// The opener's kind wins over the stored one and hides the kind row. Without it the stored kind is
// taken, if it is one on offer. A plan takes group off the choices, so a stored 2 falls back to 1
// there, and so does a stored value such as 9 that is no kind at all.
TEST_F(ProjectCreateDialogTest, KindComesFromTheOpenerOrTheLastConfirmation)
{
    struct Case
    {
        const char *name;
        std::optional<int> argument;
        std::optional<int> stored;
        bool withPlan;
        int kind;
        QStringList choices; // the chosen one marked "*"; empty: no kind row
        const char *heading;
    };
    const QList<Case> cases = {
        {"standard list", 1, 3, false, 1, {}, "创建标准选片项目"},
        {"group list", 2, std::nullopt, false, 2, {}, "创建团体选片项目"},
        {"fast list", 3, 1, false, 3, {}, "创建极速选片项目"},
        {"nothing stored", std::nullopt, std::nullopt, false, 1, {"标准选片*", "极速选片", "团体选片"}, "创建选片项目"},
        {"group stored", std::nullopt, 2, false, 2, {"标准选片", "极速选片", "团体选片*"}, "创建选片项目"},
        {"group stored, from a plan", std::nullopt, 2, true, 1, {"标准选片*", "极速选片"}, "创建选片项目"},
        {"fast stored, from a plan", std::nullopt, 3, true, 3, {"标准选片", "极速选片*"}, "创建选片项目"},
        {"unreadable stored kind", std::nullopt, 9, false, 1, {"标准选片*", "极速选片", "团体选片"}, "创建选片项目"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The key is written or removed in each pass, so a case with nothing stored does not see
        // the value of the case before it.
        if (c.stored)
            store().setValue(StoredKeys::createProjectType, *c.stored);
        else
            store().remove(StoredKeys::createProjectType);
        ProjectCreateOptions options;
        options.type = c.argument;
        if (c.withPlan)
            options.plan = planOn(QStringLiteral("张三"), std::nullopt);
        ProjectCreateDialog *dialog = open(options);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->type(), c.kind);
        EXPECT_EQ(dialog->kindChoices(), c.choices);
        EXPECT_EQ(dialog->heading(), QString::fromUtf8(c.heading));
        // The heading is checked twice: as the dialog reports it, and as the frame around it shows
        // it.
        EXPECT_EQ(qobject_cast<CommonDialog *>(topDialog())->title(), QString::fromUtf8(c.heading));
        dialog->cancel();
        settle(20);
        EXPECT_TRUE(outcome.closed);
        // An invalid result is how the opener learns of a cancel.
        EXPECT_FALSE(outcome.result.isValid());
    }
}

TEST_F(ProjectCreateDialogTest, ConfirmingStoresTheKindTheNextPlanDialogStartsOn)
{
    ProjectCreateOptions fast;
    fast.type = 3;
    ProjectCreateDialog *dialog = open(fast);
    // The blanks around the name are there to be trimmed: the result below has "旅拍" alone.
    dialog->nameBox()->setText(QStringLiteral("  旅拍  "));
    dialog->confirm();
    const QVariantMap result = confirmed();
    EXPECT_EQ(result.value("title").toString(), QStringLiteral("旅拍"));
    EXPECT_EQ(result.value("type").toInt(), 3);
    EXPECT_EQ(result.value("setting").toLongLong(), presetIds[0]);
    EXPECT_TRUE(result.value("planId").isNull());
    // The type is checked as well as the emptiness, since toList() on an invalid or unrelated
    // value would also give an empty list. The opener gets a real list even when no column was
    // chosen.
    EXPECT_EQ(result.value("tagIds").typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(result.value("tagIds").toList().isEmpty());
    // Confirming stores the kind even though it came from the opener, and the plan dialog opened
    // next starts on it.
    EXPECT_EQ(store().value(StoredKeys::createProjectType), 3);

    ProjectCreateOptions fromPlan;
    fromPlan.plan = planOn(QStringLiteral("张三"), std::nullopt);
    dialog = open(fromPlan);
    EXPECT_EQ(dialog->type(), 3);
    // The user's choice of kind is what is stored, whatever the opener passed.
    dialog->chooseKind(1);
    dialog->confirm();
    EXPECT_EQ(confirmed().value("type").toInt(), 1);
    EXPECT_EQ(confirmed().value("planId").toLongLong(), 77);
    EXPECT_EQ(store().value(StoredKeys::createProjectType), 1);
}

TEST_F(ProjectCreateDialogTest, ChoosingGroupReloadsTheColumns)
{
    // The column list is requested once on opening. Turning to fast (3) leaves the count at 1, and
    // turning to group (2) raises it to 2.
    setTags({QStringLiteral("婚纱")});
    store().remove(StoredKeys::createProjectType);
    ProjectCreateDialog *dialog = open({});
    EXPECT_EQ(requests("/project/group/tag/list/use"), 1);
    dialog->chooseKind(3);
    settle();
    EXPECT_EQ(requests("/project/group/tag/list/use"), 1);
    dialog->chooseKind(2);
    settle();
    EXPECT_EQ(requests("/project/group/tag/list/use"), 2);
    EXPECT_EQ(dialog->kindChoices(), (QStringList{"标准选片", "极速选片", "团体选片*"}));
}

TEST_F(ProjectCreateDialogTest, MemberModeAsksForANameOnly)
{
    // A column exists and is even passed as tagId, yet a sub-project takes neither columns nor a
    // preset: nothing is requested, neither row is shown, and the result has an empty list and a
    // null setting.
    setTags({QStringLiteral("婚纱")});
    ProjectGroup group;
    group.id = 9;
    ProjectCreateOptions options;
    options.type = 1;
    options.projectGroup = group;
    options.tagId = tagIds[0];
    ProjectCreateDialog *dialog = open(options);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isMemberMode());
    EXPECT_EQ(dialog->heading(), QStringLiteral("创建子项目"));
    EXPECT_EQ(dialog->nameBox()->placeholderText(), QStringLiteral("输入子项目名称"));
    // The log was cleared in SetUp, so zero means that opening the dialog did not ask for the
    // presets at all, not merely that the row is hidden.
    EXPECT_EQ(requests("/project/settings"), 0);
    EXPECT_EQ(requests("/project/group/tag/list/use"), 0);
    EXPECT_FALSE(dialog->isPresetRowShown());
    EXPECT_FALSE(dialog->isTagRowShown());
    EXPECT_TRUE(dialog->kindChoices().isEmpty());
    shot(QStringLiteral("member"));

    dialog->nameBox()->setText(QStringLiteral("   "));
    dialog->confirm();
    // A name of blanks counts as empty after trimming. The bar has no title, hence the leading
    // "|", and the dialog stays open for another try.
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("|请填写项目名称")});
    EXPECT_FALSE(outcome.closed);

    dialog->nameBox()->setText(QStringLiteral(" 一班 "));
    dialog->confirm();
    const QVariantMap result = confirmed();
    EXPECT_EQ(result.value("title").toString(), QStringLiteral("一班"));
    // value() of a missing key is null too, so the key's presence is asserted before its null is
    // checked.
    ASSERT_TRUE(result.contains("setting"));
    EXPECT_TRUE(result.value("setting").isNull());
    EXPECT_EQ(result.value("tagIds").typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(result.value("tagIds").toList().isEmpty());
}

// A sub-project's name dialog has little room under its name: the common
// names' list makes room for itself, gives it back when nothing matches (no
// empty band above "确定"), and the first click on "确定" while the list is
// open confirms, the button staying under the pointer until the click ends.
TEST_F(ProjectCreateDialogTest, TheNamesListNeverMovesConfirmFromUnderAClick)
{
    // Three names share "班", so typing that one character opens the list again later, while "无此名"
    // matches nothing.
    store().setValue(StoredKeys::commonProjectTitles, std::string("一班,二班,三班,日期,+添加常用名称"));
    ProjectGroup group;
    group.id = 9;
    ProjectCreateOptions options;
    options.type = 1;
    options.projectGroup = group;
    ProjectCreateDialog *dialog = open(options);
    ASSERT_NE(dialog, nullptr);
    QPushButton *ok = dialog->confirmButton();
    ASSERT_NE(ok, nullptr);
    // Measured in page coordinates, so the button counts as moved whether it shifts inside the
    // dialog or the dialog itself shifts.
    const auto okTop = [&] { return ok->mapTo(page.get(), QPoint()).y(); };
    // Taken before the name box gets the keyboard, because focus opens the list.
    const int closedTop = okTop();
    QLineEdit *name = dialog->nameBox();
    ASSERT_TRUE(focus(name));
    ASSERT_TRUE(waitFor([&] { return dialog->isSuggestionListOpen(); }));
    settle();
    const int openTop = okTop();
    EXPECT_GE(openTop, closedTop) << "room is made below the list, or there was room";
    // Nothing matches: no list, and the buttons come back up.
    createTypeText(name, QStringLiteral("无此名"));
    settle();
    EXPECT_FALSE(dialog->isSuggestionListOpen());
    EXPECT_EQ(okTop(), closedTop) << "no empty band above 确定";
    // The list again, then one click on 确定.
    name->clear();
    createTypeText(name, QStringLiteral("班"));
    ASSERT_TRUE(waitFor([&] { return dialog->isSuggestionListOpen(); }));
    settle();
    // The whole rectangle is kept, so a change of the button's size would show as well as a move.
    const QRect before(ok->mapTo(page.get(), QPoint()), ok->size());
    // Press and release are sent apart, with events processed between them, to look at the button
    // in the middle of the click. That is when a closing list could pull it away, and a release
    // outside a button does not click it.
    QTest::mousePress(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(QRect(ok->mapTo(page.get(), QPoint()), ok->size()), before) << "确定 stays under the pointer";
    // The name changes while the button is held down, and the result has "四班": the text is read
    // when the click ends, not when it starts.
    name->setText(QStringLiteral("四班"));
    QTest::mouseRelease(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    ASSERT_TRUE(waitFor([&] { return outcome.closed; }));
    EXPECT_EQ(confirmed().value("title").toString(), QStringLiteral("四班"));
}

// A single preset is taken whether or not it is the default, and its row stays hidden as there is
// nothing to choose. With two, the row is shown and the default is taken. Without a default, or
// without presets, nothing is chosen and confirming is refused.
TEST_F(ProjectCreateDialogTest, PresetChoiceAndItsRow)
{
    struct Case
    {
        const char *name;
        QList<CreatePreset> presets;
        int chosen; // index into the presets, -1 for none
        bool rowShown;
    };
    const QList<Case> cases = {
        {"one default", {{"标准", true, 30}}, 0, false},
        {"one, not the default", {{"标准", false, 30}}, 0, false},
        {"two, the second default", {{"标准", false, 30}, {"婚纱", true, 60}}, 1, true},
        {"two, none default", {{"标准", false, 30}, {"婚纱", false, 60}}, -1, true},
        {"none", {}, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass inserts new rows with new ids, which is why a case names its expected preset
        // by index and looks the id up in presetIds afterwards.
        setPresets(c.presets);
        ProjectCreateOptions options;
        options.type = 1;
        ProjectCreateDialog *dialog = open(options);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->isPresetRowShown(), c.rowShown);
        EXPECT_EQ(dialog->chosenPreset(), c.chosen >= 0 ? std::optional<qint64>(presetIds[c.chosen]) : std::nullopt);
        dialog->nameBox()->setText(QStringLiteral("项目"));
        dialog->confirm();
        if (c.chosen < 0) {
            EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("|请选择选片预设")});
            EXPECT_FALSE(outcome.closed);
            // The refused dialog is still open and is closed here, so that the next case does not
            // open on top of it.
            dialog->cancel();
        } else {
            EXPECT_EQ(confirmed().value("setting").toLongLong(), presetIds[c.chosen]);
        }
        settle(20);
    }
}

TEST_F(ProjectCreateDialogTest, PresetMenuListsEveryPresetWithItsFreeCount)
{
    setPresets({{"标准", true, 30}, {"婚纱", false, 60}});
    ProjectCreateOptions options;
    options.type = 1;
    ProjectCreateDialog *dialog = open(options);
    ASSERT_TRUE(waitFor([&] { return dialog->presets().size() == 2; }));
    dialog->openPresetMenu();
    ASSERT_NE(dialog->presetMenu(), nullptr);
    QStringList entries;
    // The entries are compared as rich text: the count sits in a span with the accent colour,
    // taken from the theme at run time, so a change of accent does not break the test.
    for (QLabel *label : dialog->presetMenu()->content()->findChildren<QLabel *>())
        entries << label->text();
    const QString accent = Theme::accent().name();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("标准（可选<span style=\"color:%1\">30</span>张）").arg(accent),
                                    QStringLiteral("婚纱（可选<span style=\"color:%1\">60</span>张）").arg(accent)}));
    shot(QStringLiteral("presets_open"));
    auto rows = dialog->presetMenu()->content()->findChildren<QAbstractButton *>();
    ASSERT_EQ(rows.size(), 2);
    // The second row is the preset that is not the default, so the check below cannot pass on the
    // choice made at opening.
    rows[1]->click();
    EXPECT_EQ(dialog->chosenPreset(), presetIds[1]);
}

// Presets that could not be read leave no preset chosen: the row says so,
// "确定" creates nothing and reads them again, and the default is taken
// only from a read that answered.
TEST_F(ProjectCreateDialogTest, PresetsThatFailToLoadAreNoChoice)
{
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        // The test counts on each added fault being used up by one read: this one fails the read
        // on opening, the 503 added later fails the read started by confirming, and the button's
        // read is then answered.
        faults().add(QStringLiteral("/project/settings"), f.fault);
        ProjectCreateOptions options;
        options.type = 1;
        ProjectCreateDialog *dialog = open(options);
        ASSERT_NE(dialog, nullptr);
        const QString failedBar = QStringLiteral("失败：|") + f.reason;
        EXPECT_EQ(takeInfoBars(), QStringList{failedBar});
        EXPECT_EQ(dialog->chosenPreset(), std::nullopt);
        ASSERT_TRUE(dialog->isPresetRowShown());
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("presetButton"));
        ASSERT_NE(button, nullptr);
        QLabel *shown = button->findChild<QLabel *>();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->text().contains(QStringLiteral("加载失败"))) << shown->text().toStdString();

        // "确定" stops with the failure told again and reads the presets anew.
        faults().add(QStringLiteral("/project/settings"), Fault::httpStatus(503));
        // With a name filled in, the refusal below can come only from the presets.
        dialog->nameBox()->setText(QStringLiteral("项目"));
        dialog->confirm();
        EXPECT_FALSE(outcome.closed);
        settle();
        // Two bars, in this order: the failure already known is told again by the confirm, then
        // the new read fails with its own reason.
        EXPECT_EQ(takeInfoBars(), (QStringList{failedBar, QStringLiteral("失败：|系统繁忙")}));
        EXPECT_EQ(dialog->chosenPreset(), std::nullopt);

        // The row's button reads them again too; the answer brings the default.
        button->click();
        ASSERT_TRUE(waitFor([&] { return dialog->chosenPreset() == presetIds[0]; }));
        // While the presets have failed, the button's click means reading again, so no menu may
        // have come up along with the answer.
        EXPECT_EQ(dialog->presetMenu(), nullptr);
        // The label found before the reload is asked again, so the row has to change its text in
        // place and not replace the label.
        EXPECT_FALSE(shown->text().contains(QStringLiteral("加载失败")));
        dialog->confirm();
        EXPECT_EQ(confirmed().value("setting").toLongLong(), presetIds[0]);
        settle(20);
        // Bars left over from this pass would spoil the exact comparison at the start of the next
        // one.
        takeInfoBars();
    }
}

TEST_F(ProjectCreateDialogTest, CommonNamesAreStoredJoinedAndNeverSplit)
{
    struct Case
    {
        const char *stored;
        QStringList list;
    };
    // Empty and blank parts are dropped on reading, so "" and " , ," both leave just the two fixed
    // entries, and the double comma in the third string adds no empty name.
    for (const Case &c : QList<Case>{{"", {"日期", "+添加常用名称"}},
                                     {" , ,", {"日期", "+添加常用名称"}},
                                     {"全家福,,日期,+添加常用名称", {"全家福", "日期", "+添加常用名称"}}}) {
        SCOPED_TRACE(c.stored);
        store().setValue(StoredKeys::commonProjectTitles, std::string(c.stored));
        ProjectCreateDialog *dialog = open({});
        EXPECT_EQ(dialog->commonTitles(), c.list);
        dialog->cancel();
        settle(20);
    }

    // With the key missing altogether the list is the same as with an empty string.
    store().remove(StoredKeys::commonProjectTitles);
    ProjectCreateDialog *dialog = open({});
    ASSERT_TRUE(focus(dialog->nameBox()));
    ASSERT_TRUE(waitFor([&] { return dialog->isSuggestionListOpen(); }));
    EXPECT_EQ(dialog->shownSuggestions(), (QStringList{"日期", "+添加常用名称"}));
    // The two fixed entries have no delete button.
    EXPECT_TRUE(dialog->findChildren<QPushButton *>("removeSuggestion").isEmpty());

    const auto addThroughTheDialog = [&](const QString &typed) {
        // Choosing the add entry puts a second dialog on top, so topDialog() is then the small one
        // that takes the new name.
        dialog->chooseSuggestion(ProjectCreateDialog::addEntry());
        QWidget *adder = topDialog();
        ASSERT_NE(adder, nullptr);
        QLineEdit *box = adder->findChild<QLineEdit *>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->maxLength(), 20);
        EXPECT_EQ(box->placeholderText(), QStringLiteral("输入常用项目名称"));
        // The box has the keyboard from the start, so typing works without a click.
        EXPECT_EQ(box->window()->focusWidget(), box);
        createTypeText(box, typed);
        const QString kept = box->text();
        // The search stays inside the small dialog, because the project dialog below has a button
        // with the same text.
        for (QPushButton *button : adder->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("确定"))
                button->click();
        settle(20);
        lastKept = kept;
    };
    addThroughTheDialog(QStringLiteral("婚纱照"));
    // A new name goes to the front, and the fixed entries are stored along with the rest at the
    // end.
    EXPECT_EQ(storedText(StoredKeys::commonProjectTitles), QStringLiteral("婚纱照,日期,+添加常用名称"));
    EXPECT_EQ(page->focusWidget(), dialog->nameBox());

    // A "," typed into a common name would split it when read back.
    addThroughTheDialog(QStringLiteral("亲子,写真&"));
    // The comma and the "&" were dropped on their way into the box, not on storing, so the box
    // already shows what will be kept.
    EXPECT_EQ(lastKept, QStringLiteral("亲子写真"));
    EXPECT_EQ(storedText(StoredKeys::commonProjectTitles), QStringLiteral("亲子写真,婚纱照,日期,+添加常用名称"));
    dialog->cancel();
    settle(20);
    dialog = open({});
    // Read back, the string splits into four entries. With the comma kept, "亲子" and "写真" would
    // have come back as two names, making five.
    EXPECT_EQ(dialog->commonTitles(), (QStringList{"亲子写真", "婚纱照", "日期", "+添加常用名称"}));
}

TEST_F(ProjectCreateDialogTest, DropDownFiltersAndFillsTheNameBox)
{
    store().setValue(StoredKeys::commonProjectTitles, std::string("Wedding 婚纱,亲子写真,日期,+添加常用名称"));
    ProjectCreateDialog *dialog = open({});
    QLineEdit *name = dialog->nameBox();
    ASSERT_TRUE(focus(name));
    ASSERT_TRUE(waitFor([&] { return dialog->isSuggestionListOpen(); }));
    shot(QStringLiteral("common_names"));
    struct Case
    {
        const char *typed;
        QStringList shown;
    };
    // The typed text is trimmed, matched without regard to case and found anywhere in a name: "
    // wed " finds "Wedding 婚纱" and "写真" finds "亲子写真". Blanks alone trim to nothing and show the
    // whole list, while no match closes it.
    for (const Case &c : QList<Case>{{"  wed ", {"Wedding 婚纱"}},
                                     {"写真", {"亲子写真"}},
                                     {"无此名", {}},
                                     {"   ", {"Wedding 婚纱", "亲子写真", "日期", "+添加常用名称"}}}) {
        SCOPED_TRACE(c.typed);
        // The box is emptied between the cases, and the text then goes in by key events so that
        // the list reacts as it does to a user.
        name->clear();
        createTypeText(name, QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog->shownSuggestions(), c.shown);
        EXPECT_EQ(dialog->isSuggestionListOpen(), !c.shown.isEmpty());
    }
    dialog->chooseSuggestion(QStringLiteral("亲子写真"));
    EXPECT_EQ(name->text(), QStringLiteral("亲子写真"));
    EXPECT_FALSE(dialog->isSuggestionListOpen());

    {
        // The clock is held for this block alone; the pin's destructor lets it go at the closing
        // brace. The date entry writes the day as "2025.05.21" instead of putting its own label
        // into the box.
        const vantrel::Clock::Pin pinned(QDateTime(QDate(2025, 5, 21), QTime(23, 30)));
        dialog->chooseSuggestion(ProjectCreateDialog::dateEntry());
    }
    EXPECT_EQ(name->text(), QStringLiteral("2025.05.21"));
    EXPECT_FALSE(dialog->isSuggestionListOpen());
}

TEST_F(ProjectCreateDialogTest, RemovingACommonNameAsksAndReopensTheList)
{
    store().setValue(StoredKeys::commonProjectTitles, std::string("婚纱照,日期,+添加常用名称"));
    ProjectCreateDialog *dialog = open({});
    ASSERT_TRUE(focus(dialog->nameBox()));
    ASSERT_TRUE(waitFor([&] { return dialog->isSuggestionListOpen(); }));
    QList<QPushButton *> removes = dialog->findChildren<QPushButton *>("removeSuggestion");
    // Just the user's own name can be removed, so one button stands beside three entries.
    ASSERT_EQ(removes.size(), 1);
    removes[0]->click();
    auto *confirm = qobject_cast<MessageDialog *>(topDialog());
    ASSERT_NE(confirm, nullptr);
    QStringList texts;
    for (QLabel *label : confirm->findChildren<QLabel *>())
        texts << label->text();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("确定删除该常用名称吗？"));
    // The question names the entry in brackets, so the user sees which one is about to go.
    EXPECT_TRUE(texts[1].contains(QStringLiteral("[婚纱照]")));
    confirm->confirm();
    // Checked straight after the confirm, before events run again: the list is closed and the
    // store already rewritten. It comes back a moment later with what is left, which is why the
    // next check on it has to wait.
    EXPECT_FALSE(dialog->isSuggestionListOpen());
    EXPECT_EQ(storedText(StoredKeys::commonProjectTitles), QStringLiteral("日期,+添加常用名称"));
    ASSERT_TRUE(waitFor([&] { return dialog->isSuggestionListOpen(); }, 1000));
    EXPECT_EQ(dialog->shownSuggestions(), (QStringList{"日期", "+添加常用名称"}));
}

TEST_F(ProjectCreateDialogTest, APlanFillsTheNameWithItsDay)
{
    struct Case
    {
        const char *name;
        std::optional<QDateTime> at;
        const char *title;
    };
    // The name is followed by "_" and the plan's month and day, both with two digits: 张三 on 21 May
    // gives "张三_05.21". A plan without a time gives the bare name, with no "_" left over.
    for (const Case &c : QList<Case>{{"张三", QDateTime(QDate(2025, 5, 21), QTime(10, 0)), "张三_05.21"},
                                     {"李四", QDateTime(QDate(2025, 12, 3), QTime(0, 5)), "李四_12.03"},
                                     {"王五", std::nullopt, "王五"}}) {
        SCOPED_TRACE(c.title);
        ProjectCreateOptions options;
        options.plan = planOn(QString::fromUtf8(c.name), c.at);
        ProjectCreateDialog *dialog = open(options);
        EXPECT_EQ(dialog->nameBox()->text(), QString::fromUtf8(c.title));
        if (c.at) {
            // Both dated cases write to the same picture, so the one from the last of them
            // remains.
            shot(QStringLiteral("from_plan"));
        }
        dialog->cancel();
        settle(20);
    }
}

TEST_F(ProjectCreateDialogTest, APreselectedColumnTheListLacksIsDropped)
{
    setTags({QStringLiteral("婚纱"), QStringLiteral("亲子")});
    struct Case
    {
        const char *name;
        qint64 tagId;
        QList<qint64> chosen;
    };
    // The second id lies 100 above the newest column's, so the list does not hold it. The dialog
    // then opens without a chosen column and confirms with an empty list, instead of passing on an
    // id the user cannot see.
    for (const Case &c : QList<Case>{{"offered", tagIds[1], {tagIds[1]}}, {"not offered", tagIds[1] + 100, {}}}) {
        SCOPED_TRACE(c.name);
        ProjectCreateOptions options;
        options.type = 1;
        options.tagId = c.tagId;
        ProjectCreateDialog *dialog = open(options);
        EXPECT_EQ(dialog->chosenTagIds(), c.chosen);
        EXPECT_EQ(dialog->isChosenRowShown(), !c.chosen.isEmpty());
        dialog->nameBox()->setText(QStringLiteral("项目"));
        dialog->confirm();
        // The result carries the ids as a variant list, so the expected ones are put into the same
        // type before comparing.
        QVariantList expected;
        for (qint64 id : c.chosen)
            expected << id;
        EXPECT_EQ(confirmed().value("tagIds").toList(), expected);
        settle(20);
    }
}

TEST_F(ProjectCreateDialogTest, ThePickerOffersTheUnchosenColumnsAndChoosingPutsFirst)
{
    setTags({"婚纱", "亲子", "写真", "毕业", "全家福", "旅拍", "证件"});
    ProjectCreateOptions options;
    options.type = 1;
    options.tagId = tagIds[1];
    ProjectCreateDialog *dialog = open(options);
    dialog->addTag();
    ASSERT_NE(dialog->tagPicker(), nullptr);
    // Seven columns less the preselected "亲子" leave six: the first four in their order go under
    // the common ones, the remaining two under the others.
    EXPECT_EQ(chipTitles(section(dialog->tagPicker(), "commonTags")), (QStringList{"婚纱", "写真", "毕业", "全家福"}));
    EXPECT_EQ(chipTitles(section(dialog->tagPicker(), "otherTags")), (QStringList{"旅拍", "证件"}));
    EXPECT_NE(section(dialog->tagPicker(), "pickerDivider"), nullptr);
    shot(QStringLiteral("picker_open"));

    // Tapping a chip of the picker.
    auto chip = [&](const QString &title) -> ProjectGroupTagItem * {
        // The chip is looked up anew on each call, since choosing redraws the picker and leaves
        // the old chips hidden for a while.
        for (ProjectGroupTagItem *item : dialog->tagPicker()->content()->findChildren<ProjectGroupTagItem *>())
            if (item->isVisible() && item->tag().title == title)
                return item;
        return nullptr;
    };
    ASSERT_NE(chip("证件"), nullptr);
    QTest::mouseClick(chip("证件"), Qt::LeftButton);
    QApplication::processEvents();
    // The latest choice goes in front of the preselected column and leaves the picker at once.
    EXPECT_EQ(dialog->chosenTagIds(), (QList<qint64>{tagIds[6], tagIds[1]}));
    EXPECT_EQ(chipTitles(section(dialog->tagPicker(), "otherTags")), QStringList{"旅拍"});

    struct Step
    {
        const char *name;
        std::function<void()> act;
        QList<qint64> chosen;
    };
    // The steps run in order on the same dialog, each starting from what the one before left. From
    // {6, 1}, choosing 6 again changes nothing, removing 1 leaves {6}, and choosing 1 again gives
    // {1, 6}, counted by index into tagIds.
    const QList<Step> steps = {
        {"the same twice keeps one", [&] { dialog->chooseTag({tagIds[6], "证件"}); }, {tagIds[6], tagIds[1]}},
        {"removed", [&] { dialog->removeTag(tagIds[1]); }, {tagIds[6]}},
        {"chosen again comes first", [&] { dialog->chooseTag({tagIds[1], "亲子"}); }, {tagIds[1], tagIds[6]}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(dialog->chosenTagIds(), s.chosen);
    }
    QStringList shownChips;
    // Holders of removed or redrawn chips may still be children of the row, so the hidden ones are
    // passed over.
    for (QWidget *holder : dialog->chosenRow()->findChildren<QWidget *>("chosenTag"))
        if (holder->isVisible())
            shownChips << holder->findChild<ProjectGroupTagItem *>()->tag().title;
    EXPECT_EQ(shownChips, (QStringList{"亲子", "证件"}));

    // Choosing every column left closes the picker; the add chip then opens the editor.
    for (qint64 id : tagIds)
        dialog->chooseTag({id, QString()});
    // Either state counts as closed, because the picker may be gone already or still exist without
    // being open.
    ASSERT_TRUE(waitFor([&] { return dialog->tagPicker() == nullptr || !dialog->tagPicker()->isOpen(); }));
    dialog->addTag();
    // With no column left to offer, a picker would be empty, so adding goes straight to the editor
    // of a new one.
    ASSERT_NE(topDialog()->findChild<ProjectGroupTagEditDialog *>(), nullptr);
}

TEST_F(ProjectCreateDialogTest, TheChosenRowScrollsBackToItsStartWhenAColumnIsChosen)
{
    QStringList titles;
    // Twelve long titles make the row wider than its view. Eleven are chosen first, and the last
    // is kept for the choice that has to scroll back.
    for (int i = 0; i < 12; ++i)
        titles << QStringLiteral("很长的栏目名称%1").arg(i);
    setTags(titles);
    ProjectCreateOptions options;
    options.type = 1;
    ProjectCreateDialog *dialog = open(options);
    for (int i = 0; i < 11; ++i)
        dialog->chooseTag({tagIds[i], titles[i]});
    QScrollBar *bar = dialog->chosenRow()->horizontalScrollBar();
    // The range is known only after layout, so the test waits until there is something to scroll
    // and the row rests at its start.
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0 && bar->value() == 0; }));
    // Dragged sideways with the mouse.
    QWidget *viewport = dialog->chosenRow()->viewport();
    const QPoint from(viewport->width() / 2, viewport->height() / 2);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // The move is built by hand to carry no changed button but the left one held, which is how Qt
    // reports a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(120, 0)), viewport->mapToGlobal(QPointF(from - QPoint(120, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from - QPoint(120, 0));
    // Pulling the content 120 pixels to the left scrolls 120 to the right, or to the end when the
    // row has less than that to scroll.
    EXPECT_EQ(bar->value(), qMin(120, bar->maximum()));
    dialog->chooseTag({tagIds[11], titles[11]});
    // Right after the choice the row is still scrolled: it travels back over time and does not
    // jump, so the start is waited for afterwards.
    EXPECT_GT(bar->value(), 0);
    ASSERT_TRUE(waitFor([&] { return bar->value() == 0; }, 1000));
}

TEST_F(ProjectCreateDialogTest, ColumnsThatFailToLoadKeepTheChosenOnesAndOpenNoEditor)
{
    setTags({QStringLiteral("婚纱"), QStringLiteral("亲子")});
    ProjectCreateOptions options;
    options.type = 1;
    ProjectCreateDialog *dialog = open(options);
    ASSERT_TRUE(waitFor([&] { return dialog->tags().size() == 2; }));
    dialog->chooseTag(dialog->tags().first());
    const QList<qint64> chosen = dialog->chosenTagIds();
    ASSERT_EQ(chosen.size(), 1);
    // The chosen column and the two columns read earlier have to outlast each kind of failed read,
    // one after another in the same dialog.
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        // A column made elsewhere reads the columns again, and that read fails.
        faults().add(QStringLiteral("/project/group/tag/list/use"), f.fault);
        ProjectGroupTag made;
        made.id = 999999;
        made.title = QStringLiteral("旅拍");
        bus().emitEvent(ProjectGroupTagEventType::created, QVariant::fromValue(made));
        ASSERT_TRUE(test::awaitErrorBar([&] { return takeInfoBars(); }, f.reason));
        EXPECT_EQ(dialog->chosenTagIds(), chosen);
        EXPECT_EQ(dialog->tags().size(), 2);
    }
    dialog->cancel();
    settle(20);

    // With no column read, 添加 reads them again and opens the picker, not
    // the editor of a new column.
    faults().add(QStringLiteral("/project/group/tag/list/use"), Fault::httpStatus(503));
    dialog = open(options);
    ASSERT_TRUE(test::awaitErrorBar([&] { return takeInfoBars(); }, QStringLiteral("系统繁忙")));
    ASSERT_TRUE(dialog->tags().isEmpty());
    dialog->addTag();
    ASSERT_TRUE(waitFor([&] { return dialog->tagPicker() != nullptr; }));
    // An empty list after a failed read does not mean that the studio has no columns. Adding reads
    // them again, and this time the read is answered with both, so the picker is what opens.
    EXPECT_EQ(topDialog()->findChild<ProjectGroupTagEditDialog *>(), nullptr);
    EXPECT_EQ(dialog->tags().size(), 2);
}

TEST_F(ProjectCreateDialogTest, ANewColumnFromTheEditorEndsUpChosen)
{
    setTags({QStringLiteral("婚纱")});
    // The dialog adds one listener while it is open. The count is compared again after closing,
    // since a listener left behind would be called for a dialog that no longer exists.
    const int listenersBefore = bus().listenerCount(ProjectGroupTagEventType::created);
    ProjectCreateOptions options;
    options.type = 1;
    ProjectCreateDialog *dialog = open(options);
    EXPECT_EQ(bus().listenerCount(ProjectGroupTagEventType::created), listenersBefore + 1);
    dialog->addTag();
    auto *foot = dialog->tagPicker()->content()->findChild<QAbstractButton *>("newTag");
    ASSERT_NE(foot, nullptr);
    foot->click();
    auto *editor = topDialog()->findChild<ProjectGroupTagEditDialog *>();
    ASSERT_NE(editor, nullptr);
    // The editor takes the keyboard from the project dialog when it opens.
    EXPECT_EQ(page->focusWidget(), editor->titleBox());
    EXPECT_EQ(editor->titleBox()->placeholderText(), QStringLiteral("输入栏目名称"));
    EXPECT_EQ(qobject_cast<CommonDialog *>(topDialog())->title(), QStringLiteral("新增栏目"));
    shot(QStringLiteral("new_column"));

    editor->titleBox()->setText(QStringLiteral("  "));
    editor->confirm();
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("|请输入栏目名称")});
    settle(50);
    // The blank title is turned away before a request is made, and the short wait gives a wrongly
    // sent one time to arrive.
    EXPECT_EQ(requests("/project/group/tag/create"), 0);

    // Cleared so that the single read of the columns counted below is the one after the creation,
    // not the one on opening.
    requestLog().clear();
    editor->titleBox()->setText(QStringLiteral(" 旅拍 "));
    editor->confirm();
    // The new column is chosen without a tap: the dialog hears of it, reads the columns again and
    // puts it among the chosen ones.
    ASSERT_TRUE(waitFor([&] { return dialog->chosenTagIds().size() == 1; }));
    // The title goes out trimmed and percent-encoded. Both zeros mean that the column is filed on
    // nothing.
    EXPECT_EQ(wire(lastRequest("/project/group/tag/create")), QByteArray("title=%E6%97%85%E6%8B%8D&pgid=0&pid=0"));
    EXPECT_EQ(requests("/project/group/tag/list/use"), 1);
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("新增栏目成功|")});
    ASSERT_EQ(dialog->tags().size(), 2);
    EXPECT_EQ(dialog->chosenTagIds(), QList<qint64>{dialog->tags().last().id});
    EXPECT_EQ(dialog->tags().last().title, QStringLiteral("旅拍"));
    EXPECT_EQ(topDialog()->findChild<ProjectGroupTagEditDialog *>(), nullptr);

    dialog->cancel();
    settle(20);
    EXPECT_EQ(bus().listenerCount(ProjectGroupTagEventType::created), listenersBefore);
}

// A column filed on nothing is announced as created and then as an update of the tags; one filed
// on a project gives the update alone. Both listeners write to one list, so the order is checked
// too.
TEST_F(ProjectCreateDialogTest, TheEditorAnnouncesByWhereTheColumnIsFiled)
{
    struct Case
    {
        const char *name;
        qint64 pgid;
        qint64 pid;
        const char *event;
    };
    QStringList events;
    const auto onCreated = bus().on(ProjectGroupTagEventType::created, [&](const QVariant &tag) {
        events << QStringLiteral("created:") + tag.value<ProjectGroupTag>().title;
    });
    const auto onMapped = bus().on(Events::projectTagsUpdated,
                                   [&](const QVariant &) { events << QStringLiteral("tagsUpdated"); });
    const auto projectId = [&] {
        // Takes the studio's lowest project id, or 0 when it has none. 0 would mean "filed on
        // nothing" to the editor, so the assertion below stops the test before the second case
        // could mix the two up.
        QSqlQuery q = standIn().database().exec(QStringLiteral("SELECT id FROM projects WHERE gid = ? ORDER BY id LIMIT 1"),
                                                {mainSession().gid});
        return q.next() ? q.value(0).toLongLong() : 0;
    }();
    ASSERT_GT(projectId, 0);
    // Every screen that shows tags reads them again; one waiting for a new
    // column hears which, when it is filed on nothing.
    for (const Case &c : QList<Case>{{"filed on nothing", 0, 0, "created:新栏目0,tagsUpdated"},
                                     {"filed on a project", 0, projectId, "tagsUpdated"}}) {
        SCOPED_TRACE(c.name);
        events.clear();
        bool closed = false;
        // A value the editor does not send, so that the invalid result below proves the callback
        // has written it.
        QVariant result = QStringLiteral("unset");
        ProjectGroupTagEditDialog::open(page.get(), c.pgid, c.pid, [&](const QVariant &r) {
            closed = true;
            result = r;
        });
        auto *editor = topDialog()->findChild<ProjectGroupTagEditDialog *>();
        ASSERT_NE(editor, nullptr);
        editor->titleBox()->setText(QStringLiteral("新栏目%1").arg(c.pid ? 1 : 0));
        editor->confirm();
        ASSERT_TRUE(waitFor([&] { return closed; }));
        // Here success closes with an invalid value and a cancel with false. In the project dialog
        // it is the cancel that gives an invalid one.
        EXPECT_FALSE(result.isValid());
        EXPECT_EQ(events, QString::fromUtf8(c.event).split(QLatin1Char(',')));
        // Each arg() fills the lowest numbered marker left. The encoded title brings in "%96",
        // "%8F" and "%9B", which read as markers 96, 8 and 9, but %2 and %3 are lower and so are
        // filled first. A title with a space would bring in "%20", and one whose encoding holds
        // "%2" followed by a letter would take the pgid's place.
        EXPECT_EQ(wire(lastRequest("/project/group/tag/create")),
                  QStringLiteral("title=%1&pgid=%2&pid=%3")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("新栏目%1").arg(c.pid ? 1 : 0))))
                      .arg(c.pgid)
                      .arg(c.pid)
                      .toUtf8());
    }
    // "取消" closes with false.
    bool closed = false;
    QVariant result;
    ProjectGroupTagEditDialog::open(page.get(), 0, 0, [&](const QVariant &r) {
        closed = true;
        result = r;
    });
    topDialog()->findChild<ProjectGroupTagEditDialog *>()->cancel();
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, QVariant(false));
    // The handlers write to a local list by reference, so they are taken off the bus before it
    // goes out of scope.
    bus().off(onCreated);
    bus().off(onMapped);
}

TEST_F(ProjectCreateDialogTest, EnterConfirmsAndEscCancels)
{
    ProjectCreateOptions options;
    options.type = 1;
    ProjectCreateDialog *dialog = open(options);
    QLineEdit *name = dialog->nameBox();
    ASSERT_TRUE(focus(name));
    createTypeText(name, QStringLiteral("婚纱"));
    // The key goes to the name box, which has the keyboard, so Enter has to work from inside the
    // text.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(confirmed().value("title").toString(), QStringLiteral("婚纱"));

    dialog = open(options);
    ASSERT_TRUE(focus(dialog->nameBox()));
    QTest::keyClick(dialog->nameBox(), Qt::Key_Escape);
    settle(20);
    EXPECT_TRUE(outcome.closed);
    EXPECT_FALSE(outcome.result.isValid());

    // A click beside the dialog leaves it open.
    dialog = open(options);
    // The dialog's parent covers the area around it, so a point 5 pixels in from its corner lies
    // beside the dialog.
    QTest::mouseClick(topDialog()->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    settle(20);
    EXPECT_FALSE(outcome.closed);
}

TEST_F(ProjectCreateDialogTest, ChipsShowTheirStateInTheirColours)
{
    ProjectGroupTag tag;
    tag.id = 3;
    tag.title = QStringLiteral("婚纱");
    struct Case
    {
        const char *name;
        bool light;
        bool selected;
        bool showCount;
        QString text;
        QColor colour;
    };
    QColor half(Qt::white);
    half.setAlphaF(0.5f);
    // A plain chip is white at half strength, a light one full white and a selected one the accent
    // colour. The count of 12 is set in all three cases, but "  12" is added to the text only
    // where showCount is on.
    for (const Case &c : QList<Case>{{"plain", false, false, false, "#  婚纱", half},
                                     {"light", true, false, false, "#  婚纱", QColor(Qt::white)},
                                     {"selected", true, true, true, "#  婚纱  12", Theme::accent()}}) {
        SCOPED_TRACE(c.name);
        QList<qint64> tapped;
        ProjectGroupTagItem::Options o;
        o.light = c.light;
        o.selected = c.selected;
        o.tag = tag;
        o.showCount = c.showCount;
        o.count = 12;
        o.borderColor = Theme::accent();
        // The handler gets the chip's own tag, and a tap reports once in each state, also when the
        // chip is already selected.
        o.onTap = [&](const ProjectGroupTag &t) { tapped << t.id; };
        // The chip is a local with the page as its parent. It is destroyed at the end of the pass
        // and takes itself off the page, so the page does not delete it a second time.
        ProjectGroupTagItem chip(o, page.get());
        chip.show();
        EXPECT_EQ(chip.text(), c.text);
        EXPECT_EQ(chip.textColor(), c.colour);
        QTest::mouseClick(&chip, Qt::LeftButton);
        EXPECT_EQ(tapped, QList<qint64>{3});
    }
}

TEST_F(ProjectCreateDialogTest, Shots)
{
    setTags({"婚纱", "亲子", "写真", "毕业", "全家福", "旅拍"});
    setPresets({{"标准套餐", true, 30}, {"婚纱全套", false, 60}, {"儿童写真", false, 20}});
    ProjectCreateOptions options;
    options.type = 1;
    options.tagId = tagIds[0];
    ProjectCreateDialog *dialog = open(options);
    // Each choice goes in front, so the picture shows 旅拍, 毕业 and then the preselected 婚纱.
    dialog->chooseTag({tagIds[3], "毕业"});
    dialog->chooseTag({tagIds[5], "旅拍"});
    dialog->nameBox()->setText(QStringLiteral("张先生 & 李小姐 婚纱照"));
    settle(400);
    shot(QStringLiteral("standard"));
    // Three presets and three chosen columns make both rows appear, so the picture has the
    // standard dialog with each of them filled.
    EXPECT_TRUE(dialog->isPresetRowShown());
    EXPECT_TRUE(dialog->isChosenRowShown());
}

} // namespace
} // namespace vantrel::standin
